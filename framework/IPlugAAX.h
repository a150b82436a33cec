#pragma once
// AAX wrapper: buses per bus, the first stored parameters only, and the bare state chunk stored under the
// plug-in's unique identifier.
#include "framework/IPlugWrapper.h"

class IPlugAAX : public IPlugWrapper {
public:
  static IPlugWrapper* Make(const VmdHostCallbacks* host, PlugCreateProc create);

  void GetInfo(VmdPluginInfo* info) override;
  int NBuses(int direction) const override;
  bool GetBusInfo(int direction, int index, VmdBusInfo* info) const override;
  int NHostParams() const override { return NReportedPlugParams(); }

protected:
  explicit IPlugAAX(const VmdHostCallbacks* host) : IPlugWrapper(kAPIAAX, host) {}
  int CountReportedPlugParams() const override { return Plug()->NStoredParams(); }
};
