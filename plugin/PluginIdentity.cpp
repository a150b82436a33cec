// The framework configuration and the creation procedure. Any host thread but the audio thread.
#include "plugin/PluginIdentity.h"

#include <mutex>

#include "plugin/Varomindel.h"

IPlugConfig MakePluginConfig(EAPI api) {
  IPlugConfig config;
  config.nParams = kPluginBaseParams;
  config.nPresets = 1;
  config.channelIOStr = api == kAPIAAX ? kChannelIOAax : kChannelIO;
  config.effectName = kPluginName;
  config.productName = "";
  config.mfrName = kMakerName;
  config.vendorVersion = kPluginVersion;
  config.uniqueId = kPluginUniqueId;
  config.mfrId = kMakerCode;
  config.sampleRate = 44100.0;
  config.receivesMidi = true;
  return config;
}

IPlugBase* CreatePluginInstance(const PlugInstanceInfo& info) {
  // Function-local: initialised once, on first use, and destroyed when the file is unloaded.
  static std::mutex creationLock;
  std::lock_guard<std::mutex> lock(creationLock);
  return new Varomindel(info);
}
