#include "host/EditorCommands.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "editorhost/HeadlessEditor.h"
#include "editorhost/sdl/SdlEditorWindow.h"
#include "host/AudioFile.h"
#include "host/Bounce.h"
#include "host/DemoSignal.h"
#include "host/EditorEvents.h"
#include "host/FileSafety.h"
#include "host/HostMessages.h"
#include "host/InstanceSetup.h"
#include "host/Json.h"
#include "host/MidiFile.h"
#include "host/PluginHost.h"
#include "lice/lice_png.h"
#include "vocab/Params.h"

namespace {

struct EditorOptions {
  std::string command;
  InstanceOptions instance;
  std::string out;
  std::string events;
  std::string saveState;
  int width = 0, height = 0;
  int frames = 1;
  int scroll = -1;  // the main panel's scroll position, -1 to leave it
  std::string controls;
  std::string input;
  std::string in;  // render-editor: audio run through the plug-in before the picture
  std::string midi;
};

// Decimal as every number option, or hexadecimal digits alone.
bool ParseInt(const std::string& text, long lo, long hi, int* value, int base = 10) {
  long long v = 0;
  if (base == 16) {
    if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    v = std::strtoll(text.c_str(), nullptr, 16);
    if (v < lo || v > hi) return false;
  } else if (!ParseWholeNumber(text, lo, hi, &v)) {
    return false;
  }
  *value = static_cast<int>(v);
  return true;
}

// The render-editor options that stand for a parameter: each becomes a --set of that parameter by index.
struct LayoutOption {
  const char* option;
  int param;
  const char* help;  // what the value must be
};
constexpr LayoutOption kLayoutOptions[] = {
    {"--all-in-one", kAllInOne, "on or off"},
    {"--display-mode", kDisplayMode, "0 (default), 1 (control hover) or 2 (full window)"},
    {"--menu-mask", kMenuMask, "a number from 0 to 2147483647, decimal or 0x hex"},
    {"--meter", kShowRmsMeter, "on or off"},
};

const LayoutOption* FindLayoutOption(const std::string& arg) {
  for (const LayoutOption& option : kLayoutOptions) {
    if (arg == option.option) return &option;
  }
  return nullptr;
}

// The option's value as the parameter's number, or -1 when it is none of those the option takes.
long LayoutOptionValue(const LayoutOption& option, const std::string& value) {
  int v = 0;
  switch (option.param) {
    case kDisplayMode: return ParseInt(value, 0, 2, &v) ? v : -1;
    case kMenuMask: {
      const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
      return ParseInt(hex ? value.substr(2) : value, 0, 2147483647, &v, hex ? 16 : 10) ? v : -1;
    }
    default: return value == "on" ? 1 : value == "off" ? 0 : -1;
  }
}

EditorOptions ParseEditorOptions(int argc, char** argv) {
  EditorOptions o;
  o.command = argv[1];
  const bool render = o.command == "render-editor";
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::printf("See 'varomindel-host --help'.\n");
      std::exit(0);
    }
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (render || !o.input.empty()) UsageError(o.command + " takes " + (render ? "no file name" : "one file name") +
                                                 " without an option");
      RequireFileName(arg, "IN");
      o.input = arg;
      continue;
    }
    const LayoutOption* layoutOption = FindLayoutOption(arg);
    const bool known = IsInstanceOption(arg) || layoutOption ||
                       (render && (arg == "--out" || arg == "--size" || arg == "--frames" || arg == "--events" ||
                                   arg == "--save-state" || arg == "--scroll" || arg == "--controls" ||
                                   arg == "--in")) ||
                       (!render && arg == "--midi");
    if (!known) UsageError("'" + arg + "' does not go with " + o.command);
    if (i + 1 >= argc) UsageError(arg + " needs a value");
    const std::string value = argv[++i];
    RequireFileNameOf(arg, value);
    if (IsInstanceOption(arg)) TakeInstanceOption(arg, value, &o.instance);
    if (layoutOption) {
      const long v = LayoutOptionValue(*layoutOption, value);
      if (v < 0) UsageError(arg + " wants " + layoutOption->help);
      TakeInstanceOption("--set", std::to_string(layoutOption->param) + "=" + std::to_string(v), &o.instance);
    }
    if (arg == "--controls") o.controls = value;
    if (arg == "--scroll" && !ParseInt(value, 0, 60, &o.scroll)) UsageError("--scroll wants a whole number from 0 to 60");
    if (arg == "--out") o.out = value;
    if (arg == "--events") o.events = value;
    if (arg == "--save-state") o.saveState = value;
    if (arg == "--in") o.in = value;
    if (arg == "--midi") o.midi = value;
    if (arg == "--frames" && !ParseInt(value, 0, 100000, &o.frames)) UsageError("--frames wants a whole number from 0 to 100000");
    if (arg == "--size") {
      const size_t x = value.find('x');
      if (x == std::string::npos || !ParseInt(value.substr(0, x), 1, 100000, &o.width) ||
          !ParseInt(value.substr(x + 1), 1, 100000, &o.height)) {
        UsageError("--size wants WIDTHxHEIGHT, for instance 1280x720");
      }
    }
  }
  if (render && o.out.empty()) UsageError("render-editor needs --out FILE.png");
  return o;
}

bool HasEditorCalls(const PluginHost& host) {
  return host.HasOp(offsetof(VmdPluginOps, openEditor), sizeof host.Ops().openEditor) && host.Ops().openEditor;
}

// Whether the plug-in's editor table reaches the operation at `offset` (older plug-ins have shorter tables).
bool HasEditorOp(const VmdEditorOps* ops, size_t offset) { return ops->structSize >= offset + sizeof(void*); }

// The editor's controls as a test host reads them; false when the plug-in cannot tell.
bool ReadControls(const HeadlessEditor& editor, std::vector<VmdControlInfo>* controls) {
  const VmdEditorOps* ops = editor.Editor()->ops;
  if (!HasEditorOp(ops, offsetof(VmdEditorOps, getControlInfo)) || !ops->getControlInfo) return false;
  controls->clear();
  VmdControlInfo info{};
  for (int32_t i = 0; ops->getControlInfo(editor.Editor(), i, &info); ++i) controls->push_back(info);
  return true;
}

// A text the editor copies out through `get` (an answer below 0: none); asked again when it did not fit.
template <class Get>
int32_t ReadEditorText(const Get& get, std::string* text) {
  std::vector<char> buffer(512);
  int32_t answer = get(buffer.data(), static_cast<int32_t>(buffer.size()));
  if (answer >= static_cast<int32_t>(buffer.size())) {
    buffer.resize(static_cast<size_t>(answer) + 1);
    answer = get(buffer.data(), static_cast<int32_t>(buffer.size()));
  }
  *text = buffer.data();
  return answer;
}

// Every control's help text, in list order; empty when the plug-in cannot tell.
std::vector<std::string> ReadHelpTexts(const HeadlessEditor& editor, size_t count) {
  const VmdEditorOps* ops = editor.Editor()->ops;
  if (!HasEditorOp(ops, offsetof(VmdEditorOps, getControlHelpText)) || !ops->getControlHelpText) return {};
  std::vector<std::string> texts(count);
  for (size_t i = 0; i < count; ++i) {
    ReadEditorText([&](char* text, int32_t size) {
      return ops->getControlHelpText(editor.Editor(), static_cast<int32_t>(i), text, size);
    }, &texts[i]);
  }
  return texts;
}

// The tooltip on show: its control's index, or -1 with no tooltip (or a plug-in that cannot tell).
int32_t ReadTooltip(const HeadlessEditor& editor, std::string* text) {
  text->clear();
  const VmdEditorOps* ops = editor.Editor()->ops;
  if (!HasEditorOp(ops, offsetof(VmdEditorOps, getTooltip)) || !ops->getTooltip) return -1;
  return ReadEditorText([&](char* buffer, int32_t size) { return ops->getTooltip(editor.Editor(), buffer, size); },
                        text);
}

// Brings the main panel's scroll bar to `position`, as a press on its track does: the main panel is the last
// "KQMultiPanel" of the list, its track the bottom rows between its side edges, where a press at x gives the
// position (x - x0) · 60 / travel. Returns the exit status: 0 done, 2 without all in one (the panel has no scroll
// bar then) or on a size that leaves the bar no room, 1 when the plug-in file cannot show where the bar is.
int ScrollMainPanel(HeadlessEditor& editor, PluginHost& host, int position, std::string* error) {
  if (host.Ops().getParamNormalized(host.Plugin(), kAllInOne) != 1.0) {
    *error = "--scroll needs \"All in one\" on (--all-in-one on): only then has the main panel a scroll bar";
    return 2;
  }
  std::vector<VmdControlInfo> controls;
  if (!ReadControls(editor, &controls)) {
    *error = host.Path() + " does not tell its editor's controls";
    return 1;
  }
  const VmdControlInfo* panel = nullptr;
  for (const VmdControlInfo& c : controls) {
    if (std::strcmp(c.className, "KQMultiPanel") == 0) panel = &c;
  }
  if (!panel) {
    *error = "the editor has no main panel";
    return 1;
  }
  constexpr int kMaxScroll = 60;
  const int x0 = panel->left + 1, x1 = panel->right - 1;
  const int thumb = std::max((x1 - x0 - 20) / kMaxScroll + 20, 4);
  const int travel = x1 - x0 - thumb;
  if (travel <= 0) {
    *error = "the main panel is too narrow for its scroll bar to move";
    return 2;
  }
  // The first x whose press lands on the position (or the nearest below it on a short track).
  const int x = x0 + (position * travel + kMaxScroll - 1) / kMaxScroll;
  const int y = panel->bottom - 5;
  editor.MouseDown(x, y);
  editor.MouseUp(x, y);
  return 0;
}

void WriteControlsJson(const std::vector<VmdControlInfo>& controls, const std::vector<std::string>& helpTexts,
                       int32_t tooltipControl, const std::string& tooltip, FileReplacement& file) {
  JsonWriter json;
  json.BeginObject().Key("tooltip");
  if (tooltipControl >= 0) {
    json.BeginObject().Key("control").Number(tooltipControl).Key("text").String(tooltip).EndObject();
  } else {
    json.Null();
  }
  json.Key("controls").BeginArray();
  for (size_t i = 0; i < controls.size(); ++i) {
    const VmdControlInfo& c = controls[i];
    json.BeginObject();
    json.Key("index").Number(static_cast<double>(i));
    json.Key("class").String(c.className);
    json.Key("rect").BeginArray().Number(c.left).Number(c.top).Number(c.right).Number(c.bottom).EndArray();
    json.Key("tag").Number(c.tag);
    json.Key("param").Number(c.param);
    json.Key("hidden").Bool(c.hidden != 0);
    json.Key("greyed").Bool(c.greyed != 0);
    if (i < helpTexts.size()) json.Key("help").String(helpTexts[i]);
    json.EndObject();
  }
  json.EndArray().EndObject();
  const std::string text = json.Text() + "\n";
  file.Write(text.data(), text.size());
}

// The lines of a text after the first, indented as the first is.
std::string Indented(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\n  ") : std::string(1, c);
  return out;
}

// ---- render-editor ------------------------------------------------------------------------------------------

// Takes the plug-in's output and, after every 40 ms of audio, gives the editor one frame, as a window's timer
// would while the audio plays: the analyser's averages and meters see the whole file, frame by frame.
class EditorFrameSink : public AudioSink {
public:
  EditorFrameSink(HeadlessEditor& editor, double rate) : mEditor(editor), mRate(rate) {}
  bool Write(const double* const*, int frames) override {
    mDone += frames;
    for (;;) {
      const int64_t due = std::llround(static_cast<double>(mFrames + 1) * mRate * kFrameSeconds);
      if (due > mDone) break;
      ++mFrames;
      mEditor.AdvanceMs(kFrameSeconds * 1000.0);
      mEditor.Tick();
    }
    return true;
  }
  int64_t Frames() const { return mFrames; }

private:
  static constexpr double kFrameSeconds = 0.04;
  HeadlessEditor& mEditor;
  double mRate;
  int64_t mDone = 0;
  int64_t mFrames = 0;
};

// Silence through the plug-in between the editor's frames, block by block at the editor's pace, as a workstation
// keeps calling a plug-in's processing while its transport stands still: the filters the editor draws are those
// the audio uses, built by the processing.
class SilenceBetweenFrames {
public:
  SilenceBetweenFrames(PluginHost& host, double rate, int channels, int block)
      : mHost(host), mRate(rate), mBlock(block), mBuffers(static_cast<size_t>(channels), std::vector<double>(block)) {
    for (auto& buffer : mBuffers) mPointers.push_back(buffer.data());
  }

  // The silence of `ms` milliseconds more.
  void Run(double ms) {
    mMs += ms;
    const int64_t due = std::llround(mMs * 0.001 * mRate);
    while (mDone < due) {
      const int n = static_cast<int>(std::min<int64_t>(mBlock, due - mDone));
      // The plug-in may have written its output into the buffers, which are its input too.
      for (auto& buffer : mBuffers) std::fill_n(buffer.begin(), n, 0.0);
      mHost.Ops().process(mHost.Plugin(), nullptr, 0, mPointers.data(), mPointers.data(), n);
      mDone += n;
    }
  }

private:
  PluginHost& mHost;
  double mRate;
  int mBlock;
  std::vector<std::vector<double>> mBuffers;
  std::vector<double*> mPointers;
  double mMs = 0.0;
  int64_t mDone = 0;
};

int RenderEditor(const EditorOptions& o, const std::string& defaultPlugin) {
  std::string error;
  auto inputs = InstanceInputs(o.instance, defaultPlugin);
  inputs.insert(inputs.end(), {{"the events file", o.events}, {"the input", o.in}});
  CommandOutputs outputs;
  FileReplacement* pictureFile = outputs.Add("the picture", o.out);
  FileReplacement* controlsFile = outputs.AddIfNamed("the controls", o.controls);
  FileReplacement* stateFile = outputs.AddIfNamed("the state afterwards", o.saveState);
  if (!outputs.Open(inputs, &error)) return Fail(error);
  std::vector<EditorEvent> events;
  if (!o.events.empty()) {
    if (const int status = ReadEditorEvents(o.events, &events, &error)) return FailWith(status, error);
  }
  std::unique_ptr<AudioReader> reader;
  if (!o.in.empty()) {
    reader = AudioReader::Open(o.in, &error);
    if (!reader) return Fail(error);
    RequireMonoOrStereo(o.in, reader->Channels());
  }
  auto host = OpenInstance(o.instance, defaultPlugin, &error);
  if (!host) return Fail(error);
  // The instance processes offline: the audio of --in at its rate, then silence (stereo at 44.1 kHz without one).
  ProcessLayout layout;
  if (reader) {
    layout.rate = reader->SampleRate();
    layout.mainChannels = reader->Channels();
  }
  if (const int status = PrepareInstance(*host, o.instance, &layout, &error)) return FailWith(status, error);
  if (!HasEditorCalls(*host)) return Fail(host->Path() + " has no editor calls");
  VmdPlugin* plugin = host->Plugin();
  HeadlessEditor editor([&](const VmdEditorHost* h) { return host->Ops().openEditor(plugin, h); });
  if (!editor.IsOpen()) return Fail("the plug-in has no editor to open");
  if (o.width > 0) {
    editor.SetSize(o.width, o.height);
    const VmdEditorInfo info = editor.Info();
    const auto size = [](int32_t width, int32_t height) { return std::to_string(width) + "x" + std::to_string(height); };
    if (info.width != o.width || info.height != o.height) {
      Warn("--size " + size(o.width, o.height) + " is outside the editor's sizes, " +
           size(info.minWidth, info.minHeight) + " to " + size(info.maxWidth, info.maxHeight) + ": drew it at " +
           size(info.width, info.height));
    }
  }
  if (o.scroll >= 0) {
    if (const int status = ScrollMainPanel(editor, *host, o.scroll, &error)) return FailWith(status, error);
  }
  // A window paints what it shows as it opens, before anything can happen in it: an event that stills the editor
  // (a value-entry box) must not leave the picture without it.
  editor.Picture();
  if (reader) {
    const double rate = layout.rate;
    FileSource source(std::move(reader));
    EditorFrameSink sink(editor, rate);
    BounceOptions bounce;
    bounce.raw = true;
    BounceReport report;
    if (!Bounce(*host, rate, bounce, source, nullptr, 0, sink, &report, &error)) return Fail(error);
    std::printf("Ran %s through the plug-in (%s at %g Hz, %s)\n", o.in.c_str(), Counted(source.Frames(), "frame").c_str(),
                rate, Counted(sink.Frames(), "editor frame").c_str());
  }
  SilenceBetweenFrames silence(*host, layout.rate, layout.mainChannels, layout.block);
  EditorEventPlayer player(editor, [&silence](double ms) { silence.Run(ms); });
  player.Play(events);
  player.RunFrames(o.frames);
  if (player.PendingChoices() > 0) {
    std::printf("No pop-up menu took the last %zu choose line(s)\n", player.PendingChoices());
  }
  const LICE_MemBitmap& picture = editor.Picture();
  const std::vector<uint8_t> png = LICE_EncodePNG(&picture, true);
  if (png.empty()) return Fail("cannot encode the picture as PNG");
  pictureFile->Write(png.data(), png.size());
  const int width = picture.getWidth(), height = picture.getHeight();
  std::string tooltip;
  const int32_t tooltipControl = ReadTooltip(editor, &tooltip);
  if (tooltipControl >= 0) std::printf("Tooltip of control %d:\n  %s\n", tooltipControl, Indented(tooltip).c_str());
  std::vector<VmdControlInfo> controls;
  if (controlsFile) {
    if (!ReadControls(editor, &controls)) return Fail(host->Path() + " does not tell its editor's controls");
    WriteControlsJson(controls, ReadHelpTexts(editor, controls.size()), tooltipControl, tooltip, *controlsFile);
  }
  editor.Close();
  int64_t stateSize = 0;
  if (stateFile && !host->SaveStateFile(*stateFile, &stateSize, &error)) return Fail(error);
  if (!outputs.Commit(&error)) return Fail(error);
  if (controlsFile) {
    std::printf("Wrote the editor's %s to %s\n", Counted(static_cast<long long>(controls.size()), "control").c_str(),
                o.controls.c_str());
  }
  std::printf("Wrote %s (%d x %d, %s, %s)\n", o.out.c_str(), width, height,
              Counted(static_cast<long long>(events.size()), "event").c_str(), Counted(o.frames, "more frame").c_str());
  if (stateFile) {
    std::printf("Wrote the state afterwards to %s (%s)\n", o.saveState.c_str(), Counted(stateSize, "byte").c_str());
  }
  return 0;
}

// ---- run ----------------------------------------------------------------------------------------------------

// Plays the input through the plug-in in a loop, in blocks of at most kBlock frames, with the MIDI messages
// looped along; every buffer is sized before the audio starts.
class LoopPlayer {
 public:
  static constexpr int kBlock = 512;

  LoopPlayer(PluginHost& host, const AudioData& in, MidiSchedule& midi) : mHost(host), mIn(in), mMidi(midi) {
    const int channels = static_cast<int>(in.channels.size());
    mOut.assign(channels, std::vector<double>(kBlock, 0.0));
    mInBlock.assign(channels, std::vector<double>(kBlock, 0.0));
    mInPtr.resize(channels);
    mOutPtr.resize(channels);
    for (int ch = 0; ch < channels; ++ch) {
      mInPtr[ch] = mInBlock[ch].data();
      mOutPtr[ch] = mOut[ch].data();
    }
  }

  // `frames` interleaved stereo frames.
  void Render(float* out, int frames) {
    const int channels = static_cast<int>(mIn.channels.size());
    const int length = mIn.Frames();
    while (frames > 0) {
      const int n = std::min(frames, kBlock);
      for (int i = 0; i < n; ++i) {
        for (int ch = 0; ch < channels; ++ch) mInBlock[ch][i] = length > 0 ? mIn.channels[ch][mPos] : 0.0;
        if (length > 0 && ++mPos >= length) mPos = 0;
      }
      ProcessWithMidi(mHost.Ops(), mHost.Plugin(), &mMidi, mInPtr.data(), channels, mOutPtr.data(), channels, n);
      mHost.AdvanceTransport(n);
      if (out) {
        for (int i = 0; i < n; ++i) {
          out[2 * i] = static_cast<float>(mOut[0][i]);
          out[2 * i + 1] = static_cast<float>(mOut[channels > 1 ? 1 : 0][i]);
        }
        out += 2 * n;
      }
      frames -= n;
    }
  }

  static void Callback(void* self, Uint8* stream, int bytes) {
    static_cast<LoopPlayer*>(self)->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
  }

 private:
  PluginHost& mHost;
  const AudioData& mIn;
  MidiSchedule& mMidi;
  int mPos = 0;
  std::vector<std::vector<double>> mInBlock, mOut;
  std::vector<const double*> mInPtr;
  std::vector<double*> mOutPtr;
};

int Run(const EditorOptions& o, const std::string& defaultPlugin) {
  std::string error;
  AudioData in;
  if (o.input.empty()) {
    in = MakeDemoSignal(48000, 10.0, 0.25);
  } else {
    if (!ReadAudioFile(o.input, &in, &error)) return Fail(error);
    RequireMonoOrStereo(o.input, static_cast<int>(in.channels.size()));
  }
  std::vector<TimedMidi> messages;
  if (!o.midi.empty()) {
    if (const int status = ReadMidiFile(o.midi, &messages, &error)) return FailWith(status, error);
  }
  MidiSchedule midi(messages, in.sampleRate, in.Frames());
  auto host = OpenInstance(o.instance, defaultPlugin, &error);
  if (!host) return Fail(error);
  if (!HasEditorCalls(*host)) return Fail(host->Path() + " has no editor calls");
  VmdPlugin* plugin = host->Plugin();
  const VmdPluginOps& ops = host->Ops();
  // Played to a device: real time, where the plug-in never waits.
  ProcessLayout layout;
  layout.rate = in.sampleRate;
  layout.block = LoopPlayer::kBlock;
  layout.mainChannels = static_cast<int>(in.channels.size());
  layout.offline = false;
  if (const int status = PrepareInstance(*host, o.instance, &layout, &error)) return FailWith(status, error);
  ops.setProcessing(plugin, 1);
  host->StartTransport(in.sampleRate);

  auto window = SdlEditorWindow::Open("Varomindel", [&](const VmdEditorHost* h) { return ops.openEditor(plugin, h); },
                                      &error);
  if (!window) return Fail(error);

  LoopPlayer player(*host, in, midi);
  SDL_AudioDeviceID device = 0;
  std::atomic<bool> stop{false};
  std::thread silent;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = in.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = LoopPlayer::kBlock;
    want.callback = LoopPlayer::Callback;
    want.userdata = &player;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device) {
    std::printf("Playing %s through %s\n", o.input.empty() ? "the test signal" : o.input.c_str(), host->Path().c_str());
    SDL_PauseAudioDevice(device, 0);
  } else {
    std::printf("No audio device (%s); processing at real-time pace without sound\n", SDL_GetError());
    silent = std::thread([&] {
      using Clock = std::chrono::steady_clock;
      const auto period = std::chrono::duration<double>(static_cast<double>(LoopPlayer::kBlock) / in.sampleRate);
      auto due = Clock::now();
      while (!stop.load()) {
        player.Render(nullptr, LoopPlayer::kBlock);
        due += std::chrono::duration_cast<Clock::duration>(period);
        std::this_thread::sleep_until(due);
      }
    });
  }
  std::fflush(stdout);
  window->Run();
  window.reset();
  // The window and its editor are gone; the audio stops before the plug-in does.
  if (device) {
    SDL_CloseAudioDevice(device);
  } else {
    stop.store(true);
    silent.join();
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  host->StopTransport();
  ops.setProcessing(plugin, 0);
  return 0;
}

}  // namespace

bool IsEditorCommand(const char* command) {
  return std::strcmp(command, "render-editor") == 0 || std::strcmp(command, "run") == 0;
}

int RunEditorCommand(int argc, char** argv, const std::string& defaultPlugin) {
  const EditorOptions o = ParseEditorOptions(argc, argv);
  return o.command == "run" ? Run(o, defaultPlugin) : RenderEditor(o, defaultPlugin);
}
