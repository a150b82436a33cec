// The session command: instances of one or more plug-in files in one process, each with its own settings,
// input and output, processed in lockstep so that what one sends in a block the others can read.
#include "host/Session.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/AudioFile.h"
#include "host/FileSafety.h"
#include "host/HostMessages.h"
#include "host/InstanceSetup.h"
#include "host/Json.h"
#include "host/MidiFile.h"
#include "host/PluginHost.h"
#include "host/ProtectionReport.h"
#include "host/TextFile.h"
#include "platform/Utf8.h"
#include "vocab/Params.h"

// Help text for whoever writes a session file. Its keys are the ones ParseSession accepts in
// kTopKeys and kInstanceKeys, and its defaults sit in Session, ParseSession and SetUp, so a change
// there has to be repeated here.
const char* const kSessionFormatHelp = R"(Session file (JSON):
  {
    "rate": 44100,        sample rate of every instance (default: the first input's, else 44100)
    "block": 512,         frames per block (default 512)
    "seconds": 1,         length when no instance has an input file (default 1)
    "instances": [        set up in this order, then processed block by block in this order
      {
        "name": "drums",            label in the report (default: its position, from 1)
        "plugin": "vst3",           "vst3", "vst2", "aax" (the files beside this program) or a
                                    plug-in file; default "vst3"
        "state": "drums.bin",       state file, as for --state
        "set": {"Gain": -6},        host changes, in order: a number in the parameter's units
                                    or one of its display texts
        "filters": ["type=BAND,freq=200,gain=3"],
                                    filters placed as --filter places them, in order
        "editor": {"Channel send": 5, "Channel receive": "7"},
                                    changes made in the plug-in's own editor, in order (the host
                                    cannot choose a send channel; the editor can)
        "input": "drums.wav",       mono or stereo audio at the session's rate (default: stereo
                                    silence); shorter inputs are followed by silence
        "output": "drums-out.wav",  the instance's output, 32-bit float WAV, from its first
                                    block on (no pre-roll, no latency compensation)
        "midi": "drums-midi.txt"    timed MIDI messages for this instance (format below); without
                                    one, those of --midi if given
      }
    ]
  }
  Relative file names are taken from the session file's folder. Instances of one plug-in file
  share its send/receive channels; instances of different files do not.
)";

namespace {

namespace fs = std::filesystem;

// ---- A small JSON reader ---------------------------------------------------------------------------------

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;      // an array's values; an object's values, in file order
  std::vector<std::string> keys;     // an object's keys, one per item

  // Looks through the keys in file order, so the first of two equal keys wins. A value that is not
  // an object has no keys and gives null. The pointer leads into items and holds only while they
  // are left alone.
  const JsonValue* Find(const std::string& key) const {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &items[i];
    }
    return nullptr;
  }
};

// Recursive-descent reader over one text. Each parsing method starts at mPos, moves it past what
// it took, and returns false once Fail has recorded an error, which its callers hand straight up
// to Read.
class JsonReader {
public:
  // Keeps a reference, not a copy: the text must outlive the reader. In ParseSession it does, as
  // the reader there lives for one expression.
  explicit JsonReader(const std::string& text) : mText(text) {}

  // Wants a fresh value, because strings, items and keys are appended to what is there. Only white
  // space may follow the document: "{} x" fails with the position of the x.
  bool Read(JsonValue* value, std::string* error) {
    SkipSpace();
    if (!Value(value, 0)) {
      *error = mError;
      return false;
    }
    SkipSpace();
    if (mPos != mText.size()) {
      Fail("text after the end of the document");
      *error = mError;
      return false;
    }
    return true;
  }

private:
  // The document itself is at depth 0 and each array or object adds 1, so 65 nested arrays are
  // read and a 66th fails. The limit bounds the recursion: a long run of "[" would otherwise use
  // up the stack.
  static constexpr int kMaxDepth = 64;

  // Always returns false, so that a caller can record the error and leave in one statement. An
  // error already recorded is kept.
  bool Fail(const std::string& what) {
    if (!mError.empty()) return false;
    int line = 1, column = 1;
    for (size_t i = 0; i < mPos && i < mText.size(); ++i) {
      if (mText[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    mError = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
    return false;
  }

  void SkipSpace() {
    while (mPos < mText.size() && (mText[mPos] == ' ' || mText[mPos] == '\t' || mText[mPos] == '\n' || mText[mPos] == '\r')) {
      ++mPos;
    }
  }

  bool Literal(const char* word) {
    const size_t n = std::strlen(word);
    // The comparison stops at the end of the text, so a document ending in "tr" is unequal to
    // "true" rather than read past its end.
    if (mText.compare(mPos, n, word) != 0) return Fail("unknown word");
    mPos += n;
    return true;
  }

  // The first character settles the kind. Whatever starts no other kind goes to Number, whose "not
  // a value" therefore also answers for a stray character. White space has to be skipped by the
  // caller.
  bool Value(JsonValue* value, int depth) {
    if (depth > kMaxDepth) return Fail("nested too deeply");
    if (mPos >= mText.size()) return Fail("unexpected end");
    const char c = mText[mPos];
    if (c == '{') return Object(value, depth);
    if (c == '[') return Array(value, depth);
    if (c == '"') {
      value->kind = JsonValue::kString;
      return String(&value->text);
    }
    if (c == 't' || c == 'f') {
      value->kind = JsonValue::kBool;
      value->boolean = c == 't';
      return Literal(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      value->kind = JsonValue::kNull;
      return Literal("null");
    }
    return Number(value);
  }

  bool Number(JsonValue* value) {
    const size_t start = mPos;
    if (mPos < mText.size() && mText[mPos] == '-') ++mPos;
    while (mPos < mText.size() && std::strchr("0123456789.eE+-", mText[mPos])) ++mPos;
    // The loop above only gathers characters a number may hold; the syntax is left to strtod,
    // which has to use all of them. "1-2" is gathered whole, but strtod stops at the second sign,
    // so it fails.
    const std::string digits = mText.substr(start, mPos - start);
    char* end = nullptr;
    value->number = std::strtod(digits.c_str(), &end);
    // The check for a finite result refuses numbers too large for a double: "1e999" reads as
    // infinity.
    if (digits.empty() || *end != '\0' || !std::isfinite(value->number)) {
      // Back to the start, so that the error names where the value begins and not where it ends.
      mPos = start;
      return Fail("not a value");
    }
    value->kind = JsonValue::kNumber;
    return true;
  }

  bool String(std::string* out) {
    ++mPos;  // the opening quote
    while (mPos < mText.size()) {
      // Unsigned, because the bytes of a UTF-8 character past ASCII are 0x80 or more; as negative
      // chars they would count as control characters below.
      const unsigned char c = static_cast<unsigned char>(mText[mPos++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      // A backslash as the last character leaves the loop for the "unterminated string" error.
      if (mPos >= mText.size()) break;
      const char e = mText[mPos++];
      switch (e) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case '/': *out += '/'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          // mPos is already past the "u", so two back is the backslash, where the errors about
          // this escape point.
          const size_t escape = mPos - 2;
          unsigned code = 0;
          if (!Hex4(&code)) return false;
          // A character past the basic plane comes as a pair of escapes, the high half first.
          if (code >= 0xD800 && code <= 0xDBFF && mText.compare(mPos, 2, "\\u") == 0) {
            mPos += 2;
            unsigned low = 0;
            if (!Hex4(&low)) return false;
            if (low >= 0xDC00 && low <= 0xDFFF) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          // Also catches a low half that comes first. Half a pair is no character and has no valid
          // UTF-8 form.
          if (code >= 0xD800 && code <= 0xDFFF) {
            mPos = escape;
            return Fail("\\u escape of half a UTF-16 pair without its other half");
          }
          // A file name would end there, and a name or text read by C code too.
          if (code == 0) {
            mPos = escape;
            return Fail("\\u0000: no text here can hold a NUL character");
          }
          Utf8Append(*out, code);
          break;
        }
        default: return Fail("bad escape");
      }
    }
    return Fail("unterminated string");
  }

  // The four hex digits of an escaped UTF-16 code unit.
  bool Hex4(unsigned* code) {
    // All four digits have to be there before the first is read, so the loop needs no end check of
    // its own.
    if (mPos + 4 > mText.size()) return Fail("short \\u escape");
    for (int i = 0; i < 4; ++i) {
      const char h = mText[mPos++];
      *code <<= 4;
      // Each digit fills the four low bits just shifted free, so the caller's code has to start at
      // 0: "00E9" goes 0, 0, 0xE, 0xE9.
      if (h >= '0' && h <= '9') *code |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f') *code |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') *code |= static_cast<unsigned>(h - 'A' + 10);
      else return Fail("bad \\u escape");
    }
    return true;
  }

  bool Array(JsonValue* value, int depth) {
    value->kind = JsonValue::kArray;
    ++mPos;
    SkipSpace();
    // The empty array is settled here because the loop below insists on a value after "[" and
    // after each comma; "[1,]" fails at the "]".
    if (mPos < mText.size() && mText[mPos] == ']') {
      ++mPos;
      return true;
    }
    for (;;) {
      SkipSpace();
      // The item is parsed in its place in the vector. The nested call fills only that item, so
      // the vector does not grow meanwhile and the pointer stays valid.
      value->items.emplace_back();
      if (!Value(&value->items.back(), depth + 1)) return false;
      SkipSpace();
      if (mPos >= mText.size()) return Fail("unterminated array");
      const char c = mText[mPos++];
      if (c == ']') return true;
      if (c != ',') return Fail("expected ',' or ']'");
    }
  }

  bool Object(JsonValue* value, int depth) {
    value->kind = JsonValue::kObject;
    ++mPos;
    SkipSpace();
    if (mPos < mText.size() && mText[mPos] == '}') {
      ++mPos;
      return true;
    }
    for (;;) {
      SkipSpace();
      // After a comma another key has to follow, so {"a": 1,} fails here at the closing brace.
      if (mPos >= mText.size() || mText[mPos] != '"') return Fail("expected a key");
      std::string key;
      if (!String(&key)) return false;
      SkipSpace();
      if (mPos >= mText.size() || mText[mPos] != ':') return Fail("expected ':'");
      ++mPos;
      SkipSpace();
      // Key and value are added together so that keys[i] belongs to items[i], which Find and
      // ReadChanges rely on. A repeated key is kept twice.
      value->keys.push_back(std::move(key));
      value->items.emplace_back();
      if (!Value(&value->items.back(), depth + 1)) return false;
      SkipSpace();
      if (mPos >= mText.size()) return Fail("unterminated object");
      const char c = mText[mPos++];
      if (c == '}') return true;
      if (c != ',') return Fail("expected ',' or '}'");
    }
  }

  const std::string& mText;
  size_t mPos = 0;
  std::string mError;
};

// ---- The session --------------------------------------------------------------------------------------------

constexpr int kMaxChannel = 255;

// One instance from file to report: ParseSession fills the names and settings, RunSession the
// output file, SetUp the host, audio and messages, and Run the output samples and the protection
// report. An empty input, output or midi means that none was named. The unique_ptr members make it
// movable but not copyable.
struct Instance {
  std::string name;
  InstanceOptions setup;                                     // plug-in file, state, host changes, filters
  std::vector<std::pair<std::string, std::string>> edits;    // editor changes
  std::string input;
  std::string output;
  std::string midi;
  FileReplacement* outputFile = nullptr;  // null without an output
  std::unique_ptr<AudioWriter> writer;

  std::unique_ptr<PluginHost> host;
  std::vector<TimedMidi> messages;
  MidiSchedule schedule;
  AudioData in;
  AudioData out;
  ProtectionReport protection;
};

// A rate of 0 stands for "not given" until SetUp takes the first input's rate or 44100. The other
// two values are the defaults that stay when the file leaves out their keys.
struct Session {
  double rate = 0.0;
  int block = 512;
  double seconds = 1.0;
  std::vector<Instance> instances;
};

// A relative name joined to the session file's folder as text: the system resolves it from there as it would on
// the command line (tidying "lnk/../x" to "x" would skip where the link leads).
std::string Resolve(const fs::path& base, const std::string& name) {
  // For the session file "sessions/a.json", "drums.wav" becomes "sessions/drums.wav". A session
  // file named without a folder has an empty base, and the name stays as it is.
  const fs::path path(name);
  return path.is_absolute() ? path.string() : (base / path).string();
}

// An object of parameter changes: each value a number or a display text.
bool ReadChanges(const JsonValue* value, const std::string& where,
                 std::vector<std::pair<std::string, std::string>>* changes, std::string* error) {
  // Find gives null for a missing key, which means no changes and is no error.
  if (!value) return true;
  if (value->kind != JsonValue::kObject) {
    *error = where + ": wants an object of parameter names and values";
    return false;
  }
  // The file's order is kept, and a name given twice makes two changes, unlike a lookup with Find.
  for (size_t i = 0; i < value->keys.size(); ++i) {
    const std::string& name = value->keys[i];
    const JsonValue& v = value->items[i];
    if (v.kind == JsonValue::kString) {
      changes->emplace_back(name, v.text);
    } else if (v.kind == JsonValue::kNumber) {
      char text[64];
      // Seventeen significant digits bring a double back exactly when the text is read again: -6
      // becomes "-6", 0.1 becomes "0.10000000000000001".
      std::snprintf(text, sizeof text, "%.17g", v.number);
      changes->emplace_back(name, text);
    } else if (v.kind == JsonValue::kBool) {
      changes->emplace_back(name, v.boolean ? "1" : "0");
    } else {
      *error = where + "." + name + ": wants a number or a text";
      return false;
    }
  }
  return true;
}

// An array of filter descriptions.
bool ReadFilterDescriptions(const JsonValue* value, const std::string& where, std::vector<std::string>* descriptions,
                     std::string* error) {
  if (!value) return true;
  if (value->kind != JsonValue::kArray) {
    *error = where + ": wants an array of filter texts";
    return false;
  }
  // Only the type is checked here; the descriptions go on as text, unparsed.
  for (const JsonValue& item : value->items) {
    if (item.kind != JsonValue::kString) {
      *error = where + ": wants an array of filter texts";
      return false;
    }
    descriptions->push_back(item.text);
  }
  return true;
}

// Leaves `out` untouched when the key is missing, so the caller's default stays. An empty text is
// refused, so that an empty field can only mean the key was not given.
bool ReadString(const JsonValue& object, const char* key, const std::string& where, std::string* out,
                std::string* error) {
  const JsonValue* value = object.Find(key);
  if (!value) return true;
  if (value->kind != JsonValue::kString || value->text.empty()) {
    *error = where + "." + key + ": wants a non-empty text";
    return false;
  }
  *out = value->text;
  return true;
}

// A missing key keeps the caller's default here too, and both limits are themselves allowed. The
// error names only the key; ParseSession puts the path before it.
bool ReadNumber(const JsonValue& object, const char* key, double low, double high, double* out,
                std::string* error) {
  const JsonValue* value = object.Find(key);
  if (!value) return true;
  if (value->kind != JsonValue::kNumber || !(value->number >= low && value->number <= high)) {
    char range[96];
    // Ten digits show the limits in full: 1048576, where a plain "%g" would print 1.04858e+06.
    std::snprintf(range, sizeof range, ": wants a number from %.10g to %.10g", low, high);
    *error = std::string(key) + range;
    return false;
  }
  *out = value->number;
  return true;
}

// The session file's text, read; false for what it says wrongly (its syntax included), which is wrong use as on the
// command line.
bool ParseSession(const std::string& text, const std::string& path, const std::string& pluginDir, Session* session,
                  std::string* error) {
  JsonValue root;
  if (!JsonReader(text).Read(&root, error)) {
    *error = path + ": " + *error;
    return false;
  }
  if (root.kind != JsonValue::kObject) {
    *error = path + ": the session is a JSON object";
    return false;
  }
  static const char* const kTopKeys[] = {"rate", "block", "seconds", "instances"};
  static const char* const kInstanceKeys[] = {"name",   "plugin", "state",  "set", "filters",
                                              "editor", "input",  "output", "midi"};
  // Generic over the list because the two lists differ in length, which std::begin and std::end
  // take from the array's type.
  const auto known = [](const auto& keys, const std::string& key) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
  };
  // An unknown key is an error, since a misspelt one would otherwise go unnoticed and leave its
  // default in force.
  for (const std::string& key : root.keys) {
    if (!known(kTopKeys, key)) {
      *error = path + ": unknown key \"" + key + "\"";
      return false;
    }
  }
  // ReadNumber writes a double, so the block size passes through one that starts from the default.
  double block = session->block;
  if (!ReadNumber(root, "rate", 1000.0, 1536000.0, &session->rate, error) ||
      !ReadNumber(root, "block", 1.0, 1 << 20, &block, error) ||
      !ReadNumber(root, "seconds", 0.0, 3600.0, &session->seconds, error)) {
    *error = path + ": " + *error;
    return false;
  }
  // The cast drops a fraction: 512.9 gives 512. The range check before it keeps the result between
  // 1 and 1048576; a block of 0 would stop the loop in Run from advancing.
  session->block = static_cast<int>(block);
  const JsonValue* instances = root.Find("instances");
  if (!instances || instances->kind != JsonValue::kArray || instances->items.empty()) {
    *error = path + ": \"instances\" wants a non-empty array";
    return false;
  }
  const fs::path base = fs::path(path).parent_path();
  for (size_t i = 0; i < instances->items.size(); ++i) {
    const JsonValue& object = instances->items[i];
    const std::string where = path + ": instances[" + std::to_string(i) + "]";
    if (object.kind != JsonValue::kObject) {
      *error = where + ": wants an object";
      return false;
    }
    for (const std::string& key : object.keys) {
      if (!known(kInstanceKeys, key)) {
        *error = where + ": unknown key \"" + key + "\"";
        return false;
      }
    }
    Instance instance;
    // The default name counts from 1 while the error texts use the array index, so the first
    // instance is called "1" but is reported as instances[0].
    instance.name = std::to_string(i + 1);
    std::string plugin = "vst3";
    std::vector<std::pair<std::string, std::string>> sets;
    if (!ReadString(object, "name", where, &instance.name, error) ||
        !ReadString(object, "plugin", where, &plugin, error) ||
        !ReadString(object, "state", where, &instance.setup.state, error) ||
        !ReadString(object, "input", where, &instance.input, error) ||
        !ReadString(object, "output", where, &instance.output, error) ||
        !ReadString(object, "midi", where, &instance.midi, error) ||
        !ReadChanges(object.Find("set"), where + ".set", &sets, error) ||
        !ReadFilterDescriptions(object.Find("filters"), where + ".filters", &instance.setup.filters, error) ||
        !ReadChanges(object.Find("editor"), where + ".editor", &instance.edits, error)) {
      return false;
    }
    // Each host change becomes one text, so {"Gain": -6} gives "Gain=-6". Editor changes stay
    // pairs, as ApplyEdits needs name and value apart.
    for (const auto& [name, value] : sets) instance.setup.sets.push_back(name + "=" + value);
    instance.setup.sessionName = instance.name;
    // The three short names stand for files in pluginDir and everything else is a path, so a file
    // really called "vst3" beside the session file has to be given as "./vst3".
    if (plugin == "vst3" || plugin == "vst2" || plugin == "aax") {
      instance.setup.plugin = (fs::path(pluginDir) / ("Varomindel-" + plugin + ".so")).string();
    } else {
      instance.setup.plugin = Resolve(base, plugin);
    }
    // Empty names are left out: joined to the folder they would become the folder's own path and
    // count as given.
    if (!instance.setup.state.empty()) instance.setup.state = Resolve(base, instance.setup.state);
    if (!instance.input.empty()) instance.input = Resolve(base, instance.input);
    if (!instance.output.empty()) instance.output = Resolve(base, instance.output);
    if (!instance.midi.empty()) instance.midi = Resolve(base, instance.midi);
    session->instances.push_back(std::move(instance));
  }
  return true;
}

// The instance set up before `instance` that owns send channel `channel` of the same plug-in file; null for none.
const Instance* ChannelOwner(const Session& session, const Instance& instance, int channel) {
  // SetUp opens the hosts in session order, so the instances after this one have none yet, and
  // stopping here keeps a null host from being used. The comparison is by address: `instance` has
  // to be the session's own element, not a copy.
  for (const Instance& other : session.instances) {
    if (&other == &instance) break;
    VmdChannelInfo info{};
    // Instances share channels only within one plug-in file, so the same number owned in another
    // file is no conflict.
    if (SameFile(other.host->Path(), instance.host->Path()) && other.host->ChannelInfo(channel, &info) &&
        info.ownedHere) {
      return &other;
    }
  }
  return nullptr;
}

// Changes made in the instance's own editor, each read back: a value held to the parameter's range or step, and a
// change the plug-in refused (a send channel another instance owns), are reported. Returns the exit status: 2 for
// no such parameter or a value that is none of its, 1 for a plug-in file without the editor's operation.
int ApplyEdits(const Session& session, Instance& instance, std::string* error) {
  const std::string of = "instance " + instance.name + ": ";
  for (const auto& [name, value] : instance.edits) {
    const int index = instance.host->FindParam(name);
    if (index < 0) {
      *error = of + "no parameter '" + name + "'";
      return 2;
    }
    std::string warning;
    double expected = 0.0;
    if (!instance.host->EditParamFromText(index, value, error, &warning, &expected)) {
      *error = of + *error;
      // The table's size tells the two failures apart: if it does not reach as far as editParam,
      // the plug-in file lacks the operation (1), otherwise the value was wrong (2).
      return instance.host->HasOp(offsetof(VmdPluginOps, editParam), sizeof(VmdPluginOps::editParam)) ? 2 : 1;
    }
    if (!warning.empty()) Warn(of + warning);
    // A change that did not take only earns a warning: the remaining edits still run and the
    // status stays 0.
    if (instance.host->Holds(index, expected)) continue;
    const std::string change = "\"" + name + "\" " + value;
    const int channel = static_cast<int>(std::lround(expected));
    // An owner is looked up for the send parameter alone, as the rounded number is a channel only
    // there.
    const Instance* owner = index == kChannelSend ? ChannelOwner(session, instance, channel) : nullptr;
    if (owner) {
      Warn(of + change + " was refused: channel " + std::to_string(channel) + " is taken by instance " + owner->name);
    } else {
      Warn(of + change + " did not take: it reads " + instance.host->ParamDisplay(index));
    }
  }
  return 0;
}

// Loads every instance and its input, and sets each one up in order: rate, block size and buses, then its
// state, host changes and editor changes. Returns the exit status: 1 for a failure, 2 for wrong use (an input the
// plug-in cannot take, a parameter, value or filter it does not have, a wrong line in a MIDI file).
int SetUp(Session& session, std::string* error) {
  // Reads all inputs before any plug-in is opened, because the rate and the length depend on them.
  // Without "rate", the first input sets it: after a 44100 Hz file, one at 48000 Hz is refused
  // with status 2.
  for (Instance& instance : session.instances) {
    if (instance.input.empty()) continue;
    if (!ReadAudioFile(instance.input, &instance.in, error)) return 1;
    RequireMonoOrStereo(instance.input, static_cast<int>(instance.in.channels.size()));
    if (session.rate <= 0.0) session.rate = instance.in.sampleRate;
    // Compared in whole hertz, so a session at 44100.4 Hz accepts a 44100 Hz input.
    if (instance.in.sampleRate != static_cast<int>(std::lround(session.rate))) {
      *error = instance.input + ": its sample rate differs from the session's (no resampling)";
      return 2;
    }
  }
  if (session.rate <= 0.0) session.rate = 44100.0;
  int frames = 0;
  for (const Instance& instance : session.instances) frames = std::max(frames, instance.in.Frames());
  // The longest input sets the length, and "seconds" counts only when no input has a frame: 1
  // second at 44100 Hz is 44100 frames.
  const int64_t length = frames > 0 ? frames : std::llround(session.seconds * session.rate);
  // An output too long for a WAV file is refused before the audio is held and processed.
  for (Instance& instance : session.instances) {
    // Stereo silence without an input.
    if (instance.in.channels.empty()) instance.in.channels.assign(2, {});
    if (!instance.outputFile) continue;
    // The writer gets the input's channel count, the same one the output buffers are given below,
    // and the full session length, padding included.
    instance.writer = AudioWriter::Open(*instance.outputFile, static_cast<int>(std::lround(session.rate)),
                                        static_cast<int>(instance.in.channels.size()), SampleFormat::kFloat32, length,
                                        error);
    if (!instance.writer) return 1;
  }
  if (frames == 0) frames = static_cast<int>(length);
  // Each instance goes through its whole set-up, editor changes included, before the next is
  // opened. A send channel taken by an earlier instance is therefore already owned when a later
  // one asks for it.
  for (Instance& instance : session.instances) {
    // Silence after a shorter input.
    for (auto& channel : instance.in.channels) channel.resize(static_cast<size_t>(frames), 0.0);
    instance.in.sampleRate = static_cast<int>(std::lround(session.rate));
    instance.out.sampleRate = instance.in.sampleRate;
    // Allocated at full length up front, since Run writes each block through pointers into these
    // vectors.
    instance.out.channels.assign(instance.in.channels.size(), std::vector<double>(static_cast<size_t>(frames), 0.0));

    instance.host = OpenInstance(instance.setup, "", error);
    if (!instance.host) return 1;
    // A bounce, as process makes one, through the set-up every command shares; then the editor's changes.
    ProcessLayout layout;
    layout.rate = session.rate;
    layout.block = session.block;
    layout.mainChannels = static_cast<int>(instance.in.channels.size());
    if (const int status = PrepareInstance(*instance.host, instance.setup, &layout, error)) {
      *error = "instance " + instance.name + ": " + *error;
      return status;
    }
    if (const int status = ApplyEdits(session, instance, error)) return status;
    // RunSession has already filled in the --midi file where the instance named none, so an empty
    // name means no MIDI at all.
    if (!instance.midi.empty()) {
      if (const int status = ReadMidiFile(instance.midi, &instance.messages, error)) return status;
      instance.schedule = MidiSchedule(instance.messages, session.rate);
    }
  }
  return 0;
}

// The block loop is the outer one: every instance finishes a block before any starts the next.
// Within a block they run in session order, so a receiver listed after its sender is processed
// after it. Running one instance to its end before the next would break that.
void Run(Session& session) {
  // SetUp made all inputs equally long, so the first one's length holds for all.
  const int frames = session.instances.front().in.Frames();
  for (Instance& instance : session.instances) instance.host->StartTransport(session.rate);
  // Room for two channels, which is why an input with more must not get past SetUp.
  std::vector<const double*> inputs(2);
  std::vector<double*> outputs(2);
  for (int pos = 0; pos < frames; pos += session.block) {
    // The last block may be short: 1000 frames in blocks of 512 run as 512 and 488.
    const int n = std::min(session.block, frames - pos);
    for (Instance& instance : session.instances) {
      const size_t channels = instance.in.channels.size();
      for (size_t ch = 0; ch < channels; ++ch) {
        inputs[ch] = instance.in.channels[ch].data() + pos;
        outputs[ch] = instance.out.channels[ch].data() + pos;
      }
      const int count = static_cast<int>(channels);
      ProcessWithMidi(instance.host->Ops(), instance.host->Plugin(), &instance.schedule, inputs.data(), count,
                      outputs.data(), count, n);
      // Advances by the frames really processed, so the transport stays right after a short last
      // block.
      instance.host->AdvanceTransport(n);
    }
  }
  // Taken after the last block, because the report covers everything the instance has done so far.
  // The hosts stay loaded, since the printers still ask them for channels and parameters.
  for (Instance& instance : session.instances) {
    instance.host->StopTransport();
    instance.protection = ProtectionReport::Of(*instance.host);
  }
}

// Reads the normalized value and has the plug-in convert it to its own units. Rounding matters
// because the conversion works in floating point: 4.9999999 has to read as channel 5, where a bare
// cast would give 4.
int ChannelParamValue(const PluginHost& host, int index) {
  const double normalized = host.Ops().getParamNormalized(host.Plugin(), index);
  return static_cast<int>(std::lround(host.Ops().normalizedToValue(host.Plugin(), index, normalized)));
}

// Zero has no logarithm and is answered first. An amplitude of 1.0 gives "0.0 dBFS" and 0.5 gives
// "-6.0 dBFS".
std::string Dbfs(double amplitude) {
  if (amplitude <= 0.0) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(amplitude));
  return text;
}

// A receive slot with a channel chosen. The info starts zeroed, which reads as not in use.
struct Received {
  int slot = 0;
  int channel = 0;
  VmdChannelInfo info{};
};

struct Report {
  int owned = 0;  // 0 for none
  VmdChannelInfo ownedInfo{};
  std::vector<Received> receives;
};

// Asks the live plug-in, so the host must still be loaded. The search tries channels 1 to 255 and
// stops at the first one owned; 0 is never tried and can therefore mean none. Slots set to 0 are
// left out, but a slot set to an unused channel is kept so that the report can say so.
Report Describe(const PluginHost& host) {
  Report report;
  for (int channel = 1; channel <= kMaxChannel && !report.owned; ++channel) {
    VmdChannelInfo info{};
    if (host.ChannelInfo(channel, &info) && info.ownedHere) {
      report.owned = channel;
      report.ownedInfo = info;
    }
  }
  for (int slot = 1; slot <= kNumReceiveSlots; ++slot) {
    Received received;
    received.slot = slot;
    received.channel = ChannelParamValue(host, ReceiveSlotParamIndex(slot, kReceiveChannelField));
    if (received.channel <= 0) continue;
    host.ChannelInfo(received.channel, &received.info);
    report.receives.push_back(received);
  }
  return report;
}

// strnlen stops at the end of the array, so a name that fills the field without a closing NUL is
// not read beyond it.
std::string Name(const VmdChannelInfo& info) { return std::string(info.name, strnlen(info.name, sizeof info.name)); }

void PrintText(const Session& session, int frames) {
  std::printf("Session: %zu instance(s), %g Hz, %s in blocks of %d\n", session.instances.size(), session.rate,
              Counted(frames, "frame").c_str(), session.block);
  for (const Instance& instance : session.instances) {
    const VmdPluginInfo info = instance.host->Info();
    std::printf("%s: %s (%s)\n", instance.name.c_str(), instance.host->Path().c_str(), InterfaceName(info.api));
    const Report report = Describe(*instance.host);
    if (report.owned) {
      std::printf("  sends on channel %d \"%s\": %d filter(s) published, sent audio peak %s\n", report.owned,
                  Name(report.ownedInfo).c_str(), report.ownedInfo.filterCount, Dbfs(report.ownedInfo.peak).c_str());
    } else {
      std::printf("  sends on no channel\n");
    }
    // The parameter and the ownership are read separately and can differ. With "Channel send" at 5
    // and nothing owned, the report says both that the instance sends on no channel and that it
    // does not own 5.
    const int shown = ChannelParamValue(*instance.host, kChannelSend);
    if (shown != report.owned) std::printf("  \"Channel send\" shows %d, which this instance does not own\n", shown);
    if (report.receives.empty()) std::printf("  receives no channel\n");
    for (const Received& r : report.receives) {
      if (r.info.inUse) {
        std::printf("  receive slot %d: channel %d \"%s\", %d filter(s) published, sent audio peak %s\n", r.slot,
                    r.channel, Name(r.info).c_str(), r.info.filterCount, Dbfs(r.info.peak).c_str());
      } else {
        std::printf("  receive slot %d: channel %d, not in use in this plug-in file\n", r.slot, r.channel);
      }
    }
    if (!instance.midi.empty()) {
      std::printf("  MIDI: %zu message(s) from %s, %lld delivered\n", instance.messages.size(), instance.midi.c_str(),
                  static_cast<long long>(instance.schedule.Delivered()));
    }
    if (instance.protection.Acted()) {
      std::printf("  gain protection: %s\n", instance.protection.Text(session.rate).c_str());
    }
    if (!instance.output.empty()) std::printf("  wrote %s\n", instance.output.c_str());
  }
}

void PrintJson(const Session& session, int frames) {
  // Writes only the members; the caller opens and closes the object, which lets "receives" put
  // "slot" ahead of them in the same object.
  const auto channel = [](JsonWriter& json, int number, const VmdChannelInfo& info) {
    json.Key("channel").Number(number);
    json.Key("inUse").Bool(info.inUse != 0);
    json.Key("name").String(Name(info));
    json.Key("filters").Number(info.filterCount);
    // The size of the channel's audio ring, not the frames run.
    json.Key("audioRingFrames").Number(info.audioFrames);
    json.Key("peak").Number(info.peak);
  };
  JsonWriter json;
  json.BeginObject();
  json.Key("rate").Number(session.rate);
  json.Key("block").Number(session.block);
  json.Key("frames").Number(frames);
  json.Key("instances").BeginArray();
  for (const Instance& instance : session.instances) {
    const Report report = Describe(*instance.host);
    json.BeginObject();
    json.Key("name").String(instance.name);
    json.Key("plugin").String(instance.host->Path());
    json.Key("interface").String(InterfaceName(instance.host->Info().api));
    json.Key("channelSend").Number(ChannelParamValue(*instance.host, kChannelSend));
    // Null when no channel is owned, so the key is there for every instance. "midi" below works
    // the same way.
    json.Key("owns");
    if (report.owned) {
      json.BeginObject();
      channel(json, report.owned, report.ownedInfo);
      json.EndObject();
    } else {
      json.Null();
    }
    json.Key("midi");
    if (instance.midi.empty()) {
      json.Null();
    } else {
      json.BeginObject();
      json.Key("file").String(instance.midi);
      json.Key("messages").Number(static_cast<double>(instance.messages.size()));
      json.Key("delivered").Number(static_cast<double>(instance.schedule.Delivered()));
      json.EndObject();
    }
    json.Key("receives").BeginArray();
    for (const Received& r : report.receives) {
      json.BeginObject();
      json.Key("slot").Number(r.slot);
      channel(json, r.channel, r.info);
      json.EndObject();
    }
    json.EndArray();
    // Only where it acted: a run it left alone reads as before.
    if (instance.protection.Acted()) {
      json.Key("gainProtection").BeginObject();
      json.Key("reductionDb").Number(instance.protection.deepestDb);
      // Frames over the rate: 22050 lowered frames at 44100 Hz give 0.5.
      json.Key("seconds").Number(static_cast<double>(instance.protection.loweredFrames) / session.rate);
      json.EndObject();
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  std::printf("%s\n", json.Text().c_str());
}

}  // namespace

// Works in a fixed order: parse, open the outputs, set up, process, write, commit, report. A
// failing step leaves through `fail` with its status before the next one starts.
int RunSession(const std::string& path, bool json, const std::string& midi, const std::string& pluginDir) {
  Session session;
  std::string error;
  const auto fail = [&error](int status) { return FailWith(status, error); };
  const auto parse = [&](const std::string& text) { return ParseSession(text, path, pluginDir, &session, &error); };
  if (const int status = ReadUserFile(path, &error, parse)) return fail(status);
  for (Instance& instance : session.instances) {
    // An instance's own file comes first; with no --midi file either, the name stays empty.
    if (instance.midi.empty()) instance.midi = midi;
  }
  CommandOutputs outputs;
  // Pairs each file name with words such as "the input of instance drums". The loop has to list
  // the files of all instances before Open, which takes the whole session's inputs at once. Names
  // not given go in as empty texts.
  std::vector<std::pair<std::string, std::string>> inputs = {{"the session file", path}};
  for (Instance& instance : session.instances) {
    const std::string of = " of instance " + instance.name;
    instance.outputFile = outputs.AddIfNamed("the output" + of, instance.output);
    // Every instance has its plug-in file resolved by now: no default.
    const auto setUp = InstanceInputs(instance.setup, "", of);
    inputs.insert(inputs.end(), {{"the input" + of, instance.input}, {"the MIDI file" + of, instance.midi}});
    inputs.insert(inputs.end(), setUp.begin(), setUp.end());
  }
  if (!outputs.Open(inputs, &error)) return fail(1);
  // Comes after outputs.Open, as SetUp opens a writer on each instance's output file.
  if (const int status = SetUp(session, &error)) return fail(status);
  Run(session);
  // Writing starts only when the whole run is over, and Commit follows the last write, so one
  // failed output returns before any is committed.
  for (const Instance& instance : session.instances) {
    if (instance.writer && !instance.writer->WriteWhole(instance.out, &error)) return fail(1);
  }
  if (!outputs.Commit(&error)) return fail(1);
  // The report is taken with every instance still loaded: their channels are still owned.
  const int frames = session.instances.front().in.Frames();
  // Printed after Commit, so the text report's "wrote" lines appear only once the outputs are
  // committed.
  if (json) {
    PrintJson(session, frames);
  } else {
    PrintText(session, frames);
  }
  return 0;
}
