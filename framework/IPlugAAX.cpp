#include "framework/IPlugAAX.h"

#include <new>

IPlugWrapper* IPlugAAX::Make(const VmdHostCallbacks* host, PlugCreateProc create) {
  auto* wrapper = new (std::nothrow) IPlugAAX(host);
  if (wrapper && !wrapper->Create(create)) {
    delete wrapper;
    wrapper = nullptr;
  }
  return wrapper;
}

void IPlugAAX::GetInfo(VmdPluginInfo* info) {
  IPlugWrapper::GetInfo(info);
  info->chunkId = Plug()->GetUniqueID();
}

int IPlugAAX::NBuses(int direction) const {
  if (direction == VMD_BUS_INPUT) return SideChainCapacity() > 0 ? 2 : 1;
  if (direction == VMD_BUS_OUTPUT) return 1;
  return 0;
}

bool IPlugAAX::GetBusInfo(int direction, int index, VmdBusInfo* info) const {
  if (index < 0 || index >= NBuses(direction)) return false;
  FillAudioBusInfo(direction, index, info);
  return true;
}
