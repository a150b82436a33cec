#pragma once
// A stand-in with the final constructor for the preset manager, which is built elsewhere. The editor builder
// creates, tags and attaches it as it will the finished class; it draws and does what its base does and
// nothing more. Swap it for the real class by deleting it here. Editor thread only.
#include <string>

#include "gui/KQWindow.h"

class GuiLook;
class KQPopup;

// The preset manager window: not modal, closed at the start.
class KQPresetManager : public KQWindow {
 public:
  KQPresetManager(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look, const char* title,
                  KQPopup* popup, const char* productName)
      : KQWindow(plug, rect, style, look, title), mPopup(popup), mProductName(productName ? productName : "") {}
  KQPopup* Popup() const { return mPopup; }
  const std::string& ProductName() const { return mProductName; }

 private:
  KQPopup* mPopup;
  std::string mProductName;
};
