// Entry points of the VST3 plug-in file besides GetPluginFactory. The host's loading thread.
#include "framework/PluginEntry.h"

extern "C" VMD_EXPORT bool InitDll() { return true; }

extern "C" VMD_EXPORT bool ExitDll() { return true; }
