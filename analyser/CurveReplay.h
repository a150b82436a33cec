#pragma once
// One filter curve of the 2D picture (its fill columns and thick line segments, one pass of DrawCurves) kept as
// the pixel operations it performed, so that while nothing it depends on changes a frame replays them instead of
// computing gradients and rasterising again. The curve is drawn over the spectra, which change every frame, so it
// cannot be kept as pixels: what is kept is, per pixel and in drawing order, what the fill adds to each channel and
// how far each segment blends the pixel towards the line's colour. Replaying them on the same layer gives the
// pixels the drawing gives. Editor thread, inside a frame.
#include <cstdint>
#include <vector>

#include "analyser/ColumnFills.h"
#include "analyser/FilterCurves.h"
#include "framework/graphics/GraphicsTypes.h"

class AnalyserCanvas;

class CurveReplay {
public:
  // Everything one pass draws from, apart from the curve's values.
  struct Key {
    Rect lane, clip;
    int32_t band = 2, left = 0, right = 0, columns = 0, zero = 0;
    int32_t layerWidth = 0, layerHeight = 0, layerSpan = 0;
    DbRange range;
    Color colour, fill;
    float width = 0.0f;
    bool filled = false;
    int32_t blendMethod = 0;
    double blend = 0.0;
    bool operator==(const Key&) const = default;
  };

  // True when the kept operations were recorded for this key and these values.
  bool Matches(const Key& key, const double* values) const;
  // Whether key and values are those of the last call (the curve stayed put since the frame before): a curve that
  // moves on every frame (a filter dragged) is drawn directly rather than kept for a frame.
  bool Settled(const Key& key, const double* values);
  // Forgets what was kept and starts recording for key and values.
  void Begin(const Key& key, const double* values);
  // Whether a pass can be kept: a fill type that is not additive, or a line colour that is not opaque, cannot.
  static bool Replayable(bool filled, int32_t type, const Color& colour);
  void Abandon();

  // While recording, nothing is drawn: the next column step (the loop of DrawCurves), its fill column, its segment.
  void BeginStep(int32_t x, double row);
  void Fill(const LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t yCentre, int32_t y1,
            int32_t y2, int32_t type, double blend);
  // The segment drawn through the canvas, clipped, onto a cleared patch of its layer, read back as per-pixel blend
  // weights, then the patch restored.
  void ThickLine(AnalyserCanvas& canvas, LICE_IBitmap* layer, const Color& colour, float x1, float y1, float x2,
                 float y2, float width, const Rect& clip);
  // The recording done: the fill pixels no segment touches are sorted into rows for a faster replay. False when it
  // was abandoned (the pass is then drawn directly).
  bool Finish();

  // Replays the pass onto layer. With `ordered`, step by step, calling atStep(x, row) after each (where the hover
  // marker goes, which may cover pixels of later steps); otherwise the untouched fill rows first, then the rest.
  template <class AtStep>
  void Replay(LICE_IBitmap* layer, bool ordered, AtStep&& atStep) const {
    if (ordered) {
      for (size_t s = 0; s < steps_.size(); ++s) {
        ApplyFill(layer, steps_[s]);
        ApplyBlends(layer, steps_[s]);
        atStep(steps_[s].x, steps_[s].row);
      }
      return;
    }
    ApplyRows(layer);
    for (const Step& step : steps_) {
      ApplyShared(layer, step);
      ApplyBlends(layer, step);
    }
  }

private:
  struct Step {
    int32_t x = 0;
    double row = 0.0;
    uint32_t fillAt = 0, fillEnd = 0;    // fill_ entries, one per row from fillFirst
    int32_t fillFirst = 0;
    uint32_t blendAt = 0, blendEnd = 0;  // blends_ entries
    uint32_t sharedAt = 0, sharedEnd = 0;  // shared_ entries: its fill pixels that segments touch too
  };
  // One pixel of a segment: blend towards colour by weight (256 - coverage) / 256, as the line does.
  struct PixelBlend {
    uint32_t offset = 0;  // pixel index in the layer
    uint32_t colour = 0;
    uint16_t weight = 256;
  };
  // One row of a fill column: the channel additions split into what saturates up and what saturates down.
  struct FillRow {
    uint32_t up = 0, down = 0;
  };

  // A fill pixel by its index in the layer.
  struct PixelFill {
    uint32_t offset = 0;
    FillRow add;
  };
  // Consecutive fill pixels of one row that no segment touches: rowFill_[at … at + count).
  struct RowSpan {
    uint32_t offset = 0, count = 0, at = 0;
  };

  void ApplyFill(LICE_IBitmap* layer, const Step& step) const;
  void ApplyBlends(LICE_IBitmap* layer, const Step& step) const;
  void ApplyShared(LICE_IBitmap* layer, const Step& step) const;
  void ApplyRows(LICE_IBitmap* layer) const;

  Key key_, seenKey_;
  std::vector<double> values_, seenValues_;
  std::vector<Step> steps_;
  std::vector<FillRow> fill_;
  std::vector<PixelBlend> blends_;
  std::vector<PixelFill> shared_;
  std::vector<RowSpan> spans_;
  std::vector<FillRow> rowFill_;
  std::vector<uint64_t> touched_;     // scratch: one bit per pixel of the view's columns, set where a segment blends
  std::vector<uint32_t> rowCount_;    // scratch: untouched fill pixels per row, then where each row's go
  std::vector<uint32_t> rowColumn_;   // scratch: their columns, in row order
  std::vector<ChannelDelta> deltas_;  // scratch
  std::vector<uint32_t> patch_;       // scratch: the pixels under a probed segment
  bool recording_ = false;
  bool ready_ = false;
};
