#pragma once
// The analyser picture's calls as a list, for tests of what is drawn where: text and the kit's shapes differ from
// one machine's fonts to the next, the calls do not. Every call is also passed on to an inner canvas when one is
// given (so the column fills and everything else still reach a real layer).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analyser/AnalyserCanvas.h"

struct DrawCall {
  std::string kind;  // "fill", "round", "line", "thick", "circle", "disc", "text", "bitmap"
  Color colour;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a rectangle's corners, a line's ends, a circle's centre and radius in x2
  float width = 0;                      // thick lines
  std::string text;
  int32_t frame = 0;                    // bitmaps
  float weight = 1.0f;                  // the blend's weight, 1 without one
  int32_t blendKind = -1;               // -1 without a blend

  DrawCall(std::string k, const Color& c, float a, float b, float x, float y, float w = 0)
      : kind(std::move(k)), colour(c), x1(a), y1(b), x2(x), y2(y), width(w) {}
};

class RecordingCanvas : public AnalyserCanvas {
public:
  explicit RecordingCanvas(AnalyserCanvas* inner = nullptr, int32_t editorHeight = 600)
      : inner_(inner), editorHeight_(editorHeight) {}

  std::vector<DrawCall> calls;

  // The calls of one kind, or with one text.
  std::vector<DrawCall> Of(const std::string& kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls) {
      if (c.kind == kind) out.push_back(c);
    }
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const DrawCall& c : calls) {
      if (c.kind == "text") out.push_back(c.text);
    }
    return out;
  }
  bool HasText(const std::string& text) const {
    const std::vector<std::string> t = Texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }

  LICE_IBitmap* Layer() override { return inner_ ? inner_->Layer() : nullptr; }
  int32_t EditorHeight() const override { return editorHeight_; }
  void FillRect(const Color& colour, const Rect& r, const Blend* blend) override {
    Add("fill", colour, r, blend);
    if (inner_) inner_->FillRect(colour, r, blend);
  }
  void FillRoundRect(const Color& colour, const Rect& r, float radius) override {
    Add("round", colour, r, nullptr);
    if (inner_) inner_->FillRoundRect(colour, r, radius);
  }
  void Line(const Color& colour, float x1, float y1, float x2, float y2, bool antiAlias) override {
    DrawCall c{"line", colour, x1, y1, x2, y2};
    calls.push_back(c);
    if (inner_) inner_->Line(colour, x1, y1, x2, y2, antiAlias);
  }
  void ThickLine(const Color& colour, float x1, float y1, float x2, float y2, float width,
                 const Rect* clip = nullptr) override {
    DrawCall c{"thick", colour, x1, y1, x2, y2, width};
    calls.push_back(c);
    if (inner_) inner_->ThickLine(colour, x1, y1, x2, y2, width, clip);
  }
  void Circle(const Color& colour, float cx, float cy, float r, bool antiAlias) override {
    calls.push_back(DrawCall{"circle", colour, cx, cy, r, 0});
    if (inner_) inner_->Circle(colour, cx, cy, r, antiAlias);
  }
  void FillCircle(const Color& colour, float cx, float cy, float r, const Blend* blend) override {
    DrawCall c{"disc", colour, cx, cy, r, 0};
    if (blend) {
      c.weight = blend->weight;
      c.blendKind = blend->kind;
    }
    calls.push_back(c);
    if (inner_) inner_->FillCircle(colour, cx, cy, r, blend);
  }
  void Text(const TextStyle& style, const char* text, const Rect& r) override {
    DrawCall c{"text", style.color, static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
               static_cast<float>(r.bottom)};
    c.text = text;
    calls.push_back(c);
    if (inner_) inner_->Text(style, text, r);
  }
  void BitmapFrame(const BitmapRef& strip, const Rect& r, int32_t frame, const Blend* blend) override {
    Add("bitmap", Color(), r, blend).frame = frame;
    if (inner_) inner_->BitmapFrame(strip, r, frame, blend);
  }
  BitmapRef LoadBitmap(int32_t resource, const char* name, int32_t frames) override {
    return inner_ ? inner_->LoadBitmap(resource, name, frames) : BitmapRef();
  }

private:
  DrawCall& Add(const char* kind, const Color& colour, const Rect& r, const Blend* blend) {
    DrawCall c{kind, colour, static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
               static_cast<float>(r.bottom)};
    if (blend) {
      c.weight = blend->weight;
      c.blendKind = blend->kind;
    }
    calls.push_back(c);
    return calls.back();
  }

  AnalyserCanvas* inner_;
  int32_t editorHeight_;
};
