// Entry points of the AAX plug-in file. Instances come from the class factory; the effect description
// that a registration hands to the host is added with the AAX description.
#include <cstring>
#include <mutex>

#include "framework/IPlugAAX.h"
#include "framework/PluginEntry.h"
#include "framework/PluginFactory.h"
#include "plugin/PluginIdentity.h"

namespace {
std::mutex gFactoryLock;
PluginFactory* gFactory = nullptr;

// The class is known by the four plug-in type identifiers (native and AudioSuite, per channel
// configuration), little-endian: "1NFE2NFE1AFE2AFE".
VmdClassInfo2 AaxClassInfo() {
  VmdClassInfo2 info;
  std::memset(&info, 0, sizeof info);
  std::memcpy(info.cid, "1NFE2NFE1AFE2AFE", 16);
  info.cardinality = 0x7FFFFFFF;
  IPlugWrapper::CopyText(info.category, sizeof info.category, "AAX Effect");
  IPlugWrapper::CopyText(info.name, sizeof info.name, kPluginName);
  IPlugWrapper::CopyText(info.subCategories, sizeof info.subCategories, "EQ");
  IPlugWrapper::CopyText(info.vendor, sizeof info.vendor, kMakerName);
  IPlugWrapper::CopyText(info.version, sizeof info.version, kPluginVersionText);
  return info;
}
}  // namespace

extern "C" VMD_EXPORT int32_t ACFStartup() { return 0; }

extern "C" VMD_EXPORT int32_t ACFShutdown() { return 0; }

extern "C" VMD_EXPORT int32_t ACFCanUnloadNow() {
  std::lock_guard<std::mutex> lock(gFactoryLock);
  return gFactory == nullptr && IPlugBase::LiveInstances() == 0 ? 0 : 1;
}

extern "C" VMD_EXPORT int32_t ACFGetSDKVersion(uint64_t* version) {
  if (!version) return -1;
  *version = 0x0002000000000000ULL;
  return 0;
}

extern "C" VMD_EXPORT int32_t ACFRegisterPlugin(VmdAaxCollection* /*collection*/) { return 0; }

extern "C" VMD_EXPORT int32_t ACFRegisterComponent(uint32_t /*index*/, void** definition) {
  if (definition) *definition = nullptr;
  return 0;
}

extern "C" VMD_EXPORT int32_t ACFGetClassFactory(VmdFactory** factory) {
  if (!factory) return -1;
  *factory = nullptr;
  try {
    std::lock_guard<std::mutex> lock(gFactoryLock);
    if (!gFactory) {
      VmdFactoryInfo info = Vst3FactoryInfo();
      gFactory = new PluginFactory(info, PluginFactory::Registry{&gFactoryLock, &gFactory});
      gFactory->RegisterClass(AaxClassInfo(), CreatePluginInstance, IPlugAAX::Make);
    } else {
      gFactory->AddRef();
    }
    *factory = gFactory->AsFactory();
    return 0;
  } catch (...) {
    return -1;
  }
}
