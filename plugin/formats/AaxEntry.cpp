// Entry points of the AAX plug-in file. A registration describes the effect to the host's collection;
// instances come from the class factory or from the creation procedure of that description. The host's loading
// thread.
#include <cstring>
#include <mutex>

#include "framework/IPlugAAX.h"
#include "framework/PluginEntry.h"
#include "framework/PluginFactory.h"
#include "plugin/PluginIdentity.h"
#include "plugin/formats/AaxDescription.h"

namespace {
std::mutex gFactoryLock;
PluginFactory* gFactory = nullptr;

// The class is known by the four plug-in type identifiers (native, then AudioSuite, per channel
// configuration), little-endian: "1NFE2NFE1AFE2AFE".
VmdClassInfo2 AaxClassInfo() {
  VmdClassInfo2 info;
  std::memset(&info, 0, sizeof info);
  const uint32_t ids[] = {kAaxNativeTypeIds[0], kAaxNativeTypeIds[1], kAaxAudioSuiteTypeIds[0],
                          kAaxAudioSuiteTypeIds[1]};
  for (size_t i = 0; i < 16; ++i) info.cid[i] = static_cast<uint8_t>(ids[i / 4] >> (8 * (i % 4)));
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

extern "C" VMD_EXPORT int32_t ACFRegisterPlugin(VmdAaxCollection* collection) {
  return IPlugAAX::RegisterPlugin(collection, DescribeAaxEffect);
}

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
