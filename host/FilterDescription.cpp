/*
 * Turns the text of a --filter option into filter settings, hands them to the plug-in and writes
 * filters back out as text. Parsing starts from defaults and lets each KEY=VALUE item replace one
 * field, with type, model and channel looked up among the display texts the plug-in itself
 * reports. The keys that were given travel along with the settings, so that placing the filter can
 * compare what was asked with what the plug-in took and report differences for those keys alone.
 */
#include "host/FilterDescription.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vocab/FilterTypes.h"

const char* const kFilterDescriptionHelp = R"(Filter (--filter KEY=VALUE,KEY=VALUE...; type and freq are needed):
  type     LOW CUT, HIGH CUT, LOW SHELF, HIGH SHELF, WEIGHTED SHELF, BAND, BAND PASS, NOTCH
  freq     Hz
  gain     dB (shelves and BAND; default 0)
  q        quality (BAND, BAND PASS, NOTCH; default 2)
  model    BUTTER, CHEBY I, CHEBY II, BESSEL, LEGEND (default BUTTER)
  order    1 to 20 (default 1)
  ripple   dB (CHEBY I and CHEBY II; default 0.1, the least)
  channel  L/M, R/S, L+R/M+S (default L+R/M+S)
  enabled  on or off (default on)
  locked   on or off (default off)
  A key left out takes what a filter placed in the editor (ADD) gets.
  Texts are the plug-in's own (see 'params': "Filter type 1" and its neighbours); numbers work too.
  Filters are added after the plug-in's own (a state's), in the order given.
)";
// The help above names every type, and which carry a gain or a quality.
static_assert(kNumFilterTypes == 8, "name a new filter type in kFilterDescriptionHelp");

namespace {

// The parameter whose display texts name a key's values; the first automation block's, which every interface shows.
const char* TextParamOf(const std::string& key) {
  // These are parameter names handed to FindParam, so they must match the plug-in's own spelling.
  // Another key yields null, so callers pass only these three.
  if (key == "type") return "Filter type 1";
  if (key == "model") return "Filter model 1";
  if (key == "channel") return "Filter channel 1";
  return nullptr;
}

// The bounds keep the number well inside an int, so the cast loses nothing. On failure the value
// is left untouched.
bool ParseWhole(const std::string& text, int* value) {
  long long number = 0;
  if (!ParseWholeNumber(text, -1000000, 1000000, &number)) return false;
  *value = static_cast<int>(number);
  return true;
}

// A display text of the key's parameter, or the number of one.
bool ParseChoice(const PluginHost& host, const std::string& key, const std::string& text, int* value,
                 std::string* error) {
  // Display texts are tried before numbers and must match exactly, case included. A number counts
  // only when it is one of the listed values, so an unlisted one is refused with the list of
  // texts.
  const std::vector<std::pair<double, std::string>> texts = host.ParamTexts(host.FindParam(TextParamOf(key)));
  for (const auto& [number, name] : texts) {
    if (name == text) {
      *value = static_cast<int>(number);
      return true;
    }
  }
  int number = 0;
  if (ParseWhole(text, &number) && std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.first == number; })) {
    *value = number;
    return true;
  }
  *error = key + " \"" + text + "\" is none of " + QuotedTexts(texts);
  return false;
}

bool ParseSwitch(const std::string& key, const std::string& text, int32_t* value, std::string* error) {
  if (text == "on" || text == "1") {
    *value = 1;
  } else if (text == "off" || text == "0") {
    *value = 0;
  } else {
    *error = key + " wants on or off, not \"" + text + "\"";
    return false;
  }
  return true;
}

// The text of `value` among the key's display texts, or the number.
std::string ChoiceText(const PluginHost& host, const char* key, int value) {
  // The number is the fallback, so a value without a display text still gives a readable message.
  for (const auto& [number, name] : host.ParamTexts(host.FindParam(TextParamOf(key)))) {
    if (number == value) return name;
  }
  return std::to_string(value);
}

// Ten significant digits without trailing zeros: 1000.0 becomes "1000" and 0.1 stays "0.1".
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

// The settings are written only on success, since the work is done on a local copy; the list of
// given keys is cleared at once and may be partly filled after a failure.
bool ParseFilterDescription(const PluginHost& host, const std::string& description, VmdFilterSettings* settings,
                            std::vector<std::string>* given, std::string* error) {
  // What the editor's ADD gives a new filter, so that the same description sounds the same from either.
  VmdFilterSettings s{};
  s.model = kButterworth;
  s.channel = kBothChannels;
  s.order = 1;
  s.quality = 2.0;
  s.ripple = kMinRipple;
  s.enabled = 1;
  given->clear();
  const auto fail = [&](const std::string& what) {
    *error = "--filter \"" + description + "\": " + what;
    return false;
  };
  size_t start = 0;
  // With "type=BAND,freq=1000" (19 characters) the first comma is at 9, so the second item starts
  // at 10; no further comma is found, the end is taken as 19 and start becomes 20, which ends the
  // loop. Because of <=, an empty description or a trailing comma yields an empty item, which is
  // refused.
  while (start <= description.size()) {
    const size_t comma = std::min(description.find(',', start), description.size());
    const std::string item = description.substr(start, comma - start);
    start = comma + 1;
    // Only the first = splits the item, so a later one belongs to the value. Nothing is trimmed: a
    // space after a comma becomes part of the key.
    const size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0) return fail("wants KEY=VALUE, not \"" + item + "\"");
    const std::string key = item.substr(0, eq), text = item.substr(eq + 1);
    if (std::find(given->begin(), given->end(), key) != given->end()) return fail(key + " is given twice");
    std::string problem;
    bool ok = true;
    int whole = 0;
    if (key == "type" || key == "model" || key == "channel") {
      // The field is assigned even when the text was refused; that does no harm, because the
      // failure below returns before the local settings are copied out.
      ok = ParseChoice(host, key, text, &whole, &problem);
      (key == "type" ? s.type : key == "model" ? s.model : s.channel) = whole;
    } else if (key == "freq" || key == "gain" || key == "q" || key == "ripple") {
      double& field = key == "freq" ? s.frequency : key == "gain" ? s.gain : key == "q" ? s.quality : s.ripple;
      ok = ParseNumberText(text, &field);
      if (!ok) problem = key + " wants a number, not \"" + text + "\"";
    } else if (key == "order") {
      ok = ParseWhole(text, &whole);
      s.order = whole;
      if (!ok) problem = "order wants a whole number, not \"" + text + "\"";
    } else if (key == "enabled" || key == "locked") {
      ok = ParseSwitch(key, text, key == "enabled" ? &s.enabled : &s.locked, &problem);
    } else {
      return fail("unknown key \"" + key + "\" (type, freq, gain, q, model, order, ripple, channel, enabled, locked)");
    }
    if (!ok) return fail(problem);
    given->push_back(key);
  }
  // A left-out type or freq would otherwise pass as the zero it was initialised with, so presence
  // is judged by the list of keys.
  for (const char* needed : {"type", "freq"}) {
    if (std::find(given->begin(), given->end(), needed) == given->end()) return fail(std::string("needs ") + needed);
  }
  *settings = s;
  return true;
}

// Returns 0 when the filter was placed, 1 when the plug-in takes none, and 2 for a bad description
// or a full list. Adjusted or unused values are no failure; they only add notes.
int PlaceFilterDescription(PluginHost& host, const std::string& description, std::vector<std::string>* notes,
                           std::string* error) {
  VmdFilterSettings wanted{};
  std::vector<std::string> given;
  if (!ParseFilterDescription(host, description, &wanted, &given, error)) return 2;
  // AddFilter gets a copy, so that the values asked for remain to be compared with those it leaves
  // there.
  VmdFilterSettings applied = wanted;
  const int number = host.AddFilter(&applied);
  if (number < 0) {
    *error = host.Path() + " takes no filters from the host";
    return 1;
  }
  if (number == 0) {
    *error = "--filter \"" + description + "\": the plug-in's filter list is full";
    return 2;
  }
  const std::string typeText = ChoiceText(host, "type", applied.type);
  const auto has = [&](const char* key) { return std::find(given.begin(), given.end(), key) != given.end(); };
  const auto note = [&](const std::string& text) { notes->push_back("filter " + std::to_string(number) + ": " + text); };
  // Silent for keys the user did not give. The tolerance grows with the value, so rounding is not
  // reported: at 1000 Hz a difference must exceed 0.000001, and below 1 the limit stays at
  // 0.000000001.
  const auto held = [&](const char* key, double asked, double took, const char* unit) {
    if (has(key) && std::fabs(took - asked) > 1e-9 * std::max(1.0, std::fabs(asked))) {
      note(std::string(key) + "=" + Number(asked) + " is held at " + Number(took) + unit);
    }
  };
  held("freq", wanted.frequency, applied.frequency, " Hz");
  held("order", wanted.order, applied.order, "");
  // Judged by the type the plug-in took, not the one asked for. A value that has no effect gets
  // this note instead of a comparison.
  if (has("gain") && !IsGainType(applied.type)) {
    note(typeText + " has no gain; gain=" + Number(wanted.gain) + " is not used");
  } else {
    held("gain", wanted.gain, applied.gain, " dB");
  }
  if (has("q") && !IsQualityType(applied.type)) {
    note(typeText + " has no q; q=" + Number(wanted.quality) + " is not used");
  } else {
    held("q", wanted.quality, applied.quality, "");
  }
  // Ripple depends on the model, unlike gain and quality, which depend on the type.
  if (has("ripple") && !UsesRipple(applied.model)) {
    note(ChoiceText(host, "model", applied.model) + " has no ripple; ripple=" + Number(wanted.ripple) + " is not used");
  } else {
    held("ripple", wanted.ripple, applied.ripple, " dB");
  }
  return 0;
}

std::string DescribeFilter(const PluginHost& host, const VmdFilterSettings& f) {
  std::string line = ChoiceText(host, "type", f.type) + " " + Number(f.frequency) + " Hz";
  if (IsGainType(f.type)) {
    char text[64];
    std::snprintf(text, sizeof text, ", %+.1f dB", f.gain);
    line += text;
  }
  if (IsQualityType(f.type)) line += ", Q " + Number(f.quality);
  line += ", " + ChoiceText(host, "model", f.model) + ", order " + std::to_string(f.order);
  if (UsesRipple(f.model)) line += ", ripple " + Number(f.ripple) + " dB";
  return line;
}
