/*
 * Gives the framework tests a plug-in that logs the calls it receives and a host link that logs
 * what it is told. TestPlug's overrides append Call records, most of them noting whether the
 * current thread holds the framework lock, and then pass audio and state calls on to IPlugBase so
 * that the real behaviour still runs. RecordingHost is handed over through PlugInstanceInfo, and
 * its public fields also set what it answers. The logs keep growing, so a test that counts entries
 * after earlier steps must clear them first.
 */
#pragma once
// A small plug-in and a recording host for the framework tests.
#include <string>
#include <vector>

#include "framework/IPlugBase.h"

// Six parameters: four stored (0 gain double -90..6 step 0.1, 1 mode enum 3, 2 flag bool, 3 count int -5..5),
// two appended (4 shaped double 10..1000 shape 2, 5 bool).
class TestPlug : public IPlugBase {
public:
  // One record serves several kinds of call, so some fields change meaning: index holds the frame
  // count for "process" and the width for "resized", value holds the height for "resized", and
  // changed holds switchingOff for "reset".
  struct Call {
    std::string what;  // "param", "process", "midi", "reset", "resized"
    int index = -1;
    bool fromHost = false;
    bool fromRestore = false;
    bool changed = false;
    bool locked = false;
    double value = 0.0;
    MidiMessage midi;
  };
  static Call Make(const char* what, int index, bool fromHost = false, bool fromRestore = false, bool changed = false,
                   bool locked = false) {
    Call call;
    call.what = what;
    call.index = index;
    call.fromHost = fromHost;
    call.fromRestore = fromRestore;
    call.changed = changed;
    call.locked = locked;
    return call;
  }

  static IPlugConfig Config(const char* channelIO = "1-1 2-2 4-2") {
    IPlugConfig config;
    // Counts the stored parameters only. The constructor appends the other two, which keeps them
    // out of the serialized state.
    config.nParams = 4;
    config.nPresets = 1;
    config.channelIOStr = channelIO;
    config.effectName = "Test";
    config.mfrName = "Maker";
    config.vendorVersion = 0x00010203;
    config.uniqueId = 0x74657374;
    config.mfrId = 0x4D616B72;
    config.receivesMidi = true;
    return config;
  }

  explicit TestPlug(const PlugInstanceInfo& info, const char* channelIO = "1-1 2-2 4-2")
      : IPlugBase(Config(channelIO), info) {
    // Must come before GetParam(4) and GetParam(5), which do not exist until the two parameters
    // are appended.
    AppendParams(2);
    GetParam(0)->InitDouble("Gain", 0.0, -90.0, 6.0, 0.1, "dB");
    GetParam(1)->InitEnum("Mode", 1, 3);
    GetParam(1)->SetDisplayText(0, "A");
    GetParam(1)->SetDisplayText(1, "B");
    GetParam(1)->SetDisplayText(2, "C");
    GetParam(2)->InitBool("Flag", false);
    GetParam(3)->InitInt("Count", 0, -5, 5);
    // With shape 2 the normalised middle lies low in the range: 10 + 990 * 0.5^2 = 257.5.
    GetParam(4)->InitDouble("Shaped", 10.0, 10.0, 1000.0, 0.01, "Hz", "", 2.0);
    GetParam(5)->InitBool("Extra", true);
    GetParam(5)->SetCanAutomate(false);
    SetInputBusLabel(0, "Main in");
    SetInputBusLabel(1, "Side in");
    SetOutputBusLabel(0, "Out");
    for (int ch = 0; ch < NInChannels(); ++ch) SetInputLabel(ch, ("in " + std::to_string(ch)).c_str());
    for (int ch = 0; ch < NOutChannels(); ++ch) SetOutputLabel(ch, ("out " + std::to_string(ch)).c_str());
    // Runs last so that the preset captures the initial values set above; restoring it brings Gain
    // back to 0.
    MakeDefaultPreset("-");
  }

  static IPlugBase* Create(const PlugInstanceInfo& info) { return new TestPlug(info); }
  // The AAX layouts count the side chain among the inputs, so the instance has three input and two
  // output channels.
  static IPlugBase* CreateAax(const PlugInstanceInfo& info) { return new TestPlug(info, "2-1 3-2"); }

  void HandleParamChange(int idx, bool fromHost, bool fromRestore, bool changed) override {
    Call call = Make("param", idx, fromHost, fromRestore, changed, Mutex().HeldByThisThread());
    // The new value is already in place when this is called, so the record shows what the plug-in
    // would see.
    call.value = GetParam(idx)->Value();
    calls.push_back(call);
  }
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    Call call = Make("process", nFrames, false, false, false, Mutex().HeldByThisThread());
    calls.push_back(call);
    // Keeps the channel pointers, not the samples. They are valid only as long as the caller's
    // buffers.
    lastInputs.assign(inputs, inputs + NInChannels());
    IPlugBase::ProcessBlock(inputs, outputs, nFrames);
    // Added after the base class has written the output, so the offset sits on top of its result.
    // Unconnected channels are left alone.
    if (addToOutput != 0.0) {
      for (int ch = 0; ch < NOutChannels(); ++ch) {
        if (IsOutChannelConnected(ch)) {
          for (int i = 0; i < nFrames; ++i) outputs[ch][i] += addToOutput;
        }
      }
    }
  }
  void ProcessMidiMessage(const MidiMessage& msg) override {
    Call call = Make("midi", -1, false, false, false, Mutex().HeldByThisThread());
    call.midi = msg;
    calls.push_back(call);
  }
  void ResetProcessing(bool switchingOff) override {
    calls.push_back(Make("reset", -1, false, false, switchingOff, Mutex().HeldByThisThread()));
  }
  bool WriteState(ChunkBuffer* chunk) override {
    stateCallsLocked.push_back(Mutex().HeldByThisThread());
    return IPlugBase::WriteState(chunk);
  }
  int ReadState(const ChunkBuffer* chunk, int startPos) override {
    stateCallsLocked.push_back(Mutex().HeldByThisThread());
    // The size of the whole chunk, whatever startPos is.
    lastReadStateSize = chunk->Size();
    return IPlugBase::ReadState(chunk, startPos);
  }
  // The default refuseRestoreOf of -1 matches no index, so every parameter is restored unless a
  // test picks one.
  bool ShouldRestoreParam(int idx, double) override { return idx != refuseRestoreOf; }
  bool IsParamReportedToHost(int idx) override { return idx != 2; }
  void EditorResized(int width, int height) override {
    Call call = Make("resized", width);
    call.value = height;
    calls.push_back(call);
  }

  int Count(const std::string& what) const {
    int n = 0;
    for (const Call& call : calls) n += call.what == what;
    return n;
  }

  std::vector<Call> calls;
  std::vector<double*> lastInputs;
  std::vector<bool> stateCallsLocked;  // per WriteState and ReadState, whether the framework lock was held
  int refuseRestoreOf = -1;
  int lastReadStateSize = -1;
  double addToOutput = 0.0;
};

// Records what the plug-in tells its host.
class RecordingHost : public IPlugHostLink {
public:
  // The two vectors grow together: informedValues[i] belongs to informed[i].
  void InformHostOfParamChange(int idx, double normalized) override {
    informed.push_back(idx);
    informedValues.push_back(normalized);
  }
  void BeginInformHostOfParamChange(int idx) override { begun.push_back(idx); }
  void EndInformHostOfParamChange(int idx) override { ended.push_back(idx); }
  void InformHostOfLatency(int samples) override { latencies.push_back(samples); }
  // The request is logged before it is answered, so a refused one is in the list too.
  bool ResizeHostEditor(int width, int height) override {
    resizes.push_back({width, height});
    return acceptResize;
  }
  bool GetHostTimeInfo(HostTimeInfo* info) override {
    // Without a transport the caller's structure stays untouched, which lets a test see its
    // defaults survive.
    if (!hasTransport) return false;
    *info = time;
    return true;
  }
  // The pointer stays valid until name is next changed.
  const char* HostName() const override { return name.c_str(); }

  std::vector<int> informed, begun, ended, latencies;
  std::vector<double> informedValues;
  std::vector<std::pair<int, int>> resizes;
  bool acceptResize = true;
  bool hasTransport = false;
  HostTimeInfo time;
  std::string name;
};
