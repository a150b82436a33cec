#pragma once
// What the preset manager hands its plug-in besides the state calls of IPlugBase. Called on the editor's thread;
// the plug-in keeps both values where the state writer and reader on other threads can take them.
#include <string_view>

class PresetManagerLink {
 public:
  virtual ~PresetManagerLink() = default;
  // The current code changed: the state the plug-in writes from now on carries it.
  virtual void StorePresetCode(std::string_view code) = 0;
  // "UI LOCK" changed: restores from now on keep the view settings while it is on.
  virtual void StoreUiLock(bool on) = 0;
};
