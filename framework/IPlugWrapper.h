#pragma once
// What the three format wrappers share: the plug-in object they own, the C function table of
// PluginEntry.h, the host callbacks, the channel arrangement and the scratch buffers of a block.
// The wrapper is a runtime object holding the plug-in (not a base class of it), so one plug-in source
// serves every interface and tests can drive all three in one process.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/IPlugBase.h"
#include "framework/PluginEntry.h"

using PlugCreateProc = IPlugBase* (*)(const PlugInstanceInfo& info);

class IPlugWrapper : public IPlugHostLink {
public:
  ~IPlugWrapper() override;
  IPlugWrapper(const IPlugWrapper&) = delete;
  IPlugWrapper& operator=(const IPlugWrapper&) = delete;

  VmdPlugin* AsPlugin() { return &mPlugin; }
  static IPlugWrapper* FromPlugin(VmdPlugin* plugin);
  // Copies `text` into a fixed field of `size` bytes and zero-fills the rest.
  static void CopyText(char* dest, int size, const char* text);
  IPlugBase* Plug() const { return mPlug.get(); }

  // ---- The operations behind VmdPluginOps -----------------------------------------------------------
  virtual void GetInfo(VmdPluginInfo* info);
  virtual int NBuses(int direction) const = 0;
  virtual bool GetBusInfo(int direction, int index, VmdBusInfo* info) const = 0;
  bool SetBusArrangement(int mainChannels, int sideChainChannels);
  // Parameters as this interface shows them.
  virtual int NHostParams() const = 0;
  virtual bool GetParamInfo(int index, VmdParamInfo* info) const;
  bool GetParamText(int index, int textIndex, double* value, char* text, int textSize) const;
  virtual double GetParamNormalized(int index) const;
  // Applied at once, under the framework lock.
  virtual void SetParamNormalized(int index, double normalized);
  bool GetParamDisplay(int index, double normalized, char* text, int textSize) const;
  double NormalizedToValue(int index, double normalized) const;
  double ValueToNormalized(int index, double value) const;
  void SetSampleRate(double sampleRate);
  void SetMaxBlockSize(int frames);
  void SetProcessing(bool on);
  // VMD_PROCESS_*: what a VST3 host passes as its process mode, a VST2 host answers as its process level and an
  // AAX host signals for an offline bounce, all carried by one call here. Takes the framework lock.
  void SetProcessLevel(int level);
  void Process(const VmdEvent* events, int numEvents, const double* const* inputs, double* const* outputs,
               int frames);
  // The state as this interface hands it to a host; null when there is none.
  const uint8_t* GetState(int kind, int64_t* size);
  virtual bool SetState(int kind, const uint8_t* data, int64_t size);

  // ---- IPlugHostLink: the plug-in's calls, forwarded to the host callbacks ------------------------------
  void InformHostOfParamChange(int idx, double normalized) override;
  void BeginInformHostOfParamChange(int idx) override;
  void EndInformHostOfParamChange(int idx) override;
  void InformHostOfLatency(int samples) override;
  bool ResizeHostEditor(int width, int height) override;
  bool GetHostTimeInfo(HostTimeInfo* info) override;
  bool PopupHostParamMenu(int idx, int x, int y) override;
  const char* HostName() const override;

protected:
  IPlugWrapper(EAPI api, const VmdHostCallbacks* host);
  // Creates the plug-in object, connects its channels and restores preset 0 so every parameter reaches
  // its consumer once. False when creation failed (the error does not pass the C boundary).
  bool Create(PlugCreateProc create);

  // Plug-in parameters the host sees (a prefix of the plug-in's list); fixed by Create.
  virtual int CountReportedPlugParams() const = 0;
  int NReportedPlugParams() const { return mReportedPlugParams; }
  // The interface's own state form.
  virtual bool WriteHostState(int kind, ChunkBuffer* chunk);
  // Handles a parameter event inside a block; the base applies it as automation.
  virtual void ApplyParamEvent(int index, double normalized);
  // The block with every scratch pointer in place, under the framework lock.
  virtual void ProcessSlice(double** inputs, double** outputs, int frames);
  // Where side-chain channels start among the inputs and how many the side chain can have.
  int MainChannelCapacity() const;
  int SideChainCapacity() const;
  // For the interfaces with buses per bus: the main input (index 0), the side chain (input 1) or the main output.
  void FillAudioBusInfo(int direction, int index, VmdBusInfo* info) const;
  int MainChannels() const { return mMainChannels; }

  static void FillPlugParamInfo(const PlugParam& param, VmdParamInfo* info);

private:
  void AllocateScratch();

  EAPI mApi;
  VmdHostCallbacks mHost{};
  VmdPlugin mPlugin{};
  std::unique_ptr<IPlugBase> mPlug;
  int mReportedPlugParams = 0;
  int mMainChannels = 0;
  int mSideChainChannels = 0;
  int mMaxBlock = 0;
  std::vector<std::vector<double>> mInScratch, mOutScratch;
  std::vector<double*> mInPtrs, mOutPtrs;
  ChunkBuffer mStateOut;
};
