/*
 * Runs the "presets list" and "presets show" commands of the host. RunPresetCommand parses the
 * words after the command and hands the options to List or Show, whose return value becomes its
 * own. List probes the file names the preset manager knows, gathers what it finds into a Listing
 * and only then prints it, so the JSON and text forms work from the same data. Show reads one
 * file, decides its kind, splits it into header and state chunk, and loads the plug-in only when
 * there is a chunk, since parameter names, defaults and display texts come from there. Names and
 * descriptions taken from files pass through Shown before they are printed.
 */
#include "host/PresetCommands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileSafety.h"
#include "host/FilterDescription.h"
#include "host/HostMessages.h"
#include "host/Json.h"
#include "host/PluginHost.h"
#include "platform/AppData.h"
#include "platform/Utf8.h"
#include "vocab/PresetFiles.h"
#include "vocab/StateChunk.h"

namespace {

// `file` stays empty for list, and an empty `file` is also how the parser knows that show has not
// had its FILE yet. `plugin` is empty only until parsing ends, when the default takes its place.
struct PresetOptions {
  std::string sub;  // "list" or "show"
  std::string plugin;
  bool json = false;
  std::string file;
};

// Expects the command itself in argv[1] and the subcommand in argv[2], so options start at index
// 3. The checks count on UsageError not returning: the lines after them read argv[2] and the word
// after --plugin without testing again.
PresetOptions ParsePresetOptions(int argc, char** argv, const std::string& defaultPlugin) {
  PresetOptions o;
  if (argc < 3) UsageError("presets wants list or show");
  o.sub = argv[2];
  if (o.sub != "list" && o.sub != "show") UsageError("presets wants list or show, not '" + o.sub + "'");
  const bool show = o.sub == "show";
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::printf("See 'varomindel-host --help'.\n");
      std::exit(0);
    }
    if (arg == "--json") {
      o.json = true;
      continue;
    }
    // Only show takes --plugin, because list never loads one. With list the option falls through
    // to the "does not go with" error below.
    if (show && arg == "--plugin") {
      if (i + 1 >= argc) UsageError(arg + " needs a value");
      o.plugin = argv[++i];
      RequireFileName(o.plugin, arg);
      continue;
    }
    // Only words that begin with two dashes are refused as options. One such as "-x" goes on to be
    // handled as a file name.
    if (arg.size() >= 2 && arg.compare(0, 2, "--") == 0) UsageError("'" + arg + "' does not go with presets " + o.sub);
    // What is left is a file name: one too many for list in any case, and for show when FILE has
    // been given already.
    if (!show || !o.file.empty()) UsageError(std::string("presets ") + (show ? "show takes one file name" : "list takes no file name"));
    RequireFileName(arg, "FILE");
    o.file = arg;
  }
  if (show && o.file.empty()) UsageError("presets show wants FILE");
  if (o.plugin.empty()) o.plugin = defaultPlugin;
  return o;
}

// A text from a file as it can be shown on a terminal: UTF-8 as it is, every byte that is a control character or
// not part of a valid UTF-8 character as \xNN.
std::string Shown(std::string_view text) {
  std::string shown;
  const auto escape = [&shown](unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    shown += hex;
  };
  // A byte that fails is escaped alone and decoding resumes at the very next byte, so one bad byte
  // cannot swallow good text after it. U+0085, stored as C2 85, is refused as a C1 control: C2 is
  // escaped, then 85 by itself is no valid character, giving \xC2\x85.
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = Utf8Decode(text.substr(i));
    // Overlong forms, surrogates and codes past Unicode's end are no characters; C0, DEL and C1 control the terminal.
    if (c.fault == Utf8Fault::kNone && c.code >= 0x20 && !(c.code >= 0x7F && c.code <= 0x9F)) {
      shown.append(text.substr(i, c.length));
      i += c.length;
    } else {
      escape(static_cast<unsigned char>(text[i]));
      ++i;
    }
  }
  return shown;
}

// A description for JSON: each line shown, the CR LF between lines kept (JSON escapes them).
std::string ShownLines(std::string_view text) {
  // The text is split before Shown sees it, because Shown would turn the CR LF pairs into
  // \x0D\x0A. A CR or LF standing alone is not a line break here and does get escaped.
  std::string shown;
  for (;;) {
    const size_t end = text.find("\r\n");
    // On the last line `end` is npos, and substr(0, npos) takes all the rest, so text without a CR
    // LF comes out as a single line.
    shown += Shown(text.substr(0, end));
    if (end == std::string_view::npos) return shown;
    shown += "\r\n";
    text.remove_prefix(end + 2);
  }
}

// A description's lines (CR LF between them) on one line, blank lines left out.
std::string OneLine(std::string_view text) {
  // "A", an empty line and "B" give "A / B": the separator is added only in front of a non-empty
  // part, and only when the result already holds something.
  std::string line;
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    const std::string_view part = text.substr(0, end);
    if (!part.empty()) line += (line.empty() ? "" : " / ") + Shown(part);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return line;
}

// Stricter than Shown: everything outside printable ASCII is escaped, valid UTF-8 included. It
// serves the header's magic, which is bytes rather than text.
std::string Printable(std::span<const char> bytes) {
  std::string text;
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and caught by the first test; where it
    // is unsigned, the second test catches them. The cast below keeps 0xFF from being widened to
    // FFFFFFFF when printed.
    if (c < 0x20 || c > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<uint8_t>(c));
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

std::string Hex(std::span<const uint8_t> bytes) {
  std::string text;
  // Two digits and the terminating zero.
  char pair[3];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

const char* KindText(PresetFileKind kind) {
  switch (kind) {
    case PresetFileKind::kSlot: return "slot";
    case PresetFileKind::kPreset: return "preset";
    case PresetFileKind::kQuickPreset: return "quick preset";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

// Why a file of `kind` under `path` is not read; empty when it is read or simply not there.
std::string Refusal(PresetFileKind kind, const FilePath& path, PresetFileStatus status) {
  // Tested before the status, so a folder bearing a preset's name is reported as a folder whatever
  // the reader made of it.
  if (IsDirectory(path)) return "a folder";
  const std::string size = Counted(FileSize(path), "byte");
  switch (status) {
    case PresetFileStatus::kWrongSize:
      // The least size of a preset file is its 256-byte header plus one byte of chunk.
      return size + (kind == PresetFileKind::kSlot     ? "; a slot file has exactly 256"
                     : kind == PresetFileKind::kPreset ? "; a preset file has at least 257"
                                                       : "; a quick preset has at least 5");
    case PresetFileStatus::kTooLarge: return size + "; more than " + std::to_string(kMaxReadFileBytes) + " are not read";
    case PresetFileStatus::kReadFailed: return "cannot be read";
    default: return "";
  }
}

// Without a separator rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
std::string FileName(const FilePath& path) { return path.text.substr(path.text.rfind(kPathSeparator) + 1); }

// ---- presets list -----------------------------------------------------------------------------------------

struct ListedPreset {
  std::string code;
  PresetRecord record;
};

struct ListedSlot {
  std::string code;
  bool hasFile = false;  // else the default record: presets without a slot file
  // Starts as the default slot record, so a slot listed only for its presets still has a name and
  // description to print.
  PresetRecord record = PresetRecord::Slot();
  std::vector<ListedPreset> presets;
};

struct ListedQuickPreset {
  char letter;
  int32_t size;
  // Empty when the file's content does not begin as a state chunk; the file is listed even so.
  std::string code;  // the preset code in its chunk
};

struct Ignored {
  std::string file;
  std::string reason;
};

struct Listing {
  std::vector<ListedSlot> banks[2];  // user, factory
  std::vector<ListedQuickPreset> quickPresets;
  std::vector<Ignored> ignored;
};

// The index into this array is also the index into Listing::banks and into the bank names in
// ListText, so the three must keep the same order.
constexpr PresetBank kBanks[2] = {PresetBank::kUser, PresetBank::kFactory};

// Asks for each file by the name its bank, slot and number give, instead of reading the directory.
// Files with other names in the folder are therefore neither listed nor reported as ignored.
Listing ReadListing() {
  Listing listing;
  // Called for each path whatever its status. Refusal returns an empty reason for files that were
  // read or are missing, and those leave no entry.
  auto note = [&](PresetFileKind kind, const FilePath& path, PresetFileStatus status) {
    const std::string reason = Refusal(kind, path, status);
    if (!reason.empty()) listing.ignored.push_back({FileName(path), reason});
  };
  for (int b = 0; b < 2; ++b) {
    for (int s = 0; s < kNumPresetSlots; ++s) {
      ListedSlot slot;
      const FilePath slotPath = SlotFilePath(kBanks[b], s);
      const PresetFileStatus slotStatus = ReadSlotRecord(slotPath, slot.record);
      slot.hasFile = slotStatus == PresetFileStatus::kOk;
      // The slot's code is the first two characters of its file name, taken from the path so that
      // it is known even when the file is not there.
      slot.code = FileName(slotPath).substr(0, 2);
      note(PresetFileKind::kSlot, slotPath, slotStatus);
      for (int p = 0; p < kNumPresetsPerSlot; ++p) {
        ListedPreset preset{"", PresetRecord::Preset()};
        // Also fills in the preset's code, which has to happen before the preset is copied into
        // the slot below.
        const FilePath path = PresetFilePath(kBanks[b], s, p, &preset.code);
        const PresetFileStatus status = ReadPresetHeader(path, preset.record);
        if (status == PresetFileStatus::kOk) slot.presets.push_back(preset);
        note(PresetFileKind::kPreset, path, status);
      }
      // A slot with neither its own file nor a readable preset is left out; either one is enough
      // to list it.
      if (slot.hasFile || !slot.presets.empty()) listing.banks[b].push_back(slot);
    }
  }
  for (char letter = kFirstQuickPreset; letter <= kLastQuickPreset; ++letter) {
    const FilePath path = QuickPresetFilePath(letter);
    std::vector<uint8_t> chunk;
    const PresetFileStatus status = ReadQuickPreset(path, chunk);
    note(PresetFileKind::kQuickPreset, path, status);
    if (status != PresetFileStatus::kOk) continue;
    StateChunk state;
    // Zero means the bytes are no state chunk. A negative result, a chunk cut short, still counts,
    // since its header can supply the preset code.
    const bool isChunk = ReadStateChunk(chunk, 0, state) != 0;
    listing.quickPresets.push_back(
        {letter, FileSize(path), isChunk ? Shown(state.header.presetCode.data()) : std::string()});
  }
  return listing;
}

void ListJson(const FilePath& folder, const Listing& listing) {
  JsonWriter json;
  json.BeginObject();
  json.Key("folder").String(folder.text);
  json.Key("banks").BeginArray();
  for (int b = 0; b < 2; ++b) {
    json.BeginObject();
    // The enumerator's own value is the bank's character, so changing the values of PresetBank
    // changes this output.
    json.Key("bank").String(std::string(1, static_cast<char>(kBanks[b])));
    json.Key("slots").BeginArray();
    for (const ListedSlot& slot : listing.banks[b]) {
      json.BeginObject();
      json.Key("code").String(slot.code);
      json.Key("slotFile").Bool(slot.hasFile);
      json.Key("name").String(Shown(slot.record.Name()));
      json.Key("description").String(ShownLines(slot.record.Description()));
      json.Key("presets").BeginArray();
      for (const ListedPreset& preset : slot.presets) {
        json.BeginObject();
        json.Key("code").String(preset.code);
        json.Key("name").String(Shown(preset.record.Name()));
        json.Key("description").String(ShownLines(preset.record.Description()));
        json.EndObject();
      }
      json.EndArray();
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.Key("quickPresets").BeginArray();
  for (const ListedQuickPreset& quick : listing.quickPresets) {
    json.BeginObject();
    json.Key("letter").String(std::string(1, quick.letter));
    json.Key("size").Number(quick.size);
    json.Key("presetCode").String(quick.code);
    json.EndObject();
  }
  json.EndArray();
  json.Key("ignored").BeginArray();
  for (const Ignored& ignored : listing.ignored) {
    json.BeginObject();
    json.Key("file").String(ignored.file);
    json.Key("reason").String(ignored.reason);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  std::printf("%s\n", json.Text().c_str());
}

void ListText(const FilePath& folder, const Listing& listing) {
  std::printf("Preset folder: %s\n", folder.text.c_str());
  const char* bankNames[2] = {"User bank", "Factory bank"};
  for (int b = 0; b < 2; ++b) {
    std::printf("%s:%s\n", bankNames[b], listing.banks[b].empty() ? " empty" : "");
    for (const ListedSlot& slot : listing.banks[b]) {
      std::printf("  %s   %s%s  -  %s\n", slot.code.c_str(), Shown(slot.record.Name()).c_str(),
                  slot.hasFile ? "" : " (no slot file)", OneLine(slot.record.Description()).c_str());
      for (const ListedPreset& preset : slot.presets) {
        std::printf("    %s  %s  -  %s\n", preset.code.c_str(), Shown(preset.record.Name()).c_str(),
                    OneLine(preset.record.Description()).c_str());
      }
    }
  }
  std::printf("Quick presets:%s\n", listing.quickPresets.empty() ? " none" : "");
  for (const ListedQuickPreset& quick : listing.quickPresets) {
    // With an empty code both the label and the code print as nothing, so the line ends after the
    // size.
    std::printf("  Q%c  %s%s%s\n", quick.letter, Counted(quick.size, "byte").c_str(),
                quick.code.empty() ? "" : ", preset code ", quick.code.c_str());
  }
  if (listing.ignored.empty()) return;
  std::printf("Not read (the preset manager treats them as missing):\n");
  for (const Ignored& ignored : listing.ignored) {
    std::printf("  %-8s %s\n", ignored.file.c_str(), ignored.reason.c_str());
  }
}

// Why the preset folder `path` cannot be made: what stops it at the nearest level that exists.
std::string WhyNoFolder(const std::string& path) {
  std::string level = path;
  // Climbs towards the root until a folder exists. For /a/b/c with only /a present, c and b are
  // passed over and /a is the level tested for writing. The comparison with ParentPath ends the
  // loop at the top, where a path is its own parent.
  while (!IsDirectory(FilePath{level}) && level != ParentPath(level)) {
    // A file in the middle of the path blocks everything below it, so it is named at once instead
    // of climbing past it.
    if (IsRegularFile(FilePath{level})) return level + " is a file, not a folder";
    level = ParentPath(level);
  }
  // The nearest folder is writable, so permissions do not explain the failure and only a general
  // answer remains.
  if (::access(level.c_str(), W_OK) == 0) return "it cannot be made";
  return errno == EROFS ? level + " is on a read-only file system" : level + " is not writable (" + std::strerror(errno) + ")";
}

// A missing folder is a failure, but a read-only one brings just a warning, and the command still
// returns 0.
int List(const PresetOptions& o) {
  const FilePath folder = PresetFolder();
  if (folder.Empty()) return Fail("no preset folder: " + WhyNoPresetFolder());
  const Listing listing = ReadListing();
  if (::access(folder.text.c_str(), W_OK) != 0) {
    // Listed all the same; the plug-in cannot install or save presets there.
    Warn("the preset folder " + folder.text + " is " + (errno == EROFS ? "on a read-only file system" : "not writable") +
         ": the plug-in can read its presets but cannot save any there");
  }
  if (o.json) {
    ListJson(folder, listing);
  } else {
    ListText(folder, listing);
  }
  return 0;
}

// ---- presets show -----------------------------------------------------------------------------------------

// By name first ("QA.pre" … "QH.pre", "*.slo", "*.pre"); other names by what they hold.
PresetFileKind KindOf(const std::string& path, const std::vector<uint8_t>& file) {
  const std::string name = path.substr(path.rfind('/') + 1);
  // Has to come before the plain ".pre" test, which these names would pass too; the start of a
  // bare chunk would then be taken for a header. The match is exact, so "qa.pre" counts as an
  // ordinary preset.
  if (name.size() == 6 && name[0] == 'Q' && name[1] >= kFirstQuickPreset && name[1] <= kLastQuickPreset &&
      name.ends_with(".pre")) {
    return PresetFileKind::kQuickPreset;
  }
  if (name.ends_with(".slo")) return PresetFileKind::kSlot;
  if (name.ends_with(".pre")) return PresetFileKind::kPreset;
  if (file.size() >= 4 && std::memcmp(file.data(), "ZMSR", 4) == 0) return PresetFileKind::kQuickPreset;
  // Without a telling name or the chunk's first four bytes, only the size is left: exactly one
  // record is a slot file, any other size is tried as a preset, and ParsePresetFile has the last
  // word.
  return file.size() == PresetRecord::kSize ? PresetFileKind::kSlot : PresetFileKind::kPreset;
}

// The upper 16 bits are the first number and the two low bytes the others: 0x00010203 gives
// "1.2.3".
std::string VersionText(uint32_t version) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u", version >> 16, (version >> 8) & 0xFF, version & 0xFF);
  return text;
}

// The plug-in's text for `value` of parameter `index` when the parameter has display texts; else empty.
std::string ValueText(const PluginHost& host, int index, double value) {
  VmdParamInfo info;
  if (!host.Ops().getParamInfo(host.Plugin(), index, &info) || info.numTexts == 0) return {};
  char text[256];
  // getParamDisplay works on normalised values, while the chunk holds values in the parameter's
  // own units, so the value is converted first.
  const double normalized = host.Ops().valueToNormalized(host.Plugin(), index, value);
  if (!host.Ops().getParamDisplay(host.Plugin(), index, normalized, text, sizeof text)) return {};
  return text;
}

struct ChangedParam {
  int index;
  std::string name;
  double value, defaultValue;
  std::string text;  // display text of the value, for parameters that have them
};

// What ReadShownChunk takes out of a chunk, with all texts made while the plug-in is at hand, so
// that ShowJson and ShowText need no host.
struct ShownChunk {
  int end = 0;  // where the own part ended: -1 cut short
  StateChunk state;
  // Only the first `valuesRead` entries come from the chunk.
  StateParamValues values{};
  int valuesRead = 0;
  std::vector<ChangedParam> changed;
  // One text for each entry of state.filters, in the same order; the output functions index both
  // with the same number.
  std::vector<std::string> filterTexts;
};

// In the order of the chunk's channel names. If kStateNumChannelNames grows, a label must be added
// here: the missing entries would be null pointers, which ShowText appends to a string.
const char* kChannelNameLabels[kStateNumChannelNames] = {"send",      "side chain", "receive 1", "receive 2",
                                                         "receive 3", "receive 4",  "receive 5", "receive 6",
                                                         "receive 7", "receive 8"};

// Copies the stored filter into the plug-in interface's settings so that DescribeFilter can word
// it, then adds what those settings do not carry: channel, enabled and locked state, and
// automation channel.
std::string FilterText(const PluginHost& host, const StateFilterRecord& f) {
  VmdFilterSettings settings{};
  settings.type = f.type;
  settings.model = f.model;
  settings.order = f.order;
  settings.frequency = f.frequency;
  settings.gain = f.gain;
  settings.quality = f.quality;
  settings.ripple = f.ripple;
  std::string text = DescribeFilter(host, settings);
  char more[160];
  // The channel's wording is borrowed from the display texts of the parameter "Filter channel 1",
  // whichever filter is being described.
  std::snprintf(more, sizeof more, ", %s%s%s, automation channel %d",
                ValueText(host, host.FindParam("Filter channel 1"), f.channel).c_str(),
                f.enabled ? "" : ", disabled", f.locked ? ", locked" : "", f.automationChannel);
  return text + more;
}

// The order matters: ReadStateParamValues needs the position where ReadStateChunk stopped. The
// caller tests `end` for 0 only after this returns.
ShownChunk ReadShownChunk(const PluginHost& host, std::span<const uint8_t> chunk) {
  ShownChunk shown;
  shown.end = ReadStateChunk(chunk, 0, shown.state);
  ReadStateParamValues(chunk, shown.end, shown.values, shown.valuesRead);
  for (const StateFilterRecord& f : shown.state.filters) shown.filterTexts.push_back(FilterText(host, f));
  // Bounded by both counts, because the chunk may be cut short and the loaded plug-in may have
  // fewer parameters than the chunk has values.
  for (int i = 0; i < shown.valuesRead && i < host.Ops().getParamCount(host.Plugin()); ++i) {
    VmdParamInfo info;
    // An exact comparison, so a value that differs from the default by the smallest amount is
    // listed as changed.
    if (!host.Ops().getParamInfo(host.Plugin(), i, &info) || shown.values[i] == info.defaultValue) continue;
    shown.changed.push_back({i, info.name, shown.values[i], info.defaultValue, ValueText(host, i, shown.values[i])});
  }
  return shown;
}

// `vst2`: the chunk came behind the VST2 interface's wrapping.
void ShowJson(const std::string& path, PresetFileKind kind, bool vst2, const PresetRecord& header, size_t chunkSize,
              const ShownChunk* shown) {
  JsonWriter json;
  json.BeginObject();
  json.Key("file").String(path);
  json.Key("kind").String(vst2 ? "vst2State" : kind == PresetFileKind::kQuickPreset ? "quickPreset" : KindText(kind));
  if (kind != PresetFileKind::kQuickPreset) {
    json.Key("header").BeginObject();
    json.Key("magic").String(Printable(header.magic));
    json.Key("name").String(Shown(header.Name()));
    json.Key("description").String(ShownLines(header.Description()));
    json.EndObject();
  }
  if (shown) {
    const StateChunk& s = shown->state;
    json.Key("chunk").BeginObject();
    json.Key("size").Number(static_cast<double>(chunkSize));
    // Both parts must be whole: the plug-in's own part reached its end, and every parameter value
    // after it was read.
    json.Key("complete").Bool(shown->end > 0 && shown->valuesRead == kStateNumParamValues);
    json.Key("version").String(VersionText(s.header.version));
    json.Key("presetCode").String(Shown(s.header.presetCode.data()));
    json.Key("filters").BeginArray();
    for (size_t i = 0; i < s.filters.size(); ++i) {
      const StateFilterRecord& f = s.filters[i];
      json.BeginObject();
      json.Key("text").String(shown->filterTexts[i]);
      json.Key("enabled").Bool(f.enabled);
      json.Key("locked").Bool(f.locked);
      json.Key("type").Number(f.type);
      json.Key("model").Number(f.model);
      json.Key("order").Number(f.order);
      json.Key("frequency").Number(f.frequency);
      json.Key("gain").Number(f.gain);
      json.Key("quality").Number(f.quality);
      json.Key("ripple").Number(f.ripple);
      json.Key("channel").Number(f.channel);
      json.Key("automationChannel").Number(f.automationChannel);
      json.Key("id").String(f.hasId ? Hex(f.id) : "");
      json.EndObject();
    }
    json.EndArray();
    json.Key("channelNames").BeginArray();
    for (const StateChannelName& name : s.channelNames) json.String(Shown(name.data()));
    json.EndArray();
    json.Key("linkGroups").BeginArray();
    for (size_t g = 0; g < s.linkGroups.size(); ++g) {
      const StateLinkGroup& group = s.linkGroups[g];
      // Empty groups are skipped but the numbering is kept: with only the second group in use, the
      // output holds one entry with group 2.
      if (group.count == 0) continue;
      json.BeginObject();
      json.Key("group").Number(static_cast<double>(g + 1));
      json.Key("inverted").Bool(group.inverted);
      json.Key("ids").BeginArray();
      for (int k = 0; k < group.count; ++k) json.String(Hex(group.ids[k]));
      json.EndArray();
      json.EndObject();
    }
    json.EndArray();
    json.Key("midiMappings").BeginArray();
    for (const StateMidiMapping& m : s.midiMappings) {
      if (!m.inUse) continue;
      json.BeginObject();
      json.Key("id").String(Hex(m.id));
      json.Key("property").Number(m.property);
      json.Key("controller").Number(m.controller);
      json.EndObject();
    }
    json.EndArray();
    json.Key("parametersRead").Number(shown->valuesRead);
    json.Key("changedParameters").BeginArray();
    for (const ChangedParam& p : shown->changed) {
      json.BeginObject();
      json.Key("index").Number(p.index);
      json.Key("name").String(p.name);
      json.Key("value").Number(p.value);
      json.Key("default").Number(p.defaultValue);
      // The key is absent, not empty, for parameters without display texts.
      if (!p.text.empty()) json.Key("text").String(p.text);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndObject();
  std::printf("%s\n", json.Text().c_str());
}

void ShowText(const std::string& path, PresetFileKind kind, bool vst2, const PresetRecord& header, size_t chunkSize,
              const ShownChunk* shown) {
  std::printf("File:         %s\n", path.c_str());
  std::printf("Kind:         %s\n", vst2 ? "state as the VST2 file saves it (8 bytes, then the state chunk)"
                                   : kind == PresetFileKind::kQuickPreset ? "quick preset (a bare state chunk)"
                                   : kind == PresetFileKind::kSlot        ? "slot file"
                                                                          : "preset file");
  if (kind != PresetFileKind::kQuickPreset) {
    std::printf("Magic:        %s\n", Printable(header.magic).c_str());
    std::printf("Name:         %s\n", Shown(header.Name()).c_str());
    std::printf("Description:  %s\n", OneLine(header.Description()).c_str());
  }
  if (!shown) return;
  const StateChunk& s = shown->state;
  std::printf("State chunk:  %s, version %s, preset code \"%s\"\n",
              Counted(static_cast<long long>(chunkSize), "byte").c_str(), VersionText(s.header.version).c_str(), Shown(s.header.presetCode.data()).c_str());
  // The opposite of "complete" in ShowJson; an `end` of 0 cannot arrive here because Show refuses
  // it first.
  if (shown->end < 0 || shown->valuesRead < kStateNumParamValues) {
    std::printf("              ends early: what comes before the cut is shown (and is what a load restores)\n");
  }
  std::printf("Filters:      %zu\n", s.filters.size());
  for (size_t i = 0; i < s.filters.size(); ++i) std::printf("  %3zu  %s\n", i + 1, shown->filterTexts[i].c_str());
  std::string names;
  for (int i = 0; i < kStateNumChannelNames; ++i) {
    names += std::string(i ? ", " : "") + kChannelNameLabels[i] + " \"" + Shown(s.channelNames[i].data()) + "\"";
  }
  std::printf("Channel names: %s\n", names.c_str());
  // Counts the groups printed, because the array holds empty ones too and its size cannot tell
  // whether "none" is due.
  int groups = 0;
  for (size_t g = 0; g < s.linkGroups.size(); ++g) {
    const StateLinkGroup& group = s.linkGroups[g];
    if (group.count == 0) continue;
    std::printf("Link group %zu: %d filter(s)%s\n", g + 1, group.count, group.inverted ? ", inverted" : "");
    ++groups;
  }
  if (groups == 0) std::printf("Link groups:  none\n");
  int mappings = 0;
  for (const StateMidiMapping& m : s.midiMappings) {
    if (!m.inUse) continue;
    std::printf("MIDI mapping: controller %d -> property %d of filter %s\n", m.controller, m.property,
                Hex(m.id).c_str());
    ++mappings;
  }
  if (mappings == 0) std::printf("MIDI mappings: none\n");
  std::printf("Parameters that differ from their defaults (%zu of %d read):\n", shown->changed.size(),
              shown->valuesRead);
  for (const ChangedParam& p : shown->changed) {
    char value[64];
    std::snprintf(value, sizeof value, "%.10g", p.value);
    // A value of 2 with the display text ABC becomes 2 "ABC"; without a text the number stands
    // alone.
    const std::string shownValue = p.text.empty() ? value : std::string(value) + " \"" + p.text + "\"";
    std::printf("  %4d  %-28s %-18s (default %.10g)\n", p.index, p.name.c_str(), shownValue.c_str(), p.defaultValue);
  }
}

// Refuses in order of cost: folder, size, reading, parsing, and only then loading the plug-in. A
// slot file is shown without loading one at all.
int Show(const PresetOptions& o) {
  const FilePath path{o.file};
  if (IsDirectory(path)) return Fail(o.file + " is a folder");
  const int32_t size = FileSize(path);
  // Tested ahead of the read so that the message can give the actual size; the read is held to the
  // same limit.
  if (size > kMaxReadFileBytes) return Fail(o.file + ": " + Counted(size, "byte") + ", more than a preset file holds");
  std::vector<uint8_t> file;
  std::string error;
  if (!ReadRegularFile(o.file, kMaxReadFileBytes, &file, &error)) return Fail(error);
  // A state saved through the VST2 file is shown as process --state reads it: the bare chunk behind the wrapping.
  const size_t wrapping = Vst2ChunkHeaderSize(file);
  // Behind the wrapping lies a bare chunk, which is just what a quick preset is, so that kind is
  // forced and the file's name plays no part.
  const PresetFileKind kind = wrapping ? PresetFileKind::kQuickPreset : KindOf(o.file, file);
  PresetRecord header = PresetRecord::Preset();
  // A view that owns nothing: `file` must stay alive and unchanged for as long as the chunk is
  // read.
  std::span<const uint8_t> chunk;
  const std::span<const uint8_t> content = std::span<const uint8_t>(file).subspan(wrapping);
  const PresetFileStatus status = ParsePresetFile(kind, content, &header, &chunk);
  if (status != PresetFileStatus::kOk) {
    return Fail(o.file + ": not read as a " + KindText(kind) + " file (" + Refusal(kind, path, status) + ")");
  }
  std::unique_ptr<PluginHost> host;
  ShownChunk shown;
  const bool hasChunk = kind != PresetFileKind::kSlot;
  if (hasChunk) {
    // Names, defaults and texts of the parameters come from the plug-in.
    host = PluginHost::Load(o.plugin, &error);
    if (!host) return Fail(error);
    shown = ReadShownChunk(*host, chunk);
    // A chunk cut short has a negative `end` and passes; it is shown as far as it goes.
    if (shown.end == 0) return Fail(o.file + ": the state chunk does not begin with \"ZMSR\"");
  }
  if (o.json) {
    ShowJson(o.file, kind, wrapping > 0, header, chunk.size(), hasChunk ? &shown : nullptr);
  } else {
    ShowText(o.file, kind, wrapping > 0, header, chunk.size(), hasChunk ? &shown : nullptr);
  }
  return 0;
}

}  // namespace

// Tells three cases apart: no application-data folder is known, a file sits where the preset
// folder belongs, or the folder is missing and something higher up prevents making it.
std::string WhyNoPresetFolder() {
  if (AppDataFolder().empty()) {
    return "the application-data folder is unknown (set HOME, XDG_CONFIG_HOME or VAROMINDEL_APPDATA)";
  }
  const std::string wanted = PresetFolderPath().text;
  // A file that holds the folder's own name takes its place: the folder is not missing, it cannot be there.
  if (IsRegularFile(FilePath{wanted})) return WhyNoFolder(wanted);
  return wanted + " does not exist and " + WhyNoFolder(wanted);
}

bool IsPresetCommand(const char* command) { return std::strcmp(command, "presets") == 0; }

// Any subcommand but "list" goes to Show, which is right only because ParsePresetOptions accepts
// no others than the two.
int RunPresetCommand(int argc, char** argv, const std::string& defaultPlugin) {
  const PresetOptions o = ParsePresetOptions(argc, argv, defaultPlugin);
  return o.sub == "list" ? List(o) : Show(o);
}
