#pragma once
// AAX wrapper: buses per bus, the first stored parameters only, and the bare state chunk stored under the
// plug-in's unique identifier. It also carries the registration: the host's collection handed to the
// plug-in's effect description, and the description of one algorithm component.
#include <cstdint>

#include "framework/AaxKit.h"
#include "framework/IPlugWrapper.h"

// One algorithm component as the plug-in gives it: channel counts rather than stem formats.
struct AaxAlgorithm {
  int32_t mainChannels = 0;
  int32_t outputChannels = 0;
  bool sideChain = false;
  uint32_t manufacturerId = 0, productId = 0;
  uint32_t nativeTypeId = 0, audioSuiteTypeId = 0;
  const char* midiInputName = "";
  const char* globalMidiName = "";
  uint32_t globalMidiChannelMask = 0;
  const char* transportName = "";
};

class IPlugAAX : public IPlugWrapper {
public:
  static IPlugWrapper* Make(const VmdHostCallbacks* host, PlugCreateProc create);

  // ---- Registration (the host's registering thread) --------------------------------------------------
  using DescribeProc = int32_t (*)(AaxCollection& collection);
  // Runs describe on the host's collection. A missing collection, or one whose table lacks an operation,
  // gives VMD_AAX_ERR_NO_DESCRIPTOR.
  static int32_t RegisterPlugin(VmdAaxCollection* collection, DescribeProc describe);
  // The stem format of a channel count: 1 mono … 8 (7.1); any other count none.
  static int32_t StemFormat(int channels);
  // Adds one algorithm component with the main input's stem, the output's stem, the side-chain flag, the
  // identifiers and an enabled local MIDI input, the global MIDI node and the transport node.
  static int32_t DescribeAlgorithm(AaxEffectDescriptor& descriptor, const AaxAlgorithm& algorithm);

  void GetInfo(VmdPluginInfo* info) override;
  int NBuses(int direction) const override;
  bool GetBusInfo(int direction, int index, VmdBusInfo* info) const override;
  int NHostParams() const override { return NReportedPlugParams(); }

protected:
  explicit IPlugAAX(const VmdHostCallbacks* host) : IPlugWrapper(kAPIAAX, host) {}
  int CountReportedPlugParams() const override { return Plug()->NStoredParams(); }
};
