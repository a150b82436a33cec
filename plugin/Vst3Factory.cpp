#include <cstring>
#include <mutex>

#include "framework/IPlugVST3.h"
#include "framework/PluginFactory.h"
#include "plugin/PluginIdentity.h"

namespace {
// The maker's web and support addresses.
constexpr const char* kMakerUrl = "https://www.tolvaaudio.example";
constexpr const char* kMakerEmail = "support@tolvaaudio.example";

void CopyField(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

std::mutex gFactoryLock;
PluginFactory* gFactory = nullptr;
}  // namespace

VmdFactoryInfo Vst3FactoryInfo() {
  VmdFactoryInfo info;
  std::memset(&info, 0, sizeof info);
  CopyField(info.vendor, sizeof info.vendor, kMakerName);
  CopyField(info.url, sizeof info.url, kMakerUrl);
  CopyField(info.email, sizeof info.email, kMakerEmail);
  info.flags = 16;
  return info;
}

VmdClassInfo2 Vst3ClassInfo() {
  VmdClassInfo2 info;
  std::memset(&info, 0, sizeof info);
  const auto cid = MakeClassId(0xF2AEE70D, 0x00DE4F4E, kMakerCode, kPluginUniqueId);
  std::memcpy(info.cid, cid.data(), cid.size());
  info.cardinality = 0x7FFFFFFF;
  CopyField(info.category, sizeof info.category, "Audio Module Class");
  CopyField(info.name, sizeof info.name, kPluginName);
  info.classFlags = 2;
  CopyField(info.subCategories, sizeof info.subCategories, "Fx|EQ");
  CopyField(info.vendor, sizeof info.vendor, "");
  CopyField(info.version, sizeof info.version, kPluginVersionText);
  CopyField(info.sdkVersion, sizeof info.sdkVersion, "VST 3.6.12");
  return info;
}

extern "C" VMD_EXPORT VmdFactory* GetPluginFactory() {
  try {
    std::lock_guard<std::mutex> lock(gFactoryLock);
    if (gFactory) {
      gFactory->AddRef();
      return gFactory->AsFactory();
    }
    static std::once_flag factoryInfoOnce;
    static VmdFactoryInfo factoryInfo;
    std::call_once(factoryInfoOnce, [] { factoryInfo = Vst3FactoryInfo(); });
    gFactory = new PluginFactory(factoryInfo, PluginFactory::Registry{&gFactoryLock, &gFactory});
    static std::once_flag classInfoOnce;
    static VmdClassInfo2 classInfo;
    std::call_once(classInfoOnce, [] { classInfo = Vst3ClassInfo(); });
    gFactory->RegisterClass(classInfo, CreatePluginInstance, IPlugVST3::Make);
    return gFactory->AsFactory();
  } catch (...) {
    return nullptr;
  }
}
