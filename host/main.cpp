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
#include <vector>

#include "host/Analyse.h"
#include "host/AudioFile.h"
#include "host/DemoFilters.h"
#include "host/DemoSignal.h"
#include "host/EditorCommands.h"
#include "host/HostMessages.h"
#include "host/Json.h"
#include "host/PluginHost.h"
#include "host/PresetCommands.h"
#include "host/Session.h"

namespace {

constexpr const char* kUsage = R"(Usage: varomindel-host COMMAND [OPTIONS]

Stands in for an audio workstation: loads a Varomindel plug-in file, drives one instance of it
and reports what it sees.

Commands:
  info [--plugin FILE] [--json]
      Identity, interface, buses (VST2: channels) with their names, channel configurations,
      the number of parameters the host sees, and the latency.
  params [--plugin FILE] [--json]
      Every parameter the host sees: index, name, kind, minimum, maximum, default, step, shape,
      unit, group, automatable, reported to the host after a preset load, display texts.
  process [--plugin FILE] [--state FILE] [--set NAME_OR_INDEX=VALUE]... [--sidechain FILE]
          [--block N] [--rate HZ] IN OUT
      Runs the audio file IN (mono or stereo) through the plug-in block by block, writes OUT
      as a 64-bit float WAV file and prints the latency the plug-in reports.
  save-state --out FILE [--plugin FILE] [--state FILE] [--set NAME_OR_INDEX=VALUE]... [--rate HZ]
      Writes the plug-in's state as its interface hands it to a host.
  demo [--out FILE] [--plugin FILE]
      Generates three seconds of a test signal, runs it through the plug-in with a LOW CUT, a BAND
      and a HIGH SHELF set, writes the result (default demo-output.wav, 64-bit float WAV) and prints
      the filters and the level change they make.
  analyse [--plugin FILE] [--state FILE] [--set NAME_OR_INDEX=VALUE]... [--width PX] [--frames N]
          [--json] IN
      Runs the audio file IN (mono or stereo) through the plug-in, its output from the first block on,
      with the plug-in's analyser run without a window for a view PX pixels wide (default 1000):
      one frame step per 40 ms of audio, as the editor's 25 frames a second, the last after the
      final sample. Prints that last frame: the FFT size, window, analysis rate, view range and
      number of frames, and per lane shown (for the main lane its input and output) every column
      of the view (PX + 1 of them, one on each pixel edge) as frequency and display level (0 at
      -90 dB, 1 at 0 dB), after the smoothing and before any clamp for drawing. --frames N runs
      only the last N frame steps, 40 ms apart, with the averages starting from zero.
  render-editor --out FILE.png [--plugin FILE] [--size WxH] [--state FILE] [--frames N]
      Opens the plug-in's editor without a window (optionally resized to W x H pixels and with a
      state loaded first), runs N editor frames (default 1) and writes the picture as a PNG file.
  run [--plugin FILE] [IN]
      Shows the editor in a window and plays IN (or the test signal of demo) through the plug-in
      in a loop to the audio device; without one it processes at the same pace, silently. Closing
      the window ends it.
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
  session [--json] FILE
      Runs several instances in one process, in lockstep block by block, each with its own
      plug-in file, state, settings, input and output, as the JSON file FILE describes (below),
      and prints per instance the channel it sends on and the channels it receives, with the
      filters each channel publishes.

Options:
  --plugin FILE      plug-in file to load (default: Varomindel-vst3.so next to this program)
  --json             machine-readable output
  --state FILE       state to load before anything else is set: the plug-in's bare state chunk,
                     the chunk as an interface wraps it, or a preset file (256-byte header, then
                     the chunk)
  --set P=V          sets parameter P (its exact name, or its index) to V, a value in the
                     parameter's own units or one of its display texts; repeatable, applied in order
  --sidechain FILE   side-chain audio at the input's rate, fitted to the plug-in's side chain (a
                     mono file feeds every side-chain channel, a stereo file into one is averaged);
                     shorter files are followed by silence
  --block N          frames per block (default 512)
  --width PX         analyse: width of the analyser's view in pixels, 1 to 5120 (default 1000)
  --frames N         analyse: run only the last N frame steps (default: all)
  --rate HZ          sample rate given to the plug-in (default: the input file's; no resampling)
  --out FILE         file to write
  -h, --help         this text

Exit status: 0 success, 1 failure, 2 wrong usage.

)";

struct Options {
  std::string command;
  std::string plugin;
  bool json = false;
  std::string state;
  std::vector<std::string> sets;
  std::string sidechain;
  int block = 512;
  double rate = 0.0;
  std::string out;
  int width = 1000;
  int frames = 0;
  std::vector<std::string> positional;
};

void PrintUsage() {
  std::fputs(kUsage, stdout);
  std::fputs(kSessionFormatHelp, stdout);
}

// The folder of this program, where the plug-in files lie.
std::string ProgramDir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::current_path() : self.parent_path()).string();
}

std::string DefaultPluginPath() { return (std::filesystem::path(ProgramDir()) / "Varomindel-vst3.so").string(); }

Options Parse(int argc, char** argv) {
  Options options;
  if (argc < 2) UsageError("no command given");
  options.command = argv[1];
  if (options.command == "-h" || options.command == "--help") {
    PrintUsage();
    std::exit(0);
  }
  static const std::set<std::string> kCommands = {"info",    "params",  "process", "save-state",
                                                  "analyse", "session", "demo"};
  if (!kCommands.count(options.command)) UsageError("unknown command '" + options.command + "'");
  const std::set<std::string> allowed = [&]() -> std::set<std::string> {
    if (options.command == "info" || options.command == "params") return {"--plugin", "--json"};
    if (options.command == "session") return {"--json"};
    if (options.command == "process") return {"--plugin", "--state", "--set", "--sidechain", "--block", "--rate"};
    if (options.command == "save-state") return {"--plugin", "--state", "--set", "--rate", "--out"};
    if (options.command == "analyse") return {"--plugin", "--state", "--set", "--width", "--frames", "--json"};
    return {"--plugin", "--out"};
  }();
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      PrintUsage();
      std::exit(0);
    }
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      options.positional.push_back(arg);
      continue;
    }
    if (!allowed.count(arg)) UsageError("'" + arg + "' does not go with " + options.command);
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    if (i + 1 >= argc) UsageError(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--plugin") options.plugin = value;
    if (arg == "--state") options.state = value;
    if (arg == "--set") options.sets.push_back(value);
    if (arg == "--sidechain") options.sidechain = value;
    if (arg == "--out") options.out = value;
    if (arg == "--block") {
      char* end = nullptr;
      const long block = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || block < 1 || block > 1 << 20) UsageError("--block wants a whole number from 1 to 1048576");
      options.block = static_cast<int>(block);
    }
    if (arg == "--width" || arg == "--frames") {
      char* end = nullptr;
      const long number = std::strtol(value.c_str(), &end, 10);
      const long most = arg == "--width" ? 5120 : 1 << 20;
      if (*end != '\0' || number < 1 || number > most) {
        UsageError(arg + " wants a whole number from 1 to " + std::to_string(most));
      }
      (arg == "--width" ? options.width : options.frames) = static_cast<int>(number);
    }
    if (arg == "--rate") {
      char* end = nullptr;
      options.rate = std::strtod(value.c_str(), &end);
      if (*end != '\0' || !(options.rate >= 1000.0 && options.rate <= 1536000.0)) {
        UsageError("--rate wants a sample rate from 1000 to 1536000 Hz");
      }
    }
  }
  const size_t wanted = options.command == "process"                                  ? 2
                        : options.command == "session" || options.command == "analyse" ? 1
                                                                                        : 0;
  if (options.positional.size() != wanted) {
    UsageError(options.command + (wanted == 2   ? " wants IN and OUT"
                                  : wanted == 1 ? (options.command == "analyse" ? " wants IN" : " wants FILE")
                                                : " takes no file names without an option"));
  }
  if (options.command == "save-state" && options.out.empty()) UsageError("save-state needs --out FILE");
  if (options.plugin.empty()) options.plugin = DefaultPluginPath();
  return options;
}

std::unique_ptr<PluginHost> LoadPlugin(const Options& options, std::string* error) {
  return PluginHost::Load(options.plugin, error);
}

// State first, then the --set values in order.
bool ApplySettings(PluginHost& host, const Options& options, std::string* error) {
  if (!options.state.empty() && !host.LoadStateFile(options.state, error)) return false;
  for (const std::string& set : options.sets) {
    const size_t eq = set.find('=');
    if (eq == std::string::npos || eq == 0) {
      *error = "--set wants NAME_OR_INDEX=VALUE, not '" + set + "'";
      return false;
    }
    const std::string name = set.substr(0, eq);
    const int index = host.FindParam(name);
    if (index < 0) {
      *error = "no parameter '" + name + "'";
      return false;
    }
    if (!host.SetParamFromText(index, set.substr(eq + 1), error)) return false;
  }
  return true;
}

std::string VersionText(int version) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d", version >> 16, (version >> 8) & 0xFF, version & 0xFF);
  return text;
}

std::string FourCC(uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", code);
      return hex;
    }
    text += c;
  }
  return text;
}

std::string Hex(const uint8_t* bytes, int size) {
  std::string text;
  char pair[3];
  for (int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

const char* KindName(int kind) {
  switch (kind) {
    case VMD_PARAM_BOOL: return "bool";
    case VMD_PARAM_INT: return "int";
    case VMD_PARAM_ENUM: return "enum";
    case VMD_PARAM_DOUBLE: return "double";
  }
  return "none";
}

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

int CommandInfo(const Options& options) {
  std::string error;
  auto host = LoadPlugin(options, &error);
  if (!host) return Fail(error);
  const VmdPluginInfo info = host->Info();
  const char* busWord = info.busesArePerChannel ? "channels" : "buses";
  const struct {
    int direction;
    const char* title;
  } directions[] = {{VMD_BUS_INPUT, "inputs"}, {VMD_BUS_OUTPUT, "outputs"}, {VMD_BUS_EVENT_INPUT, "eventInputs"}};

  if (options.json) {
    JsonWriter json;
    json.BeginObject();
    json.Key("file").String(host->Path());
    json.Key("interface").String(InterfaceName(info.api));
    json.Key("apiShortName").String(Field(info.apiShortName, sizeof info.apiShortName));
    json.Key("name").String(Field(info.effectName, sizeof info.effectName));
    json.Key("product").String(Field(info.productName, sizeof info.productName));
    json.Key("vendor").String(Field(info.vendor, sizeof info.vendor));
    json.Key("version").String(VersionText(info.version));
    json.Key("versionNumber").Number(info.version);
    json.Key("uniqueId").String(FourCC(info.uniqueId));
    json.Key("makerCode").String(FourCC(info.makerCode));
    json.Key("channelConfigurations").String(Field(info.channelConfigs, sizeof info.channelConfigs));
    json.Key("maxInputs").Number(info.maxInputs);
    json.Key("maxOutputs").Number(info.maxOutputs);
    json.Key("busesArePerChannel").Bool(info.busesArePerChannel != 0);
    for (const auto& d : directions) {
      json.Key(d.title).BeginArray();
      for (const VmdBusInfo& bus : Buses(*host, d.direction)) {
        json.BeginObject();
        json.Key("name").String(Field(bus.name, sizeof bus.name));
        json.Key("channels").Number(bus.channels);
        json.Key("kind").String(bus.kind == VMD_BUS_AUX ? "aux" : "main");
        json.EndObject();
      }
      json.EndArray();
    }
    json.Key("parameters").Number(info.numParams);
    json.Key("presets").Number(info.numPresets);
    json.Key("latency").Number(info.latency);
    json.Key("receivesMidi").Bool(info.receivesMidi != 0);
    json.Key("chunkId");
    if (info.chunkId) {
      json.String(FourCC(info.chunkId));
    } else {
      json.Null();
    }
    if (host->HasFactory()) {
      const VmdFactoryInfo& factory = host->FactoryInfo();
      json.Key("factory").BeginObject();
      json.Key("vendor").String(Field(factory.vendor, sizeof factory.vendor));
      json.Key("url").String(Field(factory.url, sizeof factory.url));
      json.Key("email").String(Field(factory.email, sizeof factory.email));
      json.Key("flags").Number(factory.flags);
      json.EndObject();
      const VmdClassInfo2& cls = host->ClassInfo();
      json.Key("class").BeginObject();
      json.Key("cid").String(Hex(cls.cid, 16));
      json.Key("cardinality").Number(cls.cardinality);
      json.Key("category").String(Field(cls.category, sizeof cls.category));
      json.Key("name").String(Field(cls.name, sizeof cls.name));
      json.Key("classFlags").Number(cls.classFlags);
      json.Key("subCategories").String(Field(cls.subCategories, sizeof cls.subCategories));
      json.Key("vendor").String(Field(cls.vendor, sizeof cls.vendor));
      json.Key("version").String(Field(cls.version, sizeof cls.version));
      json.Key("sdkVersion").String(Field(cls.sdkVersion, sizeof cls.sdkVersion));
      json.EndObject();
    }
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return 0;
  }

  std::printf("Plug-in file:       %s\n", host->Path().c_str());
  std::printf("Interface:          %s (%s)\n", InterfaceName(info.api), info.apiShortName);
  std::printf("Name:               %s\n", info.effectName);
  std::printf("Vendor:             %s\n", info.vendor);
  std::printf("Version:            %s\n", VersionText(info.version).c_str());
  std::printf("Unique id:          %s\n", FourCC(info.uniqueId).c_str());
  std::printf("Maker code:         %s\n", FourCC(info.makerCode).c_str());
  if (host->HasFactory()) {
    const VmdClassInfo2& cls = host->ClassInfo();
    std::printf("Class id:           %s\n", Hex(cls.cid, 16).c_str());
    std::printf("Class:              %s, %s, sub-categories %s, version %s, SDK %s\n", Field(cls.name, sizeof cls.name).c_str(),
                Field(cls.category, sizeof cls.category).c_str(), Field(cls.subCategories, sizeof cls.subCategories).c_str(),
                Field(cls.version, sizeof cls.version).c_str(), Field(cls.sdkVersion, sizeof cls.sdkVersion).c_str());
    std::printf("Factory vendor:     %s\n", Field(host->FactoryInfo().vendor, sizeof host->FactoryInfo().vendor).c_str());
  }
  std::printf("Channel configs:    %s\n", info.channelConfigs);
  for (const auto& d : directions) {
    const std::vector<VmdBusInfo> buses = Buses(*host, d.direction);
    if (d.direction == VMD_BUS_EVENT_INPUT && buses.empty()) continue;
    std::printf("%s %s:\n", d.direction == VMD_BUS_INPUT ? "Input" : d.direction == VMD_BUS_OUTPUT ? "Output" : "Event input",
                d.direction == VMD_BUS_EVENT_INPUT ? "buses" : busWord);
    for (size_t i = 0; i < buses.size(); ++i) {
      if (d.direction == VMD_BUS_EVENT_INPUT) {
        std::printf("  %zu  %s\n", i, buses[i].name);
      } else if (info.busesArePerChannel) {
        std::printf("  %zu  %s\n", i, buses[i].name);
      } else {
        std::printf("  %zu  %s (%s, %d channel%s)\n", i, buses[i].name, buses[i].kind == VMD_BUS_AUX ? "auxiliary" : "main",
                    buses[i].channels, buses[i].channels == 1 ? "" : "s");
      }
    }
  }
  std::printf("Parameters:         %d reported to the host\n", info.numParams);
  std::printf("Presets:            %d\n", info.numPresets);
  if (info.chunkId) std::printf("State chunk id:     %s\n", FourCC(info.chunkId).c_str());
  std::printf("Latency:            %d samples\n", info.latency);
  return 0;
}

// ---- params -----------------------------------------------------------------------------------------

int CommandParams(const Options& options) {
  std::string error;
  auto host = LoadPlugin(options, &error);
  if (!host) return Fail(error);
  VmdPlugin* plugin = host->Plugin();
  const VmdPluginOps& ops = host->Ops();
  const int count = ops.getParamCount(plugin);
  JsonWriter json;
  if (options.json) json.BeginArray();
  for (int i = 0; i < count; ++i) {
    VmdParamInfo p;
    if (!ops.getParamInfo(plugin, i, &p)) continue;
    std::vector<std::pair<double, std::string>> texts;
    char text[256];
    for (int t = 0; t < p.numTexts; ++t) {
      double value = 0;
      if (ops.getParamText(plugin, i, t, &value, text, sizeof text)) texts.emplace_back(value, text);
    }
    std::vector<std::string> flags;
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

// ---- process, demo ----------------------------------------------------------------------------------

// Sets up the plug-in for `in` (and the side chain), runs every block and fills `out` with the main outputs.
bool RunAudio(PluginHost& host, const Options& options, const AudioData& in, const AudioData* side, double rate,
              AudioData* out, std::string* error) {
  VmdPlugin* plugin = host.Plugin();
  const VmdPluginOps& ops = host.Ops();
  const VmdPluginInfo info = host.Info();
  const int mainChannels = static_cast<int>(in.channels.size());
  const int sideCapacity = std::max(0, info.maxInputs - info.maxOutputs);
  const int sideChannels = side ? sideCapacity : 0;
  if (side && sideCapacity == 0) {
    *error = "this plug-in file has no side chain";
    return false;
  }
  ops.setSampleRate(plugin, rate);
  ops.setMaxBlockSize(plugin, options.block);
  if (!ops.setBusArrangement(plugin, mainChannels, sideChannels)) {
    *error = "the plug-in does not take " + std::to_string(mainChannels) + " main channel(s) with " +
             std::to_string(sideChannels) + " side-chain channel(s)";
    return false;
  }
  if (!ApplySettings(host, options, error)) return false;

  const int frames = in.Frames();
  // Side chain fitted to the plug-in's side-chain channels and to the input's length.
  std::vector<std::vector<double>> sideChain(sideChannels, std::vector<double>(frames, 0.0));
  if (side) {
    const int n = std::min(frames, side->Frames());
    const int fileChannels = static_cast<int>(side->channels.size());
    for (int ch = 0; ch < sideChannels; ++ch) {
      for (int i = 0; i < n; ++i) {
        if (fileChannels == 1) {
          sideChain[ch][i] = side->channels[0][i];
        } else if (sideChannels == 1) {
          double sum = 0;
          for (int k = 0; k < fileChannels; ++k) sum += side->channels[k][i];
          sideChain[ch][i] = sum / fileChannels;
        } else {
          sideChain[ch][i] = side->channels[std::min(ch, fileChannels - 1)][i];
        }
      }
    }
  }
  out->sampleRate = static_cast<int>(std::lround(rate));
  out->channels.assign(mainChannels, std::vector<double>(frames, 0.0));
  std::vector<const double*> inputs(mainChannels + sideChannels);
  std::vector<double*> outputs(mainChannels);
  host.StartTransport(rate);
  for (int pos = 0; pos < frames; pos += options.block) {
    const int n = std::min(options.block, frames - pos);
    for (int ch = 0; ch < mainChannels; ++ch) {
      inputs[ch] = in.channels[ch].data() + pos;
      outputs[ch] = out->channels[ch].data() + pos;
    }
    for (int ch = 0; ch < sideChannels; ++ch) inputs[mainChannels + ch] = sideChain[ch].data() + pos;
    ops.process(plugin, nullptr, 0, inputs.data(), outputs.data(), n);
    host.AdvanceTransport(n);
  }
  host.StopTransport();
  return true;
}

int CommandProcess(const Options& options) {
  std::string error;
  AudioData in, side, out;
  if (!ReadAudioFile(options.positional[0], &in, &error)) return Fail(error);
  if (in.channels.size() < 1 || in.channels.size() > 2) return Fail(options.positional[0] + ": only mono or stereo input");
  if (!options.sidechain.empty()) {
    if (!ReadAudioFile(options.sidechain, &side, &error)) return Fail(error);
    if (side.sampleRate != in.sampleRate) return Fail("the side chain's sample rate differs from the input's");
  }
  auto host = LoadPlugin(options, &error);
  if (!host) return Fail(error);
  const double rate = options.rate > 0 ? options.rate : in.sampleRate;
  if (!RunAudio(*host, options, in, options.sidechain.empty() ? nullptr : &side, rate, &out, &error)) return Fail(error);
  if (!WriteAudioFile(options.positional[1], out, &error)) return Fail(error);
  const VmdPluginInfo info = host->Info();
  std::printf("Processed %d frames, %zu channel(s) at %g Hz, in blocks of %d, through %s (%s).\n", in.Frames(),
              in.channels.size(), rate, options.block, host->Path().c_str(), InterfaceName(info.api));
  std::printf("Latency: %d samples\n", host->Ops().getLatency(host->Plugin()));
  std::printf("Wrote %s (64-bit float WAV)\n", options.positional[1].c_str());
  return 0;
}

int CommandSaveState(const Options& options) {
  std::string error;
  auto host = LoadPlugin(options, &error);
  if (!host) return Fail(error);
  if (options.rate > 0) host->Ops().setSampleRate(host->Plugin(), options.rate);
  if (!ApplySettings(*host, options, &error)) return Fail(error);
  int64_t size = 0;
  const uint8_t* state = host->Ops().getState(host->Plugin(), VMD_STATE_PROGRAM, &size);
  if (!state || size <= 0) return Fail("the plug-in gave no state");
  std::ofstream file(options.out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(state), size);
  file.close();
  if (!file) return Fail("cannot write " + options.out);
  std::printf("Wrote %lld bytes of %s state to %s\n", static_cast<long long>(size), InterfaceName(host->Info().api),
              options.out.c_str());
  return 0;
}

struct Level {
  double peak = 0.0;
  double rms = 0.0;
};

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

std::string Dbfs(double amplitude) {
  if (amplitude <= 0.0) return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 20.0 * std::log10(amplitude));
  return text;
}

// The level of `out` against `in` where the demo's sweep passes `frequency`: RMS over 1/12 decade around it.
double SweepChangeDb(const std::vector<double>& in, const std::vector<double>& out, int rate, double seconds,
                     double frequency) {
  const double spread = std::pow(10.0, 1.0 / 24.0);
  const size_t first = static_cast<size_t>(DemoSweepTime(frequency / spread, seconds) * rate);
  const size_t last = std::min(in.size(), static_cast<size_t>(DemoSweepTime(frequency * spread, seconds) * rate));
  double inSum = 0.0, outSum = 0.0;
  for (size_t i = first; i < last; ++i) {
    inSum += in[i] * in[i];
    outSum += out[i] * out[i];
  }
  return inSum > 0.0 && outSum > 0.0 ? 10.0 * std::log10(outSum / inSum) : -INFINITY;
}

int CommandDemo(const Options& options) {
  constexpr int kRate = 48000;
  constexpr double kSeconds = 3.0;
  constexpr double kAmplitude = 0.25;  // -12 dBFS
  const AudioData in = MakeDemoSignal(kRate, kSeconds, kAmplitude);
  std::string error;
  auto host = LoadPlugin(options, &error);
  if (!host) return Fail(error);
  if (!LoadDemoFilters(*host, &error)) return Fail(error);
  AudioData out;
  if (!RunAudio(*host, options, in, nullptr, kRate, &out, &error)) return Fail(error);
  const std::string path = options.out.empty() ? "demo-output.wav" : options.out;
  if (!WriteAudioFile(path, out, &error)) return Fail(error);

  const VmdPluginInfo info = host->Info();
  std::printf("%s %s (%s) from %s\n", info.effectName, VersionText(info.version).c_str(), InterfaceName(info.api),
              host->Path().c_str());
  std::printf("Test signal: %.0f s stereo at %d Hz; left a 440 Hz sine, right a sweep from 20 Hz to 20 kHz, both at -12 dBFS\n",
              kSeconds, kRate);
  std::printf("Filters, loaded as the plug-in's state:\n");
  for (size_t i = 0; i < DemoFilters().size(); ++i) {
    std::printf("  %zu  %s\n", i + 1, DemoFilterText(*host, DemoFilters()[i]).c_str());
  }
  std::printf("Levels:\n");
  const char* names[2] = {"left ", "right"};
  for (int ch = 0; ch < 2; ++ch) {
    const Level before = Measure(in.channels[ch]);
    const Level after = Measure(out.channels[ch]);
    std::printf("  %s  in: peak %s dBFS, RMS %s dBFS   out: peak %s dBFS, RMS %s dBFS\n", names[ch],
                Dbfs(before.peak).c_str(), Dbfs(before.rms).c_str(), Dbfs(after.peak).c_str(), Dbfs(after.rms).c_str());
  }
  std::printf("Level change along the sweep (RMS out against in, 1/12 decade around each frequency):\n");
  for (double frequency : {40.0, 80.0, 250.0, 1000.0, 4000.0, 8000.0, 16000.0}) {
    const double change = SweepChangeDb(in.channels[1], out.channels[1], kRate, kSeconds, frequency);
    std::printf("  %7g Hz  %+6.1f dB\n", frequency, change);
  }
  std::printf("Latency: %d samples\n", host->Ops().getLatency(host->Plugin()));
  std::printf("Wrote %s (64-bit float WAV)\n", path.c_str());
  return 0;
}

int CommandAnalyse(const Options& options) {
  AnalyseRequest request;
  request.plugin = options.plugin;
  request.input = options.positional[0];
  request.width = options.width;
  request.frames = options.frames;
  request.block = options.block;
  request.json = options.json;
  return RunAnalyse(request, [&options](PluginHost& host, std::string* error) { return ApplySettings(host, options, error); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && IsEditorCommand(argv[1])) return RunEditorCommand(argc, argv, DefaultPluginPath());
  if (argc >= 2 && IsPresetCommand(argv[1])) return RunPresetCommand(argc, argv, DefaultPluginPath());
  const Options options = Parse(argc, argv);
  if (options.command == "info") return CommandInfo(options);
  if (options.command == "params") return CommandParams(options);
  if (options.command == "process") return CommandProcess(options);
  if (options.command == "save-state") return CommandSaveState(options);
  if (options.command == "analyse") return CommandAnalyse(options);
  if (options.command == "session") return RunSession(options.positional[0], options.json, ProgramDir());
  return CommandDemo(options);
}
