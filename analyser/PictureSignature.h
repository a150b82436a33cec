#pragma once
// The analyser's 2D picture summed up instead of drawn: every call it makes, with its arguments, and what it writes
// on the layer itself (told through Note), folded into one 64-bit number. The picture is a function of those
// calls alone (its first call paints its whole rectangle opaque), so an unchanged number means unchanged pixels
// and the view need not be drawn again. Editor thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analyser/AnalyserCanvas.h"

class PictureSignature : public AnalyserCanvas {
public:
  // Bitmaps come from graphics' cache (their pixels never change); null gives none.
  PictureSignature(IGraphics* graphics, int32_t editorHeight) : graphics_(graphics), editorHeight_(editorHeight) {}

  uint64_t Value() const {
    std::array<uint64_t, kLanes> lanes = lanes_;
    for (size_t i = 0; i < filled_; ++i) lanes[i % kLanes] = Step(lanes[i % kLanes], block_[i]);
    uint64_t hash = Step(0x243F6A8885A308D3ull, words_ + filled_);
    for (const uint64_t lane : lanes) hash = Step(hash, lane);
    return hash;
  }

  LICE_IBitmap* Layer() override { return nullptr; }
  int32_t EditorHeight() const override { return editorHeight_; }
  void Note(const void* data, size_t bytes) override { AddBytes(data, bytes); }
  bool SumsUp() const override { return true; }

  void FillRect(const Color& colour, const Rect& rect, const Blend* blend) override {
    Tag(1);
    Add(colour, rect);
    AddBlend(blend);
  }
  void FillRoundRect(const Color& colour, const Rect& rect, float radius) override {
    Tag(2);
    Add(colour, rect, radius);
  }
  // Lines come by the thousand (a curve is a line per column): their words go in directly.
  void Line(const Color& colour, float x1, float y1, float x2, float y2, bool antiAlias) override {
    Put<5>({(uint64_t{3} << 56) | (antiAlias ? 1u : 0u), Pair(colour.A, colour.R), Pair(colour.G, colour.B),
            Pair(x1, y1), Pair(x2, y2)});
  }
  void ThickLine(const Color& colour, float x1, float y1, float x2, float y2, float width,
                 const Rect* clip = nullptr) override {
    constexpr uint64_t kNoClip = ~uint64_t{0};
    Put<8>({uint64_t{4} << 56, Pair(colour.A, colour.R), Pair(colour.G, colour.B), Pair(x1, y1), Pair(x2, y2),
            Pair(width, 0.0f), clip ? Pair(clip->left, clip->top) : kNoClip,
            clip ? Pair(clip->right, clip->bottom) : kNoClip});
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
  // Words are gathered in blocks and folded into four lanes side by side: one chain of multiplications per word
  // would make the sum cost nearly as much as the drawing it stands for.
  static uint64_t Step(uint64_t hash, uint64_t word) {
    hash ^= word;
    hash *= 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
  }
  template <class T>
  static uint64_t Pair(T a, T b) {
    static_assert(sizeof(T) == 4);
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return (uint64_t{x} << 32) | y;
  }
  template <size_t N>
  void Put(const std::array<uint64_t, N>& words) {
    static_assert(N <= kSlack);
    for (size_t i = 0; i < N; ++i) block_[filled_ + i] = words[i];
    filled_ += N;
    if (filled_ >= kBlock) Fold();
  }
  void Mix(uint64_t word) { Put<1>({word}); }
  // The first kBlock words into the lanes; what lay past them moves to the front.
  void Fold() {
    uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (size_t i = 0; i < kBlock; i += kLanes) {
      a = Step(a, block_[i]);
      b = Step(b, block_[i + 1]);
      c = Step(c, block_[i + 2]);
      d = Step(d, block_[i + 3]);
    }
    lanes_ = {a, b, c, d};
    words_ += kBlock;
    filled_ -= kBlock;
    for (size_t i = 0; i < filled_; ++i) block_[i] = block_[kBlock + i];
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

  static constexpr size_t kLanes = 4;
  static constexpr size_t kBlock = 64;
  static constexpr size_t kSlack = 8;  // the most words one Put adds

  IGraphics* graphics_;
  int32_t editorHeight_;
  std::array<uint64_t, kLanes> lanes_ = {0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull,
                                         0x452821E638D01377ull};
  std::array<uint64_t, kBlock + kSlack> block_{};
  size_t filled_ = 0;
  uint64_t words_ = 0;  // folded so far
};
