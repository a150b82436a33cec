// Entry points of the VST2 plug-in file: one instance per call. The host's loading thread.
#include "framework/IPlugVST.h"
#include "framework/PluginEntry.h"
#include "plugin/PluginIdentity.h"

extern "C" VMD_EXPORT VmdPlugin* VSTPluginMain(const VmdHostCallbacks* host) {
  IPlugWrapper* wrapper = IPlugVST::Make(host, CreatePluginInstance);
  return wrapper ? wrapper->AsPlugin() : nullptr;
}

// Older hosts look for "main"; it is the same function under that symbol name.
extern "C" VMD_EXPORT VmdPlugin* VstMainAlias(const VmdHostCallbacks* host) __asm__("main")
    __attribute__((alias("VSTPluginMain")));
