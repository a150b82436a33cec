// varomindel-host: stands in for an audio workstation. It loads a Varomindel plug-in file through the
// entry points of PluginEntry.h, drives one instance and reports what it sees.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/Analyse.h"
#include "host/AudioFile.h"
#include "host/Bounce.h"
#include "host/DemoFilters.h"
#include "host/DemoSignal.h"
#include "host/EditorCommands.h"
#include "host/FileSafety.h"
#include "host/FilterDescription.h"
#include "host/HostMessages.h"
#include "host/InstanceSetup.h"
#include "host/IdentityText.h"
#include "host/Json.h"
#include "host/MidiFile.h"
#include "host/PluginHost.h"
#include "host/PresetCommands.h"
#include "host/Session.h"

namespace {

// The first of the seven pieces PrintUsage joins. It has to end with the "Set-up of the instance"
// heading, because kInstanceOptionsHelp is printed right after it and supplies the options under
// that heading. The commands render-editor, run and presets are described here although Parse
// knows nothing of them; main hands editor and preset commands on before it calls Parse. Defaults
// quoted in the text, such as the view width of 1000, are plain words and have to be changed
// together with Options.
constexpr const char* kUsage = R"(Usage: varomindel-host COMMAND [OPTIONS]

Stands in for an audio workstation: loads a Varomindel plug-in file, drives one instance of it
and reports what it sees.

Commands:
  info [--plugin FILE] [--json]
      Identity, interface, buses (VST2: channels) with their names, channel configurations,
      the number of parameters the host sees, and the latency; for the AAX file also the effect
      description its registration gives: names, category, algorithm components with their stem
      formats and type identifiers, creation procedures, bundle identifier, maker and version.
  params [--plugin FILE] [--json]
      Every parameter the host sees: index, name, kind, minimum, maximum, default, step, shape,
      unit, group, automatable, reported to the host after a preset load, display texts.
  process [SET-UP] [--sidechain FILE] [--midi FILE] [--block N] [--rate HZ] [--format F]
          [--raw] [--tail SECONDS] [--save-state FILE] IN OUT
      Bounces the audio file IN (mono or stereo) through the plug-in, offline, block by block,
      into OUT, a WAV file as long as IN and the tail. Like an audio workstation's bounce it
      first runs a pre-roll of silence (the plug-in's fades from its start settle in it) and
      shifts the output by the latency the plug-in reports, processing IN's tail, so that OUT
      lines up with IN sample for sample, unless the plug-in delays the audio by more than it
      reports (the LINEAR PHASE modes do): then that delay is printed, not compensated, and
      the end of IN comes out only with a tail long enough. --raw does neither: OUT is the
      plug-in's output from its first block on. OUT may not be IN or any other file the
      command reads, nor the file of --save-state; every command refuses such outputs, and
      a FIFO, a device, a descriptor (/dev/stdout, /proc/self/fd/N) or - as an output,
      before anything is written. Prints what it did; on a terminal a long run shows its
      progress.
  save-state --out FILE [SET-UP] [--rate HZ]
      Writes the plug-in's state as its interface hands it to a host.
  demo [--out FILE] [--plugin FILE] [--format F]
      Generates three seconds of a test signal, bounces it through the plug-in with a LOW CUT,
      a BAND and a HIGH SHELF placed as --filter places them, writes the result (default
      demo-output.wav) and prints the filters and the level change they make.
  analyse [SET-UP] [--width PX] [--frames N] [--json] IN
      Runs the audio file IN (mono or stereo) through the plug-in offline, its output from the first block on,
      with the plug-in's analyser run without a window for a view PX pixels wide (default 1000):
      one frame step per 40 ms of audio, as the editor's 25 frames a second, the last after the
      final sample. Prints that last frame: the FFT size, window, analysis rate, view range and
      number of frames, and per lane shown (for the main lane its input and output) every column
      of the view (PX + 1 of them, one on each pixel edge) as frequency and display level (0 at
      -90 dB, 1 at 0 dB), after the smoothing and before any clamp for drawing, and the lane's
      correlation meter reading (-1 inverted, 0 unrelated or silent, +1 left equal to right).
      --frames N runs only the last N frame steps, 40 ms apart, with the averages starting from
      zero.
  render-editor --out FILE.png [SET-UP] [LAYOUT] [--size WxH] [--scroll N] [--in FILE]
          [--frames N] [--events FILE] [--controls FILE.json] [--save-state FILE]
      Opens the plug-in's editor without a window (optionally resized to W x H pixels), moves
      the main panel's scroll bar to N (0 to 60; all in one only), runs the audio file of --in
      (mono or stereo) through the plug-in offline with one editor frame per 40 ms of audio, as
      if it played, plays the mouse and key events of FILE into it (below), runs N more editor
      frames (default 1) and writes the picture as a PNG file; a tooltip on show is printed.
      Without --in, and after it, the plug-in processes silence between the editor's frames,
      as a workstation keeps a plug-in processing while its transport is stopped, so the
      filter curves show the filters as the audio uses them.
      With --controls the tooltip on show and every control of the editor in drawing order with
      its help text:
      {"tooltip":null or {"control":N,"text":"..."},"controls":[{"index":0,"class":"...",
      "rect":[left,top,right,bottom],"tag":-1,"param":-1,"hidden":false,"greyed":false,
      "help":"title\ndescription"},...]}; with --save-state the state afterwards.
  run [SET-UP] [LAYOUT] [--midi FILE] [IN]
      Shows the editor in a window and plays IN (or the test signal of demo) through the plug-in
      in a loop to the audio device, in real time; without a device it processes at the same
      pace, silently. The MIDI messages of --midi come again with every loop. Closing the window
      ends it.
  presets list [--json]
      The preset folder (TolvaAudio/Varomindel/Presets in the application-data folder) and what
      it holds: per bank the slots with their names and descriptions, the presets of each slot
      with code, name and description, the quick presets, and the files that are not read
      (wrong size, a folder in a file's place). An instance of the plug-in installs the
      factory presets there when they are missing.
  presets show [--plugin FILE] [--json] FILE
      A slot, preset or quick-preset file: its header, and what its state chunk holds: version,
      preset code, filters, channel names, link groups, MIDI mappings and the parameters whose
      values differ from their defaults (names and defaults from the plug-in file).
  session [--json] [--midi FILE] FILE
      Runs several instances in one process, offline, in lockstep block by block, each with its
      own plug-in file, state, settings, filters, input and output, as the JSON file FILE
      describes (below), and prints per instance the channel it sends on and the channels it
      receives, with the filters each channel publishes.

Layout of the editor (LAYOUT; each is a --set of its parameter):
  --all-in-one on|off    "All in one": every page's sections in one scrolling strip
  --display-mode 0|1|2   "Display Mode": 0 default, 1 control hover, 2 full window
  --menu-mask N          "Menu mask": one bit per menu section, a section open while its bit is
                         set (decimal or 0x hex; bits 0 CTRL, 2 EQ, 3 MIDI, 8 FFT, 9 TOOLS, 10 MOD,
                         16 GFX1, 17 GFX2, 18 3D, 19 LGT1, 20 LGT2, 22 COL, 24 SND, 25 RCV1, 26 RCV2)
  --meter on|off         "Show RMS meter"

Set-up of the instance (SET-UP; applied in this order once the rate and buses are set):
)";

// The ranges and defaults in this text are copies: 512 frames per block, 1 to 5120 pixels and 0 to
// 3600 seconds are also written in Options and Parse. Whoever moves a limit there has to move it
// here too, since nothing ties them together.
constexpr const char* kOptionsHelp = R"(
Other options:
  --json             machine-readable output
  --sidechain FILE   side-chain audio at the input's rate, fitted to the plug-in's side chain (a
                     mono file feeds every side-chain channel, a stereo file into one is averaged);
                     shorter files are followed by silence
  --midi FILE        timed MIDI messages (below) for the plug-in, each at its own sample; for
                     session, every instance without a "midi" file of its own gets them
  --block N          frames per block (default 512); the output does not depend on it
  --rate HZ          sample rate given to the plug-in (default 44100; process: the input file's,
                     and a different one is refused, for the host does not resample)
  --format F         sample format of the output: f32 (default) or f64 (float WAV, IEEE float
                     format with its fact chunk), s16 or s24 (integer WAV, each sample rounded to
                     the nearest step, halves away from zero, and clipped at full scale, without
                     dither); an output past a WAV file's 4 GiB is refused before the bounce
  --raw              process: no pre-roll and no latency compensation
  --tail SECONDS     process: that much silence processed after IN and written (0 to 3600; default
                     0), so that a delayed end or a filter's ring-out is kept
  --save-state FILE  the plug-in's state after the run (what automation, the editor or MIDI
                     changed), as save-state writes it
  --width PX         analyse: width of the analyser's view in pixels, 1 to 5120 (default 1000)
  --frames N         analyse: run only the last N frame steps the file holds (default: all)
  --out FILE         file to write
  --events FILE      render-editor: events to play into the editor, one a line:
                       move X Y                     the mouse to (X, Y), no button held; it
                                                    rests there, so a tooltip shows
                       press X Y [right] [MODS]     a button down (left unless right)
                       drag X Y [MODS]              the mouse to (X, Y) with the button held
                       release X Y [MODS]           the button up
                       double X Y [right] [MODS]    a double click (down, up, down, up)
                       wheel X Y NOTCHES [MODS]     the wheel, positive away from the user
                       key NAME [MODS]              a key pressed and released: A..Z, 0..9,
                                                    space, enter, escape, backspace, tab,
                                                    delete, home, end, left, right, up, down,
                                                    plus, minus, F1..F12
                       text STRING                  the characters of STRING typed
                       frames N                     N editor frames (ticks of its timer)
                       choose N                     answers the next pop-up menu the editor
                                                    opens with its N-th item (1 the first, 0
                                                    nothing chosen); a menu opened with no
                                                    choose pending gets nothing chosen. Every
                                                    menu is printed with its items and answer
                     MODS are any of shift, ctrl, alt; a drag or release without MODS keeps
                     those held at the press, as a mouse does; X and Y are editor pixels; #
                     starts a comment (a line of its own, or after an event other than text)
  -h, --help         this text

Exit status: 0 success; 2 wrong use, anything wrong in what was given: an unknown command or
option, a missing or bad value, a parameter or filter setting the plug-in does not have, a wrong
line in a session, events or MIDI file, an input the plug-in cannot take (more than two channels,
a sample rate other than the one asked for or the other inputs', channels its buses refuse);
1 failure, what failed while doing it: a file that cannot be read, decoded or written (a state the
plug-in refuses included), a full disk.

)";

// What Parse makes of the command line, one struct for all the commands it knows. A field whose
// option does not go with the command keeps its default, because Parse refuses the option.
// CommandAnalyse relies on that: it passes `block` on, and as analyse takes no --block the value
// there is 512.
struct Options {
  std::string command;
  InstanceOptions instance;
  bool json = false;
  std::string sidechain;
  std::string midi;
  int block = 512;
  // Zero stands for "not given". It cannot come from the command line, where Parse takes nothing
  // below 1000 Hz. process then goes by the input file's rate without comparing, and save-state
  // leaves the plug-in's own rate alone.
  double rate = 0.0;
  bool raw = false;
  double tail = 0.0;  // seconds
  SampleFormat format = SampleFormat::kFloat32;
  std::string saveState;
  std::string out;
  int width = 1000;
  // Zero means that --frames was not given, as Parse accepts 1 to 1048576. It reaches
  // AnalyseRequest unchanged, where it asks for all the frame steps the file holds.
  int frames = 0;
  std::vector<std::string> positional;
};

// The order of the calls is the order of the text, and some pieces lean on their neighbours:
// kUsage ends with a heading whose entries follow in the next one. Everything goes to stdout, so
// the help can be piped into a pager.
void PrintUsage() {
  std::fputs(kUsage, stdout);
  std::fputs(kInstanceOptionsHelp, stdout);
  std::fputs(kOptionsHelp, stdout);
  std::fputs(kFilterDescriptionHelp, stdout);
  std::fputs("\n", stdout);
  std::fputs(kSessionFormatHelp, stdout);
  std::fputs("\n", stdout);
  std::fputs(kMidiFileHelp, stdout);
}

// The folder of this program, where the plug-in files lie.
std::string ProgramDir() {
  // The link /proc/self/exe names the running program however it was started, through PATH or a
  // relative name, which argv[0] would not. The overload with an error code reports a failure
  // instead of throwing, and the current directory then takes the program's place.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::current_path() : self.parent_path()).string();
}

// The plug-in file for commands run without --plugin: the VST3 build beside this program.
// RunSession is given the bare folder instead, because a session can name its plug-in files by
// interface.
std::string DefaultPluginPath() { return (std::filesystem::path(ProgramDir()) / "Varomindel-vst3.so").string(); }

// Turns the command line into Options or ends the program. The checks run from the command to its
// options and then to the file names, so the first thing wrong is what gets reported. The code
// counts on UsageError not returning: with no command given, argv[1] is a null pointer and the
// next statement would build a string from it.
Options Parse(int argc, char** argv) {
  Options options;
  if (argc < 2) UsageError("no command given");
  options.command = argv[1];
  // Help is answered before the command is looked up, as neither spelling is a command. Inside the
  // loop below the same two words work after a command as well, and end the program with status 0
  // before later arguments are looked at.
  if (options.command == "-h" || options.command == "--help") {
    PrintUsage();
    std::exit(0);
  }
  // A new command needs more than an entry here: its own set of options in `allowed`, its number
  // of file names in `wanted` and a branch in main. Without these it takes the options of demo,
  // accepts no file name and runs CommandDemo, since each of those places falls through to demo's
  // case.
  static const std::set<std::string> kCommands = {"info",    "params",  "process", "save-state",
                                                  "analyse", "session", "demo"};
  if (!kCommands.count(options.command)) UsageError("unknown command '" + options.command + "'");
  // The options that go with this command, picked once by a lambda called on the spot so that the
  // set can be const. An option known to another command is refused just like a misspelt one:
  // `info --raw` ends in the message that '--raw' does not go with info.
  const std::set<std::string> allowed = [&]() -> std::set<std::string> {
    if (options.command == "info" || options.command == "params") return {"--plugin", "--json"};
    if (options.command == "session") return {"--json", "--midi"};
    if (options.command == "process") {
      return {"--plugin", "--state", "--set",    "--filter", "--sidechain",  "--midi",
              "--block",  "--rate",  "--format", "--raw",    "--save-state", "--tail"};
    }
    if (options.command == "save-state") return {"--plugin", "--state", "--set", "--filter", "--rate", "--out"};
    if (options.command == "analyse") return {"--plugin", "--state", "--set", "--filter", "--width", "--frames", "--json"};
    return {"--plugin", "--out", "--format"};
  }();
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      PrintUsage();
      std::exit(0);
    }
    // An argument is an option only if it starts with two hyphens; anything else counts as a file
    // name, even "-x" or a lone "-", and is left to the file name check at the end. A bare "--" is
    // long enough to be taken for an option and is refused as one that does not go with the
    // command.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      options.positional.push_back(arg);
      continue;
    }
    if (!allowed.count(arg)) UsageError("'" + arg + "' does not go with " + options.command);
    // These two are the options without a value, and have to be dealt with before the next
    // argument is consumed. Any new switch belongs in this test, or it would swallow whatever
    // follows it.
    if (arg == "--json" || arg == "--raw") {
      (arg == "--json" ? options.json : options.raw) = true;
      continue;
    }
    if (i + 1 >= argc) UsageError(arg + " needs a value");
    // The next argument is the value whatever it looks like, and the increment keeps the loop from
    // reading it again. So `--tail --raw` does not switch raw on: "--raw" becomes the text of the
    // tail and fails as a number.
    const std::string value = argv[++i];
    RequireFileNameOf(arg, value);
    if (IsInstanceOption(arg)) TakeInstanceOption(arg, value, &options.instance);
    // Plain assignments, so an option given twice keeps its last value. The tests need no else, as
    // `arg` can equal one of the names at most.
    if (arg == "--sidechain") options.sidechain = value;
    if (arg == "--midi") options.midi = value;
    if (arg == "--out") options.out = value;
    if (arg == "--save-state") options.saveState = value;
    if (arg == "--format" && !ParseSampleFormat(value, &options.format)) UsageError("--format wants f32, f64, s16 or s24");
    if (arg == "--block") {
      long long block = 0;
      // The upper limit, 1 << 20 or 1048576, lies well within an int, so the cast after the check
      // loses nothing. Zero is refused here: a block of no frames would not move the bounce
      // forward.
      if (!ParseWholeNumber(value, 1, 1 << 20, &block)) UsageError("--block wants a whole number from 1 to 1048576");
      options.block = static_cast<int>(block);
    }
    if (arg == "--width" || arg == "--frames") {
      long long number = 0;
      // The two options share one check and differ in their limit, which also goes into the
      // message: `--width 6000` is told "from 1 to 5120", `--frames 0` is told "from 1 to
      // 1048576".
      const long long most = arg == "--width" ? 5120 : 1 << 20;
      if (!ParseWholeNumber(value, 1, most, &number)) {
        UsageError(arg + " wants a whole number from 1 to " + std::to_string(most));
      }
      (arg == "--width" ? options.width : options.frames) = static_cast<int>(number);
    }
    if (arg == "--tail") {
      constexpr double kMostSeconds = 3600.0;
      // Both ends are allowed: 0 is the default and writes no tail, 3600 is an hour. The value
      // stays in seconds here, because the sample rate that turns it into frames is known only
      // once process has opened its input.
      if (!ParseNumberText(value, &options.tail) || options.tail < 0.0 || options.tail > kMostSeconds) {
        UsageError("--tail wants seconds from 0 to 3600");
      }
    }
    if (arg == "--rate") {
      // The range is written as a negated "inside" test, so a value that compares false with
      // everything, such as NaN, is refused along with those outside. Both limits themselves are
      // accepted.
      if (!ParseNumberText(value, &options.rate) || !(options.rate >= 1000.0 && options.rate <= 1536000.0)) {
        UsageError("--rate wants a sample rate from 1000 to 1536000 Hz");
      }
    }
  }
  // How many file names the command takes without an option: process two, session and analyse one.
  // The final 0 covers info, params, save-state and demo, the last two of which name their file
  // with --out.
  const size_t wanted = options.command == "process"                                  ? 2
                        : options.command == "session" || options.command == "analyse" ? 1
                                                                                        : 0;
  if (options.positional.size() != wanted) {
    UsageError(options.command + (wanted == 2   ? " wants IN and OUT"
                                  : wanted == 1 ? (options.command == "analyse" ? " wants IN" : " wants FILE")
                                                : " takes no file names without an option"));
  }
  // The words for each position, used in messages about a bad name. The loop stops at `wanted`, so
  // "OUT" is reached for process alone; session calls its one name FILE where the others say IN.
  const char* const names[] = {options.command == "session" ? "FILE" : "IN", "OUT"};
  for (size_t i = 0; i < wanted; ++i) RequireFileName(options.positional[i], names[i]);
  // Checked here because save-state has no file name to fall back on. demo may leave --out empty,
  // as CommandDemo then writes demo-output.wav.
  if (options.command == "save-state" && options.out.empty()) UsageError("save-state needs --out FILE");
  return options;
}

// Two capital hex digits per byte, in the order of memory: the bytes 0x0A and 0xFF give "0AFF".
// The buffer of three holds the two digits and the terminating null. A size of 0 gives an empty
// text.
std::string Hex(const uint8_t* bytes, int size) {
  std::string text;
  char pair[3];
  for (int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

// The words are part of the output of params, in its JSON as well as its text, so changing one
// changes what scripts read. A kind that is none of the four comes out as "none" instead of
// stopping the listing.
const char* KindName(int kind) {
  switch (kind) {
    case VMD_PARAM_BOOL: return "bool";
    case VMD_PARAM_INT: return "int";
    case VMD_PARAM_ENUM: return "enum";
    case VMD_PARAM_DOUBLE: return "double";
  }
  return "none";
}

// Asks the plug-in for each bus in turn and gathers the answers. A bus it gives no information on
// is left out, so a position in the result equals the plug-in's bus index only while no earlier
// bus was refused.
std::vector<VmdBusInfo> Buses(const PluginHost& host, int direction) {
  std::vector<VmdBusInfo> buses;
  VmdPlugin* plugin = host.Plugin();
  for (int i = 0; i < host.Ops().getBusCount(plugin, direction); ++i) {
    VmdBusInfo bus;
    if (host.Ops().getBusInfo(plugin, direction, i, &bus)) buses.push_back(bus);
  }
  return buses;
}

// ---- info -------------------------------------------------------------------------------------------

// The bus directions info reports, in its order, with their JSON keys.
struct BusDirection {
  int direction;
  const char* title;
};
// The order of this table is the order of the output in both forms. The titles serve as JSON keys
// only; PrintBuses makes its own headings from the direction, so a new entry needs wording there
// too.
constexpr BusDirection kBusDirections[] = {
    {VMD_BUS_INPUT, "inputs"}, {VMD_BUS_OUTPUT, "outputs"}, {VMD_BUS_EVENT_INPUT, "eventInputs"}};

// Writes one array per direction into the object the caller has open. A direction without buses
// still gets its key with an empty array, unlike in the text form, so a reader of the JSON can
// count on all three keys.
void WriteBusesJson(JsonWriter& json, const PluginHost& host) {
  for (const BusDirection& d : kBusDirections) {
    json.Key(d.title).BeginArray();
    for (const VmdBusInfo& bus : Buses(host, d.direction)) {
      json.BeginObject();
      json.Key("name").String(FieldText(bus.name, sizeof bus.name));
      json.Key("channels").Number(bus.channels);
      json.Key("kind").String(bus.kind == VMD_BUS_AUX ? "aux" : "main");
      json.EndObject();
    }
    json.EndArray();
  }
}

// The VST3 factory and its one class, as the file's factory describes them.
void WriteFactoryJson(JsonWriter& json, const PluginHost& host) {
  // To be called only when the host says HasFactory(), as PrintInfoJson does. The objects
  // "factory" and "class" are written side by side, both as members of the object already open.
  const VmdFactoryInfo& factory = host.FactoryInfo();
  json.Key("factory").BeginObject();
  json.Key("vendor").String(FieldText(factory.vendor, sizeof factory.vendor));
  json.Key("url").String(FieldText(factory.url, sizeof factory.url));
  json.Key("email").String(FieldText(factory.email, sizeof factory.email));
  json.Key("flags").Number(factory.flags);
  json.EndObject();
  const VmdClassInfo2& cls = host.ClassInfo();
  json.Key("class").BeginObject();
  // The class identifier is raw bytes, not text, and may hold zeros, so its length is given
  // outright: 16 bytes become 32 hex digits.
  json.Key("cid").String(Hex(cls.cid, 16));
  json.Key("cardinality").Number(cls.cardinality);
  json.Key("category").String(FieldText(cls.category, sizeof cls.category));
  json.Key("name").String(FieldText(cls.name, sizeof cls.name));
  json.Key("classFlags").Number(cls.classFlags);
  json.Key("subCategories").String(FieldText(cls.subCategories, sizeof cls.subCategories));
  json.Key("vendor").String(FieldText(cls.vendor, sizeof cls.vendor));
  json.Key("version").String(FieldText(cls.version, sizeof cls.version));
  json.Key("sdkVersion").String(FieldText(cls.sdkVersion, sizeof cls.sdkVersion));
  json.EndObject();
}

// Builds the whole document in memory and prints it in one go, with a newline after it. The keys
// "factory", "class" and "aaxDescription" appear only when the plug-in file offers them, so a
// reader has to treat them as optional.
void PrintInfoJson(const PluginHost& host, const VmdPluginInfo& info) {
  JsonWriter json;
  json.BeginObject();
  json.Key("file").String(host.Path());
  json.Key("interface").String(InterfaceName(info.api));
  json.Key("apiShortName").String(FieldText(info.apiShortName, sizeof info.apiShortName));
  json.Key("name").String(FieldText(info.effectName, sizeof info.effectName));
  json.Key("product").String(FieldText(info.productName, sizeof info.productName));
  json.Key("vendor").String(FieldText(info.vendor, sizeof info.vendor));
  json.Key("version").String(VersionText(info.version));
  json.Key("versionNumber").Number(info.version);
  json.Key("uniqueId").String(FourCC(info.uniqueId));
  json.Key("makerCode").String(FourCC(info.makerCode));
  json.Key("channelConfigurations").String(FieldText(info.channelConfigs, sizeof info.channelConfigs));
  json.Key("maxInputs").Number(info.maxInputs);
  json.Key("maxOutputs").Number(info.maxOutputs);
  json.Key("busesArePerChannel").Bool(info.busesArePerChannel != 0);
  WriteBusesJson(json, host);
  json.Key("parameters").Number(info.numParams);
  json.Key("presets").Number(info.numPresets);
  json.Key("latency").Number(info.latency);
  json.Key("receivesMidi").Bool(info.receivesMidi != 0);
  // The key is written first and its value in the branches, because a key must be followed by
  // exactly one value. An id of zero means there is none: it becomes null here, and its line is
  // dropped in the text form.
  json.Key("chunkId");
  if (info.chunkId) {
    json.String(FourCC(info.chunkId));
  } else {
    json.Null();
  }
  if (host.HasFactory()) WriteFactoryJson(json, host);
  // The writer is handed over just after the key, so WriteAaxRegistration has to write one
  // complete value for it.
  if (host.HasAaxRegistration()) WriteAaxRegistration(json.Key("aaxDescription"), host.Aax());
  json.EndObject();
  std::printf("%s\n", json.Text().c_str());
}

// Each direction's buses; a VST2 file's are its channels, and event inputs only when there are any.
void PrintBuses(const PluginHost& host, const VmdPluginInfo& info) {
  // With one bus per channel the list is headed "Input channels". Event inputs keep the word
  // "buses" in either case, as they carry no audio channels.
  const char* busWord = info.busesArePerChannel ? "channels" : "buses";
  for (const BusDirection& d : kBusDirections) {
    const std::vector<VmdBusInfo> buses = Buses(host, d.direction);
    if (d.direction == VMD_BUS_EVENT_INPUT && buses.empty()) continue;
    // The choice of the first word falls through to "Event input", so a direction that is neither
    // input nor output would get that heading.
    std::printf("%s %s:\n", d.direction == VMD_BUS_INPUT ? "Input" : d.direction == VMD_BUS_OUTPUT ? "Output" : "Event input",
                d.direction == VMD_BUS_EVENT_INPUT ? "buses" : busWord);
    for (size_t i = 0; i < buses.size(); ++i) {
      if (d.direction == VMD_BUS_EVENT_INPUT) {
        std::printf("  %zu  %s\n", i, buses[i].name);
      } else if (info.busesArePerChannel) {
        std::printf("  %zu  %s\n", i, buses[i].name);
      } else {
        // The kind and width of a bus are told only here. For event inputs a channel count says
        // nothing about audio, and where each bus is a single channel it would repeat the same
        // thing on every row.
        std::printf("  %zu  %s (%s, %d channel%s)\n", i, buses[i].name, buses[i].kind == VMD_BUS_AUX ? "auxiliary" : "main",
                    buses[i].channels, buses[i].channels == 1 ? "" : "s");
      }
    }
  }
}

// The reading form of PrintInfoJson, and a shorter one: the product name, the greatest channel
// counts, the MIDI flag and the factory's address fields and flags are in the JSON alone. Anything
// added to one form has to be added to the other by hand.
void PrintInfoText(const PluginHost& host, const VmdPluginInfo& info) {
  std::printf("Plug-in file:       %s\n", host.Path().c_str());
  std::printf("Interface:          %s (%s)\n", InterfaceName(info.api), info.apiShortName);
  std::printf("Name:               %s\n", info.effectName);
  std::printf("Vendor:             %s\n", info.vendor);
  std::printf("Version:            %s\n", VersionText(info.version).c_str());
  std::printf("Unique id:          %s\n", FourCC(info.uniqueId).c_str());
  std::printf("Maker code:         %s\n", FourCC(info.makerCode).c_str());
  if (host.HasFactory()) {
    const VmdClassInfo2& cls = host.ClassInfo();
    std::printf("Class id:           %s\n", Hex(cls.cid, 16).c_str());
    std::printf("Class:              %s, %s, sub-categories %s, version %s, SDK %s\n", FieldText(cls.name, sizeof cls.name).c_str(),
                FieldText(cls.category, sizeof cls.category).c_str(), FieldText(cls.subCategories, sizeof cls.subCategories).c_str(),
                FieldText(cls.version, sizeof cls.version).c_str(), FieldText(cls.sdkVersion, sizeof cls.sdkVersion).c_str());
    std::printf("Factory vendor:     %s\n", FieldText(host.FactoryInfo().vendor, sizeof host.FactoryInfo().vendor).c_str());
  }
  std::printf("Channel configs:    %s\n", info.channelConfigs);
  PrintBuses(host, info);
  std::printf("Parameters:         %d reported to the host\n", info.numParams);
  std::printf("Presets:            %d\n", info.numPresets);
  if (info.chunkId) std::printf("State chunk id:     %s\n", FourCC(info.chunkId).c_str());
  std::printf("Latency:            %s\n", Counted(info.latency, "sample").c_str());
  if (host.HasAaxRegistration()) PrintAaxRegistration(host.Aax());
}

// The instance is opened but not prepared, so buses and latency are those of a plug-in just
// loaded. That loses nothing the user asked for, since info takes no set-up options besides
// --plugin.
int CommandInfo(const Options& options) {
  std::string error;
  auto host = OpenInstance(options.instance, DefaultPluginPath(), &error);
  if (!host) return Fail(error);
  const VmdPluginInfo info = host->Info();
  if (options.json) {
    PrintInfoJson(*host, info);
  } else {
    PrintInfoText(*host, info);
  }
  return 0;
}

// ---- params -----------------------------------------------------------------------------------------

int CommandParams(const Options& options) {
  std::string error;
  auto host = OpenInstance(options.instance, DefaultPluginPath(), &error);
  if (!host) return Fail(error);
  VmdPlugin* plugin = host->Plugin();
  const VmdPluginOps& ops = host->Ops();
  // The loop goes by the host's own parameter index, from 0 to this count. The JSON array is
  // opened before it and closed after it, so a plug-in without parameters still gives a valid,
  // empty array.
  const int count = ops.getParamCount(plugin);
  JsonWriter json;
  if (options.json) json.BeginArray();
  for (int i = 0; i < count; ++i) {
    VmdParamInfo p;
    // A parameter the plug-in gives no information on is passed over. The others keep their
    // numbers, since `i` is printed and not a running count: if 3 is refused, 4 follows 2.
    if (!ops.getParamInfo(plugin, i, &p)) continue;
    const std::vector<std::pair<double, std::string>> texts = host->ParamTexts(i);
    std::vector<std::string> flags;
    // The bits are turned into words once, ahead of the split between the two forms, so both name
    // them alike. A parameter can carry several; bits not tested here are not shown.
    if (p.flags & VMD_PARAM_FLAG_PROGRAM_CHANGE) flags.push_back("program change");
    if (p.flags & VMD_PARAM_FLAG_BYPASS) flags.push_back("bypass");
    if (p.flags & VMD_PARAM_FLAG_MIDI_CONTROLLER) flags.push_back("MIDI controller");
    if (options.json) {
      json.BeginObject();
      json.Key("index").Number(i);
      json.Key("name").String(p.name);
      json.Key("kind").String(KindName(p.kind));
      json.Key("min").Number(p.minValue);
      json.Key("max").Number(p.maxValue);
      json.Key("default").Number(p.defaultValue);
      json.Key("step").Number(p.step);
      json.Key("shape").Number(p.shape);
      json.Key("precision").Number(p.precision);
      json.Key("unit").String(p.unit);
      json.Key("group").String(p.group);
      json.Key("automatable").Bool(p.automatable != 0);
      json.Key("reportedToHost").Bool(p.reportedToHost != 0);
      json.Key("flags").BeginArray();
      for (const std::string& flag : flags) json.String(flag);
      json.EndArray();
      json.Key("texts").BeginArray();
      for (const auto& [value, label] : texts) {
        json.BeginObject();
        json.Key("value").Number(value);
        json.Key("text").String(label);
        json.EndObject();
      }
      json.EndArray();
      json.EndObject();
      continue;
    }
    std::string line;
    char head[512];
    // The fixed columns are formatted into a buffer that snprintf cannot overrun; it would cut the
    // text instead. Parts that may be missing or repeated, such as unit, group and display texts,
    // are added to the string afterwards, so the number of texts is not bound by the buffer.
    std::snprintf(head, sizeof head, "%4d  %-31s %-6s min %g  max %g  default %g  step %g  shape %g", i, p.name,
                  KindName(p.kind), p.minValue, p.maxValue, p.defaultValue, p.step, p.shape);
    line = head;
    if (p.unit[0]) line += std::string("  unit \"") + p.unit + "\"";
    if (p.group[0]) line += std::string("  group \"") + p.group + "\"";
    line += p.automatable ? "  automatable" : "  not automatable";
    line += p.reportedToHost ? ", reported" : ", not reported";
    for (const std::string& flag : flags) line += ", " + flag;
    if (!texts.empty()) {
      line += "  texts";
      for (const auto& [value, label] : texts) {
        char entry[300];
        std::snprintf(entry, sizeof entry, " %g=\"%s\"", value, label.c_str());
        line += entry;
      }
    }
    std::printf("%s\n", line.c_str());
  }
  if (options.json) {
    json.EndArray();
    std::printf("%s\n", json.Text().c_str());
  }
  return 0;
}

// ---- process, save-state, demo --------------------------------------------------------------------

void PrintBounce(const BounceReport& report, double rate) {
  // Frames to milliseconds, computed in floating point so that the fraction survives: 512 frames
  // at 48000 Hz are 10.7 ms, where whole numbers would give 10.
  const auto ms = [rate](int64_t frames) { return 1000.0 * static_cast<double>(frames) / rate; };
  const auto samples = [](int64_t count) { return Counted(count, "sample"); };
  if (report.compensated) {
    std::printf("Pre-roll: %s (%.1f ms) of silence before the input\n", samples(report.preRoll).c_str(),
                ms(report.preRoll));
  } else {
    std::printf("Raw: no pre-roll, no latency compensation\n");
  }
  const int64_t offset = report.Offset();
  // `latency` is what the plug-in reports and `delay` what it really does to the audio. If the two
  // agree, one short sentence tells the whole story.
  if (report.delay == report.latency) {
    std::printf("Latency: %s, %s\n", samples(report.latency).c_str(),
                report.compensated ? "compensated (the output lines up with the input)" : "not compensated");
  } else {
    // The plug-in delays the audio by more (or less) than it reports: no host can line that up by itself. One line
    // tells the part compensated from the part that is not, so that neither reads as the whole.
    const int unreported = report.delay - report.latency;
    // Put together in two halves. With 100 samples reported and a delay of 4196 at 48000 Hz, this
    // half names the 100 and the 4096 left over, and `rest` adds "(85.3 ms) more, not
    // compensated". With nothing reported the word "more" is left out, as there is nothing to
    // compare with.
    std::string line = "Latency: ";
    if (report.latency == 0) {
      line += "none reported; the plug-in delays the audio by " + samples(unreported);
    } else {
      line += samples(report.latency) + " reported, " + (report.compensated ? "" : "not ") +
              "compensated; the plug-in delays the audio by " + samples(std::abs(unreported));
    }
    char rest[160];
    // The sizes are printed without sign and the direction in words: "more" or "less" for the
    // delay against the report, "after" or "before" for the output against the input.
    std::snprintf(rest, sizeof rest, " (%.1f ms)%s, not compensated: the output comes out %s (%.1f ms) %s the input",
                  ms(std::abs(unreported)), report.latency == 0 ? "" : unreported > 0 ? " more" : " less",
                  samples(std::llabs(offset)).c_str(), ms(std::llabs(offset)), offset >= 0 ? "after" : "before");
    std::printf("%s%s\n", line.c_str(), rest);
  }
  if (report.tail > 0) {
    std::printf("Tail: %s (%.1f ms) of silence after the input, written\n", samples(report.tail).c_str(),
                ms(report.tail));
  }
  // The input's end comes out `offset` late, and a kernel that delays the audio by `delay` (a symmetric one, as
  // the linear-phase modes use) rings as long again after it.
  const int64_t ringOutEnd = offset + report.delay;
  // Rounded up to a whole millisecond, so that the tail suggested is not a little too short. An
  // end at 8192 frames at 48000 Hz is 170.67 ms and gives 0.171 s, which process turns back into
  // 8208 frames; rounding down to 0.170 would give 8160 and lose the last 32.
  const double seconds = std::ceil(static_cast<double>(ringOutEnd) / rate * 1000.0) / 1000.0;
  // The graver case comes first: part of the input itself is missing from the output. With an
  // offset of 4096 and a tail of 1000 frames, the last 3096 are cut off. The second case is
  // reached once the input fits and only its ring-out does not. An output that lines up with its
  // input, offset 0, gets neither hint.
  if (offset > report.tail) {
    const int64_t past = offset - report.tail;
    std::printf("The last %s (%.1f ms) of the processed input %s past the output's end; --tail %g keeps %s\n",
                samples(past).c_str(), ms(past), past == 1 ? "lies" : "lie", seconds,
                past == 1 ? "it and its ring-out" : "them and their ring-out");
  } else if (offset > 0 && ringOutEnd > report.tail) {
    std::printf("The ring-out of the input's end lies past the output's end; --tail %g keeps it\n", seconds);
  }
  if (report.protection.Acted()) {
    std::printf("Gain protection: %s (\"Gain protection on/off\" turns it off)\n",
                report.protection.Text(rate).c_str());
  }
}

// Bounces a file in an order that puts the cheap refusals first: the outputs are checked, then the
// inputs opened and compared, then the plug-in is loaded and set up, then audio is processed. The
// files take their final places in the one Commit near the end, so an earlier failure leaves both
// targets as they were.
int CommandProcess(const Options& options) {
  std::string error;
  const std::string& inPath = options.positional[0];
  const std::string& outPath = options.positional[1];
  auto inputs = InstanceInputs(options.instance, DefaultPluginPath());
  // Every file this run reads is listed, the instance's own ones included, because CommandOutputs
  // refuses an output that is also an input. A new option that names a file to read has to be
  // added here.
  inputs.insert(inputs.end(), {{"the input", inPath}, {"the side chain", options.sidechain}, {"the MIDI file", options.midi}});
  CommandOutputs outputs;
  // Both pointers belong to `outputs` and are valid as long as it lives. The writer made from
  // `outFile` is declared later and so destroyed earlier. `stateFile` is null when --save-state
  // was not given, which is what the tests further down ask.
  FileReplacement* outFile = outputs.Add("the output", outPath);
  FileReplacement* stateFile = outputs.AddIfNamed("the state afterwards", options.saveState);
  if (!outputs.Open(inputs, &error)) return Fail(error);
  auto reader = AudioReader::Open(inPath, &error);
  if (!reader) return Fail(error);
  RequireMonoOrStereo(inPath, reader->Channels());
  const double rate = reader->SampleRate();
  // The option cannot change the rate, it can only confirm the file's. `--rate 48000` with a file
  // at 44100 Hz ends here, while leaving it out takes 44100.
  if (options.rate > 0 && options.rate != rate) {
    char rates[96];
    std::snprintf(rates, sizeof rates, "--rate %g differs from the %g Hz of ", options.rate, rate);
    UsageError(rates + inPath + "; the host does not resample");
  }
  std::unique_ptr<AudioReader> sideReader;
  if (!options.sidechain.empty()) {
    sideReader = AudioReader::Open(options.sidechain, &error);
    if (!sideReader) return Fail(error);
    // Main input and side chain are read in step, frame by frame, so different rates would make
    // them drift apart. Like --rate, this is refused as wrong use and not as a failed read.
    if (sideReader->SampleRate() != reader->SampleRate()) UsageError("the side chain's sample rate differs from the input's");
  }
  std::vector<TimedMidi> messages;
  if (!options.midi.empty()) {
    // A status other than 0 is passed on as it is, so that a file that cannot be read and one with
    // a wrong line in it can end the program with different exit codes.
    if (const int status = ReadMidiFile(options.midi, &messages, &error)) return FailWith(status, error);
  }
  auto host = OpenInstance(options.instance, DefaultPluginPath(), &error);
  if (!host) return Fail(error);
  const VmdPluginInfo info = host->Info();
  // The inputs beyond those that pair with an output are the side chain: 4 in and 2 out leave 2, 2
  // in and 2 out leave none. The max keeps a file with more outputs than inputs from giving a
  // negative count.
  const int sideCapacity = std::max(0, info.maxInputs - info.maxOutputs);
  if (sideReader && sideCapacity == 0) UsageError("this plug-in file has no side chain");
  ProcessLayout layout;
  layout.rate = rate;
  layout.block = options.block;
  layout.mainChannels = reader->Channels();
  // The side chain is set up at its full width whatever the file holds; a mono file is fitted to
  // it during the bounce. Without a file it is 0, even if the plug-in could take one.
  layout.sideChainChannels = sideReader ? sideCapacity : 0;
  if (const int status = PrepareInstance(*host, options.instance, &layout, &error)) return FailWith(status, error);

  BounceOptions bounce;
  bounce.block = options.block;
  bounce.raw = options.raw;
  // Seconds become whole frames at the input's rate, to the nearest: 0.5 s at 44100 Hz are 22050
  // frames. The writer's length below is built from the same number.
  bounce.tail = std::llround(options.tail * rate);
  // Progress is asked for only when stderr is a terminal, so a log file does not fill up with it.
  bounce.progress = isatty(STDERR_FILENO) != 0;
  // Only the address is kept, so `messages` has to stay alive and unchanged until Bounce returns.
  // Without --midi the list is simply empty.
  bounce.midi = &messages;
  // The output is as long as the input and the tail: one too long for a WAV file is refused before the bounce.
  auto writer = AudioWriter::Open(*outFile, reader->SampleRate(), reader->Channels(), options.format,
                                  reader->Frames() + bounce.tail, &error);
  if (!writer) return Fail(error);
  // From here on `reader` is empty. Whatever is still needed from it, such as rate, channels and
  // length for the writer, has to be read before this move.
  FileSource main(std::move(reader));
  std::unique_ptr<FileSource> side;
  if (sideReader) side = std::make_unique<FileSource>(std::move(sideReader));
  FileSink sink(*writer);
  BounceReport report;
  // A bounce fails when an input ends before its length or its output cannot be written (the writer knows why);
  // the targets are left as they were.
  const bool bounced = Bounce(*host, rate, bounce, main, side.get(), layout.sideChainChannels, sink, &report, &error);
  // Finish stands first on purpose. With the two conditions swapped, a failed bounce would skip
  // it, and the writer could no longer tell why writing stopped.
  if (!writer->Finish(&error) || !bounced) return Fail(error);
  int64_t stateSize = 0;
  // Taken after the bounce, so the state includes what MIDI or automation changed during it. It
  // comes before Commit, so a state that cannot be saved also keeps the audio file from being put
  // in place.
  if (stateFile && !host->SaveStateFile(*stateFile, &stateSize, &error)) return Fail(error);
  if (!outputs.Commit(&error)) return Fail(error);
  std::printf("Processed %s, %d channel(s) at %g Hz, offline in blocks of %d, through %s (%s).\n",
              Counted(report.frames, "frame").c_str(), layout.mainChannels, rate, options.block, host->Path().c_str(),
              InterfaceName(info.api));
  PrintBounce(report, rate);
  // Goes by the option and not by the list, so a MIDI file without any message is still reported,
  // with a count of 0.
  if (!options.midi.empty()) {
    const bool all = report.midiDelivered >= static_cast<int64_t>(messages.size());
    std::printf("MIDI: %zu message(s) from %s, %lld delivered%s\n", messages.size(), options.midi.c_str(),
                static_cast<long long>(report.midiDelivered), all ? "" : " (the others lie after the input's end)");
  }
  std::printf("Wrote %s (%s)\n", outPath.c_str(), SampleFormatText(options.format));
  if (stateFile) {
    std::printf("Wrote the state after the run to %s (%s)\n", options.saveState.c_str(),
                Counted(stateSize, "byte").c_str());
  }
  return 0;
}

// Sets up an instance without processing audio and writes its state. As in process, the output is
// checked before the plug-in is loaded and put in place last.
int CommandSaveState(const Options& options) {
  std::string error;
  CommandOutputs outputs;
  FileReplacement* file = outputs.Add("the state", options.out);
  if (!outputs.Open(InstanceInputs(options.instance, DefaultPluginPath()), &error)) return Fail(error);
  auto host = OpenInstance(options.instance, DefaultPluginPath(), &error);
  if (!host) return Fail(error);
  // The rate has to be set by hand and before PrepareInstance: no layout is passed there that
  // could carry it, and the set-up options are meant to be applied at the final rate.
  if (options.rate > 0) host->Ops().setSampleRate(host->Plugin(), options.rate);
  // A copy, because `options` is const and the set-up has to be told that the state will be saved.
  InstanceOptions instance = options.instance;
  instance.savesState = true;
  if (const int status = PrepareInstance(*host, instance, nullptr, &error)) return FailWith(status, error);
  int64_t size = 0;
  // The || keeps the order: Commit runs only after the state has been written completely, and the
  // first of the two to fail supplies `error`.
  if (!host->SaveStateFile(*file, &size, &error) || !outputs.Commit(&error)) return Fail(error);
  std::printf("Wrote %s of %s state to %s\n", Counted(size, "byte").c_str(), InterfaceName(host->Info().api),
              options.out.c_str());
  return 0;
}

// Linear amplitudes with 1.0 as full scale; DbfsNumber turns them into decibels when they are
// printed.
struct Level {
  double peak = 0.0;
  double rms = 0.0;
};

// One pass collects the greatest magnitude and the sum of squares. A sine of amplitude 0.25 gives
// a peak of 0.25 and an RMS of about 0.177, printed as -12.0 and -15.1 dBFS. An empty channel
// gives 0 for both instead of dividing by zero.
Level Measure(const std::vector<double>& samples) {
  Level level;
  double sum = 0.0;
  for (double s : samples) {
    level.peak = std::max(level.peak, std::fabs(s));
    sum += s * s;
  }
  level.rms = samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
  return level;
}

// Returns text and not a number, so that silence can be shown as "-inf" without taking the
// logarithm of 0. An amplitude of 1.0 gives "0.0", 0.5 gives "-6.0".
std::string DbfsNumber(double amplitude) {
  if (amplitude <= 0.0) return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 20.0 * std::log10(amplitude));
  return text;
}

// The level of `out` against `in` where the demo's sweep passes `frequency`: RMS over 1/12 decade around it.
double SweepChangeDb(const std::vector<double>& in, const std::vector<double>& out, int rate, double seconds,
                     double frequency) {
  // Half of the 1/12 decade to either side, as a factor of about 1.1007. Around 1000 Hz the window
  // runs from about 908.5 to 1100.7 Hz, and DemoSweepTime turns both ends into positions in the
  // signal.
  const double spread = std::pow(10.0, 1.0 / 24.0);
  const size_t first = static_cast<size_t>(DemoSweepTime(frequency / spread, seconds) * rate);
  // The end is held within `in`. `out` is read at the same positions without a check of its own,
  // so it has to be at least as long and to line up with `in`; a shift would measure another part
  // of the sweep.
  const size_t last = std::min(in.size(), static_cast<size_t>(DemoSweepTime(frequency * spread, seconds) * rate));
  double inSum = 0.0, outSum = 0.0;
  for (size_t i = first; i < last; ++i) {
    inSum += in[i] * in[i];
    outSum += out[i] * out[i];
  }
  // Both sums cover the same number of samples, so their ratio equals that of the mean squares and
  // no division by the count is needed. It is a ratio of powers, hence 10 and not 20: a quarter of
  // the power is -6.0 dB. Silence on either side, or an empty window, gives minus infinity.
  return inSum > 0.0 && outSum > 0.0 ? 10.0 * std::log10(outSum / inSum) : -INFINITY;
}

// A bounce from memory to memory, which leaves both signals at hand for the level table. Nothing
// is printed before the output file is in place, so a failure does not leave half a report behind.
int CommandDemo(const Options& options) {
  const std::string path = options.out.empty() ? "demo-output.wav" : options.out;
  std::string error;
  CommandOutputs outputs;
  FileReplacement* file = outputs.Add("the output", path);
  if (!outputs.Open(InstanceInputs(options.instance, DefaultPluginPath()), &error)) return Fail(error);
  constexpr int kRate = 48000;
  constexpr double kSeconds = 3.0;
  constexpr double kAmplitude = 0.25;  // -12 dBFS
  const AudioData in = MakeDemoSignal(kRate, kSeconds, kAmplitude);
  InstanceOptions instance = options.instance;
  // The filters are the demo's own. Nothing of the user's is lost by the assignment, because Parse
  // does not accept --filter for demo.
  instance.filters = DemoFilterDescriptions();
  auto host = OpenInstance(instance, DefaultPluginPath(), &error);
  if (!host) return Fail(error);
  ProcessLayout layout;
  layout.rate = kRate;
  layout.mainChannels = static_cast<int>(in.channels.size());
  if (const int status = PrepareInstance(*host, instance, &layout, &error)) return FailWith(status, error);
  AudioData out;
  out.sampleRate = kRate;
  // The sink writes into `out`, so the channels have to exist before the bounce; their samples
  // come from it. Both signals are declared ahead of the source and sink that refer to them and so
  // outlive them.
  out.channels.resize(in.channels.size());
  MemorySource source(in);
  MemorySink sink(out);
  BounceReport report;
  // The demo has no side chain, hence the null source and the width of 0. Pre-roll, tail and block
  // size are the defaults of BounceOptions.
  if (!Bounce(*host, kRate, BounceOptions{}, source, nullptr, 0, sink, &report, &error)) return Fail(error);
  if (!WriteAudioFile(*file, out, options.format, &error) || !outputs.Commit(&error)) return Fail(error);

  const VmdPluginInfo info = host->Info();
  std::printf("%s %s (%s) from %s\n", info.effectName, VersionText(info.version).c_str(), InterfaceName(info.api),
              host->Path().c_str());
  std::printf("Test signal: %.0f s stereo at %d Hz; left a 440 Hz sine, right a sweep from 20 Hz to 20 kHz, both at -12 dBFS\n",
              kSeconds, kRate);
  std::printf("Filters, placed as --filter places them:\n");
  for (size_t i = 0; i < instance.filters.size(); ++i) {
    VmdFilterSettings settings{};
    std::vector<std::string> given;
    // The descriptions are parsed again just to show them with the values the plug-in works with;
    // the filters themselves were set by PrepareInstance. One that does not parse drops out of the
    // list without ending the command. `settings` starts zeroed for each, so nothing carries over
    // from the filter before.
    if (ParseFilterDescription(*host, instance.filters[i], &settings, &given, &error)) {
      std::printf("  %zu  %s\n", i + 1, DescribeFilter(*host, settings).c_str());
    }
  }
  std::printf("Levels:\n");
  const char* names[2] = {"left ", "right"};
  // Relies on the test signal being stereo, with the sine in channel 0 and the sweep in channel 1.
  // The table of names and the index 1 below depend on the same layout.
  for (int ch = 0; ch < 2; ++ch) {
    const Level before = Measure(in.channels[ch]);
    const Level after = Measure(out.channels[ch]);
    std::printf("  %s  in: peak %s dBFS, RMS %s dBFS   out: peak %s dBFS, RMS %s dBFS\n", names[ch],
                DbfsNumber(before.peak).c_str(), DbfsNumber(before.rms).c_str(), DbfsNumber(after.peak).c_str(), DbfsNumber(after.rms).c_str());
  }
  std::printf("Level change along the sweep (RMS out against in, 1/12 decade around each frequency):\n");
  // Each of these keeps its whole window inside the sweep's 20 Hz to 20 kHz: the lowest starts
  // near 36 Hz and the highest ends near 17.6 kHz. A frequency close to either end would ask for a
  // time outside the signal.
  for (double frequency : {40.0, 80.0, 250.0, 1000.0, 4000.0, 8000.0, 16000.0}) {
    const double change = SweepChangeDb(in.channels[1], out.channels[1], kRate, kSeconds, frequency);
    std::printf("  %7g Hz  %+6.1f dB\n", frequency, change);
  }
  PrintBounce(report, kRate);
  std::printf("Wrote %s (%s)\n", path.c_str(), SampleFormatText(options.format));
  return 0;
}

// Copies the parsed options into the request and leaves everything else, the exit status included,
// to RunAnalyse.
int CommandAnalyse(const Options& options) {
  AnalyseRequest request;
  request.instance = options.instance;
  request.defaultPlugin = DefaultPluginPath();
  request.input = options.positional[0];
  request.width = options.width;
  request.frames = options.frames;
  request.block = options.block;
  request.json = options.json;
  return RunAnalyse(request);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before anything opens a file. A new file gets the lowest free descriptor, so if
  // the program were started with stdout closed, an output file could become descriptor 1 and the
  // printed report would end up inside it.
  OpenClosedStandardDescriptors();
  // Editor and preset commands read their own options, so they are taken out before Parse, which
  // would call them unknown. The test of argc protects argv[1], a null pointer when no command is
  // given; that case goes on to Parse, which reports it.
  if (argc >= 2 && IsEditorCommand(argv[1])) return RunEditorCommand(argc, argv, DefaultPluginPath());
  if (argc >= 2 && IsPresetCommand(argv[1])) return RunPresetCommand(argc, argv, DefaultPluginPath());
  const Options options = Parse(argc, argv);
  if (options.command == "info") return CommandInfo(options);
  if (options.command == "params") return CommandParams(options);
  if (options.command == "process") return CommandProcess(options);
  if (options.command == "save-state") return CommandSaveState(options);
  if (options.command == "analyse") return CommandAnalyse(options);
  if (options.command == "session") return RunSession(options.positional[0], options.json, options.midi, ProgramDir());
  // What is left is demo, as Parse lets no command through that is neither tested above nor this
  // one.
  return CommandDemo(options);
}
