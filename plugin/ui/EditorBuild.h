#pragma once
// What the editor builder makes beside the library's controls. Editor thread.
#include "framework/graphics/IControl.h"

class GuiLook;

// The first control of the editor: it spans the window, holds the background bitmap and draws nothing. Hidden
// outside the default display mode.
class KQBackgroundImageControl : public IControl {
 public:
  KQBackgroundImageControl(IPlugBase* plug, const Rect& rect, const BitmapRef& bitmap, const GuiLook* look);
  bool Draw(IGraphics*) override { return true; }
  const BitmapRef& GetBitmap() const { return mBitmap; }

 private:
  BitmapRef mBitmap;
  const GuiLook* mLook;
};

// The help text of every channel-name input.
const char* ChannelNameHelpText();
