#pragma once
// VST2 wrapper: every channel named on its own, the first stored parameters only, one program, and the
// state chunk behind the framework's magic and version.
#include "framework/IPlugWrapper.h"

class IPlugVST : public IPlugWrapper {
public:
  static constexpr char kChunkMagic[4] = {'p', 'f', 'f', 't'};
  static constexpr uint32_t kChunkVersion = 0x00010000;

  static IPlugWrapper* Make(const VmdHostCallbacks* host, PlugCreateProc create);

  void GetInfo(VmdPluginInfo* info) override;
  int NBuses(int direction) const override;
  bool GetBusInfo(int direction, int index, VmdBusInfo* info) const override;
  int NHostParams() const override { return NReportedPlugParams(); }
  bool SetState(int kind, const uint8_t* data, int64_t size) override;

protected:
  explicit IPlugVST(const VmdHostCallbacks* host) : IPlugWrapper(kAPIVST2, host) {}
  int CountReportedPlugParams() const override { return Plug()->NStoredParams(); }
  bool WriteHostState(int kind, ChunkBuffer* chunk) override;

private:
  // Position after the magic and version, or 0 when the chunk does not start with them.
  static int SkipChunkHeader(const ChunkBuffer& chunk);
};
