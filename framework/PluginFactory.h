#pragma once
// A reference-counted plug-in factory behind the VmdFactory of PluginEntry.h: factory information, the
// registered classes and instance creation through a format wrapper.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "framework/IPlugWrapper.h"
#include "framework/PluginEntry.h"

using WrapperMakeProc = IPlugWrapper* (*)(const VmdHostCallbacks* host, PlugCreateProc create);

// A class identifier from four 32-bit words, laid out as the SDK's COM-compatible identifiers: the first
// word little-endian, the second as two little-endian halves (high half first), the last two big-endian.
std::array<uint8_t, 16> MakeClassId(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4);

class PluginFactory {
public:
  // Starts with one reference. When `registry` is given, the last release clears *registry.slot under
  // registry.lock, so a process-wide pointer to the factory never outlives it.
  struct Registry {
    std::mutex* lock = nullptr;
    PluginFactory** slot = nullptr;
  };
  explicit PluginFactory(const VmdFactoryInfo& info) : PluginFactory(info, Registry()) {}
  PluginFactory(const VmdFactoryInfo& info, Registry registry);
  PluginFactory(const PluginFactory&) = delete;
  PluginFactory& operator=(const PluginFactory&) = delete;

  VmdFactory* AsFactory() { return &mView.factory; }
  static PluginFactory* FromFactory(VmdFactory* factory);

  uint32_t AddRef();
  uint32_t Release();

  void RegisterClass(const VmdClassInfo2& info, PlugCreateProc create, WrapperMakeProc make);
  const VmdFactoryInfo& FactoryInfo() const { return mInfo; }
  int CountClasses() const { return static_cast<int>(mClasses.size()); }
  bool GetClassInfo2(int index, VmdClassInfo2* info) const;
  // Null when no class has that identifier or the instance could not be made.
  VmdPlugin* CreateInstance(const uint8_t cid[16], const VmdHostCallbacks* host);

private:
  ~PluginFactory() = default;

  struct Entry {
    VmdClassInfo2 info;
    PlugCreateProc create;
    WrapperMakeProc make;
  };
  // The C view handed to hosts, with the way back to this object.
  struct CView {
    VmdFactory factory;
    PluginFactory* self;
  };
  CView mView{};
  VmdFactoryInfo mInfo{};
  Registry mRegistry;
  std::atomic<uint32_t> mRefCount{1};
  std::vector<Entry> mClasses;
};
