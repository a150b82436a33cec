/*
 * Computes the shades of a main and a view colour and keeps the images that controls have in
 * common. Each image is held as loaded, together with a copy of its own, and the copy is what gets
 * drawn. A tint is worked out from the loaded image into the copy, so it replaces the tint before
 * it instead of adding to it. LoadBitmaps has to run before either of the tinting methods has an
 * effect.
 */
#include "gui/GuiLook.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"

namespace {

struct SharedImage {
  int resId;
  const char* name;
  int frames;
};

// Slot order; also the order they are loaded in.
constexpr SharedImage kSharedImages[kNumLookBitmaps] = {
    {100, "resources/img/bg2.png", 1},        {101, "resources/img/KnobBigNew.png", 64},
    {107, "resources/img/KnobMedium.png", 64}, {108, "resources/img/KnobSmall.png", 64},
    {109, "resources/img/KnobBigFat.png", 64}, {102, "resources/img/SwitchNew.png", 2},
    {106, "resources/img/SwitchHide.png", 2},  {105, "resources/img/SwitchSolo.png", 2},
    {103, "resources/img/MyFader.png", 1},
};

// The cast drops the fraction: 145 at 0.75 is 108.75 and gives 108.
Color Scaled(int r, int g, int b, double f) {
  return Color(255, static_cast<int>(r * f), static_cast<int>(g * f), static_cast<int>(b * f));
}

}  // namespace

// Offsets are added per channel and held to 0 .. 255, so 250 + 20 gives 255. Alpha is kept, and
// zero offsets make a plain copy.
void TintBitmap(const LICE_IBitmap* source, LICE_SysBitmap* copy, int dr, int dg, int db) {
  if (!source || !copy) return;
  const int w = source->getWidth(), h = source->getHeight();
  if (copy->getWidth() != w || copy->getHeight() != h) {
    if (!copy->resize(w, h)) return;
  }
  auto add = [](int v, int d) { return std::clamp(v + d, 0, 255); };
  for (int y = 0; y < h; ++y) {
    const LICE_pixel* src = source->row(y);
    LICE_pixel* dst = copy->row(y);
    for (int x = 0; x < w; ++x) {
      const LICE_pixel p = src[x];
      dst[x] = LICE_RGBA(add(LICE_GETR(p), dr), add(LICE_GETG(p), dg), add(LICE_GETB(p), db), LICE_GETA(p));
    }
  }
}

GuiLook::GuiLook() {
  SetMainColor(110, 145, 130);
  SetViewColor(75, 75, 70);
  background = Color(255, 0, 0, 0);
}

void GuiLook::SetMainColor(int r, int g, int b) {
  main = Color(255, r, g, b);
  mainHalf = Color(255, r / 2, g / 2, b / 2);
  mainThreeQuarters = Scaled(r, g, b, 0.75);
  mainQuarter = Scaled(r, g, b, 0.25);
  mainHalf2 = Scaled(r, g, b, 0.5);
}

void GuiLook::SetViewColor(int r, int g, int b) {
  view = Color(255, r, g, b);
  viewQuarter = Scaled(r, g, b, 0.25);
  viewHalf = Color(255, r / 2, g / 2, b / 2);
  viewThreeQuarters = Scaled(r, g, b, 0.75);
}

void GuiLook::LoadBitmaps(IGraphics* graphics) {
  for (int slot = 0; slot < kNumLookBitmaps; ++slot) {
    const SharedImage& image = kSharedImages[slot];
    TintedBitmap& t = bitmaps[slot];
    t.source = graphics->LoadBitmap(image.resId, image.name, image.frames);
    // A slot whose image did not load is passed over here and again by TintBitmap, which returns
    // on the null source.
    if (!t.source.bitmap) continue;
    t.copy = std::make_unique<LICE_SysBitmap>(t.source.W, t.source.H);
    // The background stays untinted until the "Sec" colour is applied; the others are copied below.
    if (slot == kLookBackground) LICE_Copy(t.copy.get(), t.source.bitmap);
    t.drawn = BitmapRef(t.copy.get(), t.source.N, t.source.framesAreHorizontal);
  }
  RefreshControlBitmaps();
}

void GuiLook::TintBackground(int dr, int dg, int db) {
  TintedBitmap& t = bitmaps[kLookBackground];
  TintBitmap(t.source.bitmap, t.copy.get(), dr, dg, db);
}

void GuiLook::RefreshControlBitmaps() {
  // Starts at 1 to leave the background's tint in place.
  for (int slot = 1; slot < kNumLookBitmaps; ++slot) {
    TintBitmap(bitmaps[slot].source.bitmap, bitmaps[slot].copy.get(), 0, 0, 0);
  }
}
