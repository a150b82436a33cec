#pragma once
// What the analyser's picture draws with: the graphics object's primitives and text, and its drawing layer for the
// pixel-column fills. The editor draws through GraphicsCanvas; a test puts a recorder in front of it, because
// text and the kit's antialiased shapes differ from one machine's fonts and rasteriser to the next while the
// calls do not. Editor thread, inside a frame.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/GraphicsTypes.h"
#include "framework/graphics/IGraphics.h"

class AnalyserCanvas {
public:
  virtual ~AnalyserCanvas() = default;

  // The layer the column fills write; null when there is none (nothing is filled then).
  virtual LICE_IBitmap* Layer() = 0;
  // The editor's height in pixels: some parts of the picture need a tall enough editor.
  virtual int32_t EditorHeight() const = 0;
  // Whether the picture may replay kept pixel operations on Layer() instead of making every call: true only for a
  // canvas whose shapes all land on that layer and that nobody watches call by call.
  virtual bool ReplaysOnLayer() const { return false; }
  // What the picture writes on Layer() itself (the column fills), told to a canvas that sums the picture up.
  virtual void Note(const void* /*data*/, size_t /*bytes*/) {}
  // True for a canvas that only sums the picture up: a run of shapes made from a few numbers (a curve's line per
  // column) may then be told through Note as those numbers instead of shape by shape.
  virtual bool SumsUp() const { return false; }

  virtual void FillRect(const Color& colour, const Rect& rect, const Blend* blend = nullptr) = 0;
  virtual void FillRoundRect(const Color& colour, const Rect& rect, float radius) = 0;
  virtual void Line(const Color& colour, float x1, float y1, float x2, float y2, bool antiAlias = false) = 0;
  // With a clip, only the pixels inside it are touched.
  virtual void ThickLine(const Color& colour, float x1, float y1, float x2, float y2, float width,
                         const Rect* clip = nullptr) = 0;
  virtual void Circle(const Color& colour, float cx, float cy, float r, bool antiAlias = false) = 0;
  virtual void FillCircle(const Color& colour, float cx, float cy, float r, const Blend* blend = nullptr) = 0;
  virtual void Text(const TextStyle& style, const char* text, const Rect& rect) = 0;
  // Frame `frame` (1-based) of a vertical strip at dest's top-left corner.
  virtual void BitmapFrame(const BitmapRef& strip, const Rect& dest, int32_t frame, const Blend* blend) = 0;
  // An image resource from the process-wide cache; an empty record when there is none.
  virtual BitmapRef LoadBitmap(int32_t resource, const char* name, int32_t frames) = 0;
};

// The editor's graphics object.
class GraphicsCanvas : public AnalyserCanvas {
public:
  explicit GraphicsCanvas(IGraphics* graphics) : g_(graphics) {}

  LICE_IBitmap* Layer() override { return g_->DrawLayer(); }
  int32_t EditorHeight() const override { return g_->Height(); }
  bool ReplaysOnLayer() const override { return g_->DrawLayer() != nullptr; }
  void FillRect(const Color& colour, const Rect& rect, const Blend* blend) override {
    g_->FillRect(colour, rect, blend);
  }
  void FillRoundRect(const Color& colour, const Rect& rect, float radius) override {
    g_->FillRoundRect(colour, rect, radius, nullptr, true);
  }
  void Line(const Color& colour, float x1, float y1, float x2, float y2, bool antiAlias) override {
    g_->DrawLine(colour, x1, y1, x2, y2, nullptr, antiAlias);
  }
  void ThickLine(const Color& colour, float x1, float y1, float x2, float y2, float width,
                 const Rect* clip = nullptr) override {
    g_->DrawThickLine(colour, x1, y1, x2, y2, width, clip);
  }
  void Circle(const Color& colour, float cx, float cy, float r, bool antiAlias) override {
    g_->DrawCircle(colour, cx, cy, r, nullptr, antiAlias);
  }
  void FillCircle(const Color& colour, float cx, float cy, float r, const Blend* blend) override {
    g_->FillCircle(colour, cx, cy, r, blend, true);
  }
  void Text(const TextStyle& style, const char* text, const Rect& rect) override {
    Rect r = rect;
    g_->DrawText(style, text, r);
  }
  void BitmapFrame(const BitmapRef& strip, const Rect& dest, int32_t frame, const Blend* blend) override {
    g_->DrawBitmapFrameIndex(strip, dest, frame, blend);
  }
  BitmapRef LoadBitmap(int32_t resource, const char* name, int32_t frames) override {
    return g_->LoadBitmap(resource, name, frames);
  }

private:
  IGraphics* g_;
};
