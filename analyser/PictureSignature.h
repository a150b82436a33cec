#pragma once
// The analyser's 2D picture summed up instead of drawn: every call it makes, with its arguments, and what it writes
// on the layer itself (told through Note), folded into one 64-bit number. The picture is a function of those
// calls alone (its first call paints its whole rectangle opaque), so an unchanged number means unchanged pixels
// and the view need not be drawn again. Editor thread.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analyser/AnalyserCanvas.h"

class PictureSignature : public AnalyserCanvas {
public:
  // Bitmaps come from graphics' cache (their pixels never change); null gives none.
  PictureSignature(IGraphics* graphics, int32_t editorHeight) : graphics_(graphics), editorHeight_(editorHeight) {}

  uint64_t Value() const { return hash_; }

  LICE_IBitmap* Layer() override { return nullptr; }
  int32_t EditorHeight() const override { return editorHeight_; }
  void Note(const void* data, size_t bytes) override { AddBytes(data, bytes); }

  void FillRect(const Color& colour, const Rect& rect, const Blend* blend) override {
    Tag(1);
    Add(colour, rect);
    AddBlend(blend);
  }
  void FillRoundRect(const Color& colour, const Rect& rect, float radius) override {
    Tag(2);
    Add(colour, rect, radius);
  }
  void Line(const Color& colour, float x1, float y1, float x2, float y2, bool antiAlias) override {
    Tag(3);
    const float ends[4] = {x1, y1, x2, y2};
    Add(colour, ends, antiAlias);
  }
  void ThickLine(const Color& colour, float x1, float y1, float x2, float y2, float width) override {
    Tag(4);
    const float ends[5] = {x1, y1, x2, y2, width};
    Add(colour, ends);
  }
  void Circle(const Color& colour, float cx, float cy, float r, bool antiAlias) override {
    Tag(5);
    const float circle[3] = {cx, cy, r};
    Add(colour, circle, antiAlias);
  }
  void FillCircle(const Color& colour, float cx, float cy, float r, const Blend* blend) override {
    Tag(6);
    const float circle[3] = {cx, cy, r};
    Add(colour, circle);
    AddBlend(blend);
  }
  void Text(const TextStyle& style, const char* text, const Rect& rect) override {
    Tag(7);
    AddBytes(style.face, std::strlen(style.face));
    const int32_t look[5] = {style.size, style.style, style.align, style.orientation, style.quality};
    Add(style.color, look, style.clip, rect);
    AddBytes(text, std::strlen(text));
  }
  void BitmapFrame(const BitmapRef& strip, const Rect& dest, int32_t frame, const Blend* blend) override {
    Tag(8);
    const int32_t shape[3] = {strip.W, strip.H, strip.N};
    Add(strip.bitmap, shape, strip.framesAreHorizontal, dest, frame);
    AddBlend(blend);
  }
  BitmapRef LoadBitmap(int32_t resource, const char* name, int32_t frames) override {
    return graphics_ ? graphics_->LoadBitmap(resource, name, frames) : BitmapRef();
  }

private:
  void Tag(uint64_t kind) { Mix(kind << 56); }
  void Mix(uint64_t word) {
    hash_ ^= word;
    hash_ *= 0x9E3779B97F4A7C15ull;
    hash_ ^= hash_ >> 29;
  }
  void AddBytes(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; bytes >= 8; bytes -= 8, p += 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      Mix(word);
    }
    uint64_t tail = bytes;
    std::memcpy(&tail, p, bytes);
    Mix(tail ^ (uint64_t{bytes} << 60));
  }
  template <class... Parts>
  void Add(const Parts&... parts) {
    (AddBytes(&parts, sizeof parts), ...);
  }
  void AddBlend(const Blend* blend) {
    if (blend) {
      Add(blend->kind, blend->weight);
    } else {
      Mix(~uint64_t{0});
    }
  }

  IGraphics* graphics_;
  int32_t editorHeight_;
  uint64_t hash_ = 0x243F6A8885A308D3ull;
};
