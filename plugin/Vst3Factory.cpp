// The VST3 factory of this plug-in file. Any host thread but the audio thread; the factory is guarded by a lock.
#include <cstring>
#include <mutex>

#include "framework/IPlugVST3.h"
#include "framework/PluginFactory.h"
#include "plugin/PluginIdentity.h"

namespace {
// The maker's web and support addresses.
constexpr const char* kMakerUrl = "https://www.tolvaaudio.example";
constexpr const char* kMakerEmail = "support@tolvaaudio.example";

// Held from the null check through RegisterClass, so two threads asking at once cannot both find
// gFactory null and build a factory each.
std::mutex gFactoryLock;
PluginFactory* gFactory = nullptr;
}  // namespace

// ACFGetClassFactory in the AAX entry points fills its factory from this record too, so a change
// here reaches both formats.
VmdFactoryInfo Vst3FactoryInfo() {
  VmdFactoryInfo info;
  std::memset(&info, 0, sizeof info);
  IPlugWrapper::CopyText(info.vendor, sizeof info.vendor, kMakerName);
  IPlugWrapper::CopyText(info.url, sizeof info.url, kMakerUrl);
  IPlugWrapper::CopyText(info.email, sizeof info.email, kMakerEmail);
  info.flags = 16;
  return info;
}

VmdClassInfo2 Vst3ClassInfo() {
  VmdClassInfo2 info;
  std::memset(&info, 0, sizeof info);
  // Hosts store this identifier in saved projects: changing any of the four words makes old
  // sessions lose the plug-in.
  const auto cid = MakeClassId(0xF2AEE70D, 0x00DE4F4E, kMakerCode, kPluginUniqueId);
  std::memcpy(info.cid, cid.data(), cid.size());
  info.cardinality = 0x7FFFFFFF;
  IPlugWrapper::CopyText(info.category, sizeof info.category, "Audio Module Class");
  IPlugWrapper::CopyText(info.name, sizeof info.name, kPluginName);
  info.classFlags = 2;
  IPlugWrapper::CopyText(info.subCategories, sizeof info.subCategories, "Fx|EQ");
  IPlugWrapper::CopyText(info.vendor, sizeof info.vendor, "");
  IPlugWrapper::CopyText(info.version, sizeof info.version, kPluginVersionText);
  IPlugWrapper::CopyText(info.sdkVersion, sizeof info.sdkVersion, "VST 3.6.12");
  return info;
}

// Later calls add a reference before handing the factory out; the call that creates it returns the
// new object without AddRef. Exceptions end here as null, since none may cross the C boundary into
// the host.
extern "C" VMD_EXPORT VmdFactory* GetPluginFactory() {
  try {
    std::lock_guard<std::mutex> lock(gFactoryLock);
    if (gFactory) {
      gFactory->AddRef();
      return gFactory->AsFactory();
    }
    // If Vst3FactoryInfo throws, call_once leaves the flag unset and gFactory is still null, so
    // the next call starts over.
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
