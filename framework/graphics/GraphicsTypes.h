#pragma once
// The small records every control and drawing call passes around.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lice/lice.h"
#include "lice/lice_text.h"

// Editor pixels. All four 0 means empty: never hit, never intersecting.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  constexpr Rect() = default;
  constexpr Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

  constexpr bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr int32_t W() const { return right - left; }
  constexpr int32_t H() const { return bottom - top; }
  // Hit test: half-open on both axes.
  constexpr bool Contains(int32_t x, int32_t y) const {
    return !Empty() && left <= x && x < right && top <= y && y < bottom;
  }
  // Whether the two share a pixel (half-open on both axes).
  constexpr bool Overlaps(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  // Smallest rectangle holding both; an empty operand is skipped.
  constexpr Rect Union(const Rect& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    return Rect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom));
  }
  // The pixels both hold; check W() and H() for none.
  constexpr Rect Intersection(const Rect& o) const {
    return Rect(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
  }
  constexpr bool operator==(const Rect&) const = default;
};

// Alpha, red, green, blue, each 0 .. 255.
struct Color {
  int32_t A = 255, R = 0, G = 0, B = 0;

  constexpr Color() = default;
  constexpr Color(int32_t a, int32_t r, int32_t g, int32_t b) : A(a), R(r), G(g), B(b) {}
  constexpr LICE_pixel Pixel() const { return LICE_RGBA(Clamp(R), Clamp(G), Clamp(B), Clamp(A)); }
  constexpr bool operator==(const Color&) const = default;

 private:
  static constexpr int Clamp(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
};

enum EBlendKind : int32_t {
  kBlendNone = 0,        // by the source's alpha
  kBlendClobber = 1,     // plain copy
  kBlendAdd = 2,
  kBlendColorDodge = 3,
};

struct Blend {
  int32_t kind = kBlendNone;
  float weight = 1.0f;

  constexpr Blend() = default;
  constexpr Blend(int32_t k, float w = 1.0f) : kind(k), weight(w) {}
};

// Left button, right button, Shift, Ctrl, Alt; each 0 or 1.
struct MouseMod {
  uint8_t L = 0, R = 0, S = 0, C = 0, A = 0;
};

// Key numbers handed to IControl::OnKeyDown.
enum KeyCode : int32_t {
  kKeySpace = 0,
  kKeyUp = 1,
  kKeyDown = 2,
  kKeyLeft = 3,
  kKeyRight = 4,
  kKeyDigit0 = 5,   // … kKeyDigit0 + 9
  kKeyA = 15,       // … kKeyA + 25 (Z)
  kKeyEnter = 41,
  kKeyEscape = 42,
  kKeyPlus = 43,
  kKeyMinus = 44,
};

enum ETextStyle : int32_t { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };
enum ETextAlign : int32_t { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
enum ETextQuality : int32_t { kQualityDefault = 0, kQualityNonAntiAliased, kQualityAntiAliased, kQualityClearType };

struct TextStyle {
  char face[32] = "Verdana";
  int32_t size = 12;
  Color color{255, 0, 0, 0};
  Color entryBackground{255, 255, 255, 255};
  Color entryText{255, 0, 0, 0};
  int32_t style = kStyleNormal;
  // Not stated for the base; centred, as most controls draw their captions.
  int32_t align = kAlignCenter;
  int32_t orientation = 0;  // degrees
  int32_t quality = kQualityDefault;
  uint8_t clip = 0;         // 0: text may run outside its rectangle
  // Filled on first use; looked up again whenever face, size, style or orientation changed since.
  mutable LICE_FontSlot font;

  TextStyle() = default;
  TextStyle(const char* faceName, int32_t sz, const Color& c, int32_t st = kStyleNormal, int32_t al = kAlignCenter)
      : size(sz), color(c), style(st), align(al) {
    SetFace(faceName);
  }
  void SetFace(const char* name) {
    std::memset(face, 0, sizeof(face));
    if (name) std::strncpy(face, name, sizeof(face) - 1);
  }
  LICE_FontDesc Desc() const {
    LICE_FontDesc d;
    d.SetFace(face);
    d.size = size;
    d.style = style;
    d.orientation = orientation;
    d.quality = quality;
    return d;
  }
};

// A bitmap as loaded by the graphics object: frames stacked vertically unless framesAreHorizontal.
struct BitmapRef {
  const LICE_IBitmap* bitmap = nullptr;
  int32_t W = 0, H = 0;
  int32_t N = 1;
  bool framesAreHorizontal = false;

  constexpr BitmapRef() = default;
  BitmapRef(const LICE_IBitmap* bm, int32_t frames = 1, bool horizontal = false)
      : bitmap(bm), W(bm ? bm->getWidth() : 0), H(bm ? bm->getHeight() : 0), N(frames < 1 ? 1 : frames),
        framesAreHorizontal(horizontal) {}
  int32_t FrameWidth() const { return framesAreHorizontal ? W / N : W; }
  int32_t FrameHeight() const { return framesAreHorizontal ? H : H / N; }
};
