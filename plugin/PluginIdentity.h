#pragma once
// Who the plug-in is: the framework configuration, the instance creation procedure and the VST3 factory. The
// host's threads that load the file and create instances.
#include <cstdint>

#include "framework/IPlugBase.h"
#include "framework/PluginEntry.h"
#include "vocab/Params.h"

inline constexpr const char* kPluginName = "Varomindel";
inline constexpr const char* kMakerName = "TolvaAudio";
inline constexpr int kPluginVersion = 0x00010600;  // 1.6.0
inline constexpr const char* kPluginVersionText = "1.6.0";
inline constexpr uint32_t kPluginUniqueId = 0x78717574;  // "xqut"
inline constexpr uint32_t kMakerCode = 0x4B775074;       // "KwPt"
inline constexpr int kPluginBaseParams = kNumStoredParams;
inline constexpr const char* kChannelIO = "1-1 2-2 4-2";
inline constexpr const char* kChannelIOAax = "2-1 3-2";  // the AAX side chain is one channel

IPlugConfig MakePluginConfig(EAPI api);

// Constructs one plug-in object; creations are serialised process-wide. Errors pass to the caller.
IPlugBase* CreatePluginInstance(const PlugInstanceInfo& info);

// The VST3 factory information and class information.
VmdFactoryInfo Vst3FactoryInfo();
VmdClassInfo2 Vst3ClassInfo();

// The one VST3 plug-in factory of this file: created on the first call, one more reference on each call.
extern "C" VMD_EXPORT VmdFactory* GetPluginFactory();
