// Entry points of the VST3 plug-in file besides GetPluginFactory.
#include "framework/PluginEntry.h"
#include "plugin/PluginIdentity.h"

extern "C" VMD_EXPORT bool InitDll() { return true; }

extern "C" VMD_EXPORT bool ExitDll() { return true; }

// Keeps the factory entry in this file's link.
[[maybe_unused]] static VmdGetPluginFactoryProc const kFactoryEntry = GetPluginFactory;
