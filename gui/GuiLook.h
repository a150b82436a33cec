#pragma once
// The look of one editor: the colours every KQ control draws with and the tinted copies of the bitmaps many
// controls share. Owned by the plug-in object; every control holds a pointer to it for its whole life.
// Editor thread only (the constructor may run on whichever thread creates the plug-in).
#include <array>
#include <memory>

#include "framework/graphics/GraphicsTypes.h"
#include "lice/lice.h"

class IGraphics;

// One shared bitmap: the decoded source from the process-wide cache (not owned, never written) and this
// look's own copy, which is what controls draw.
struct TintedBitmap {
  BitmapRef drawn;                          // the copy, with the source's size and frames
  BitmapRef source;                         // into the bitmap cache
  std::unique_ptr<LICE_SysBitmap> copy;     // owned
};

// Shared bitmap slots.
enum ELookBitmap : int {
  kLookBackground = 0,
  kLookKnobBig = 1,
  kLookKnobMedium = 2,
  kLookKnobSmall = 3,
  kLookKnobBigFat = 4,
  kLookSwitch = 5,
  kLookSwitchHide = 6,
  kLookSwitchSolo = 7,
  kLookFader = 8,
  kNumLookBitmaps = 9,
};

// Copies source into copy (resized to the source's size) with dr, dg, db added to red, green and blue, each
// clamped to 0 .. 255; alpha copied unchanged. A null source leaves the copy untouched.
void TintBitmap(const LICE_IBitmap* source, LICE_SysBitmap* copy, int dr, int dg, int db);

class GuiLook {
 public:
  // The start theme: main (110, 145, 130), view (75, 75, 70), black background, no bitmaps yet.
  GuiLook();
  GuiLook(const GuiLook&) = delete;
  GuiLook& operator=(const GuiLook&) = delete;

  // Loads the nine shared images through the graphics object and gives each slot its own untinted copy.
  void LoadBitmaps(IGraphics* graphics);
  // Shades truncate toward zero.
  void SetMainColor(int r, int g, int b);
  void SetViewColor(int r, int g, int b);
  void SetBackgroundColor(int r, int g, int b) { background = Color(255, r, g, b); }
  // The background copy tinted by the "Sec" offsets (each -255 .. 255).
  void TintBackground(int dr, int dg, int db);
  // Slots 1 .. 8 made equal to their sources again.
  void RefreshControlBitmaps();

  const BitmapRef& Bitmap(ELookBitmap slot) const { return bitmaps[slot].drawn; }

  Color background{255, 0, 0, 0};
  Color main{255, 0, 0, 0};
  Color mainHalf{255, 0, 0, 0};
  Color mainThreeQuarters{255, 0, 0, 0};
  Color mainQuarter{255, 0, 0, 0};
  Color mainHalf2{255, 0, 0, 0};
  Color view{255, 0, 0, 0};
  Color viewQuarter{255, 0, 0, 0};
  Color viewHalf{255, 0, 0, 0};
  Color viewThreeQuarters{255, 0, 0, 0};
  // The level meter multiplies its segment colours by it.
  const float brightness = 0.7f;
  std::array<TintedBitmap, kNumLookBitmaps> bitmaps;
};
