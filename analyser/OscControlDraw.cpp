// The analyser's 2D picture: background, frequency grid, the lanes from the top (side chain, receive slots, main
// lane) with their grids, status boxes, read-out, spectra, fills, captions and correlation meters, then the filter
// curves and handles, and the banners. Everything is drawn from what the frame tick left (spectra, meters, curve
// caches, the copied filter list) under the analyser mutex; nothing here changes the analysis. Every shape stays
// inside the view, and everything that belongs to a lane inside its lane.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "analyser/ColumnFills.h"
#include "analyser/OscControl.h"
#include "analyser/OscControlFrame.h"
#include "framework/IPlugBase.h"
#include "gui/GuiLook.h"
#include "gui/KQSmallControls.h"
#include "gui/KQTextInput.h"
#include "gui/NoteNames.h"
#include "vocab/FreezeAllFlag.h"
#include "vocab/Params.h"

namespace {

constexpr int32_t kHandleStripResource = 111;
constexpr int32_t kHandleStripFrames = 10;

constexpr Color kDarkGrey(255, 50, 50, 50);
constexpr Color kLightGrey(255, 192, 192, 192);
constexpr Color kStatusBlue(255, 50, 50, 192);
constexpr Color kBlack(255, 0, 0, 0);
constexpr Color kMuteYellow(255, 192, 192, 0);
constexpr Color kPhaseCyan(255, 0, 192, 192);
constexpr Color kMonoRed(255, 192, 0, 0);
constexpr Color kSwapMagenta(255, 192, 0, 192);
constexpr Color kCaptionGrey(255, 200, 200, 200);
constexpr Color kBannerDark(255, 100, 0, 0);
constexpr Color kBannerLight(255, 200, 100, 100);

constexpr Color Darker(const Color& c) {
  return Color(c.A, std::max(c.R - 50, 0), std::max(c.G - 50, 0), std::max(c.B - 50, 0));
}
constexpr Color Brighter(const Color& c, int32_t by) {
  return Color(c.A, std::min(c.R + by, 255), std::min(c.G + by, 255), std::min(c.B + by, 255));
}
constexpr Color Half(const Color& c) { return Color(c.A, c.R / 2, c.G / 2, c.B / 2); }

// What a spectrum fill or a curve fill draws from besides its rows, as a picture signature takes it: `from` is
// the row the fill starts from (the lane's base or the 0 dB row).
struct FillNote {
  Rect clip;
  Color colour;
  int32_t from, type;
  double blend;
};
// What a spectrum's segments or a curve's lines are drawn from besides their rows or values, as a picture signature
// takes them in place of the lines.
struct SegmentsNote {
  Color own, output;
  int32_t left, columns, base, kinds;  // kinds: 1 own, 2 output, 4 antialiased
};
struct CurveLinesNote {
  Rect lane;
  Color colour;
  DbRange range;
  int32_t band, left, right, columns;
  double width;  // a double: no padding bytes in the note
};

std::string Format(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

}  // namespace


const char* OscControl::LaneName(int32_t lane) const {
  const KQTextInputControl* input = nameControls_[static_cast<size_t>(lane)];
  const char* typed = input ? input->GetText() : "";
  if (lane >= kFirstReceiveLane) {
    // The slot's own name unless empty or a placeholder, then the channel's name.
    if (typed[0] != '\0' && typed[0] != '-') return typed;
    const char* channel = laneStates_[static_cast<size_t>(lane)].name;
    return channel[0] != '\0' ? channel : "-";
  }
  // Without its name input the lane is named as a fresh one is ("-").
  return input ? typed : "-";
}

bool OscControl::LaneRect(Rect& out, int32_t half) const {
  if (drawnMainIndex_ < 0 || drawnLanes_ < 1) return false;
  const int32_t h = (drawnView_.bottom - drawnView_.top - 1) / drawnLanes_;
  if (h < 1) return false;
  const int32_t top = drawnView_.top + drawnMainIndex_ * h;
  const int32_t middle = top + static_cast<int32_t>(0.5 * (h - 2));
  switch (half) {
    case 0: out = Rect(drawnView_.left, top, drawnView_.right, middle); break;
    case 1: out = Rect(drawnView_.left, middle, drawnView_.right, top + h - 2); break;
    default: out = Rect(drawnView_.left, top, drawnView_.right, top + h - 1); break;
  }
  return true;
}

OscControl::FrameGeometry OscControl::FrameGeometryOf(const AnalyserCanvas& canvas) const {
  FrameGeometry g;
  g.left = mRECT.left;
  g.top = mRECT.top;
  g.right = mRECT.right;
  g.bottom = mRECT.bottom;
  g.editorHeight = canvas.EditorHeight();
  const int32_t width = g.right - g.left + 1;
  if (frame_.columns == width && frame_.frequencies && width > 1) {
    g.columns = width;
    g.frequencies = frame_.frequencies;
  }
  g.lanes = std::max(frame_.laneCount, 1);
  g.laneHeight = (g.bottom - g.top - 1) / g.lanes;
  g.twoChannels = ParamOn(kTwoChannelsOn);
  g.midSide = ParamOn(kMidSideOn);
  g.parallel = ParamOn(kParallelOn);
  g.filled = ParamOn(kFilledOn);
  g.externFill = ParamOn(kExternFill);
  g.antiAlias = ParamOn(kAntialiasOn);
  g.gridBack = ParamOn(kGridBack);
  g.gridBottom = ParamOn(kGridBottom);
  g.showPost = ParamOn(kShowPost);
  g.filterInfo = ParamOn(kFilterInfoOn);
  g.blendMethod = ParamInt(kBlendMethod);
  g.blend = Param(kBlend);
  g.signalTop = Param(kSignalTop);
  g.signalBottom = Param(kSignalBottom);
  g.range = VerticalRange();
  g.mainVisible = visible_[kMainLane];
  g.threeD = ParamOn(k3dMode);
  return g;
}

ViewUnderlay::Key OscControl::UnderlayKey(const LICE_IBitmap& layer, const FrameGeometry& g) const {
  ViewUnderlay::Key key;
  key.view = mRECT;
  key.layerWidth = layer.getWidth();
  key.layerHeight = layer.getHeight();
  key.layerSpan = layer.getRowSpan();
  key.editorHeight = g.editorHeight;
  key.columns = g.columns;
  key.background = look_.background;
  key.grid = look_.view;
  key.gridLine = look_.viewThreeQuarters;
  key.dbLine = look_.viewHalf;
  key.gridBottom = g.gridBottom;
  key.gridBack = g.gridBack;
  key.dbGrid = ParamInt(kFunction) == 0;
  key.range = g.range;
  return key;
}

void OscControl::DrawFrame(AnalyserCanvas& canvas) {
  std::lock_guard<std::mutex> lock(mutex_);
  receivedCount_ = 0;
  drawnMainIndex_ = -1;
  if (!handleStrip_.bitmap) handleStrip_ = canvas.LoadBitmap(kHandleStripResource, "resources/img/Circ.png", kHandleStripFrames);

  FrameGeometry g = FrameGeometryOf(canvas);
  if (!g.threeD && renderer3DAttached_) End3D();

  // Bypassed, or before the first frame step, or too small for a lane: the banners alone.
  const bool content = !ParamOn(kBypass) && frame_.visibleLanes > 0 && g.laneHeight >= 2;
  // The background and the grids come first; with one lane and one band the dB grid directly after them (the first
  // lane draws it before anything else), and then all of it can be kept.
  LICE_IBitmap* layer = canvas.Layer();
  ViewUnderlay::Key underlay;
  const bool keepUnderlay = content && !g.threeD && g.lanes == 1 && !g.twoChannels && g.columns > 0 && layer &&
                            canvas.ReplaysOnLayer() &&
                            static_cast<int64_t>(mRECT.W()) * mRECT.H() <= ViewUnderlay::kMaxPixels;
  bool underlayKept = false;
  if (keepUnderlay) {
    underlay = UnderlayKey(*layer, g);
    underlayKept = underlay_.Matches(underlay, g.frequencies);
  }
  if (underlayKept) {
    underlay_.Restore(layer);
    g.firstLane[0] = !underlay.dbGrid;
  } else {
    canvas.FillRect(look_.background, mRECT);
  }
  if (content) {
    drawnView_ = mRECT;
    drawnLanes_ = g.lanes;
    if (g.threeD) Begin3DFrame(canvas, g);

    if (g.threeD) Draw3DFrequencyGrid(canvas, g);
    if (g.columns > 0 && !g.threeD && !underlayKept) DrawFrequencyGrid(canvas, g);

    if (keepUnderlay && !underlayKept) {
      if (underlay.dbGrid) {
        DrawDbGrid(canvas, g, 2);
        g.firstLane[0] = false;
      }
      underlay_.Keep(layer, underlay, g.frequencies);
    }

    DrawLanes(canvas, g);
    DrawLinkLines(canvas, true, look_.view);
    DrawRubberBand(canvas, g);

    const Color mainColour = LaneColour(kMainLane);
    if (g.twoChannels) {
      DrawFilterCurve(canvas, g, 0, mainColour);
      DrawFilterCurve(canvas, g, 1, mainColour);
    } else {
      DrawFilterCurve(canvas, g, 2, mainColour);
    }
    if (g.threeD) renderer3D_.Render();
  }
  DrawBanners(canvas);
}

// A line and a label at the first column that reaches each grid frequency.
void OscControl::DrawFrequencyGrid(AnalyserCanvas& canvas, const FrameGeometry& g) {
  gridText_.color = look_.view;
  // Labels need 800 pixels across and their 14 rows at the bottom.
  const bool labels = g.right - g.left >= 800 && g.bottom - 14 >= g.top;
  for (int32_t f : kGridFrequencies) {
    const int32_t column = g.GridColumn(f);
    if (column < 0) continue;
    const int32_t x = g.left + column;
    if (g.gridBottom) canvas.Line(look_.viewThreeQuarters, x, g.top, x, g.bottom - 1);
    if (labels && x < g.right - 30) {
      std::string label;
      FormatFrequencyLabel(f, label);
      canvas.Text(gridText_, label.c_str(), Rect(x + 2, g.bottom - 14, x + 30, g.bottom));
    }
  }
}

Color OscControl::LaneColour(int32_t lane) const {
  if (lane == kMainLane) return ColorFromPacked(ParamInt(kSendColor));
  if (lane == kSideChainLane) return ColorFromPacked(ParamInt(kSideChainColor));
  // A receive slot without a colour of its own shows its channel's.
  int32_t packed = ParamInt(ReceiveSlotParamIndex(lane - kFirstReceiveLane + 1, kReceiveColorField));
  if (packed == 0) packed = laneStates_[static_cast<size_t>(lane)].colour;
  return ColorFromPacked(packed);
}

// The lanes from the top: side chain, receive slots 1 … 8, then the main lane, drawn whether shown or not.
void OscControl::DrawLanes(AnalyserCanvas& canvas, FrameGeometry& g) {
  int32_t index = 0, ordinal = 0;
  const auto draw = [&](int32_t lane) {
    LaneDraw d;
    d.lane = lane;
    d.index = index;
    d.ordinal = ordinal++;
    d.inView = index < g.lanes;
    d.base = LaneColour(lane);
    d.dark = Darker(d.base);
    d.bright = Brighter(d.base, static_cast<int32_t>(Param(kContour) * 75.0));
    for (int32_t s = 0; s < frame_.spectrumCount; ++s) {
      const LaneSpectrum& spectrum = spectra_[static_cast<size_t>(s)];
      if (spectrum.lane != lane || spectrum.band < 0 || spectrum.band > 2) continue;
      (spectrum.output ? d.output : d.own)[spectrum.band] = &spectrum;
    }
    if (lane == kMainLane && d.inView) drawnMainIndex_ = index;
    DrawLane(canvas, g, d);
    if (g.lanes > 1) ++index;
  };
  if (visible_[kSideChainLane]) draw(kSideChainLane);
  for (int32_t lane = kFirstReceiveLane; lane < kNumAnalyserLanes; ++lane) {
    if (visible_[lane]) draw(lane);
  }
  draw(kMainLane);
  if (!g.mainVisible) drawnMainIndex_ = -1;
}

// The rubber band of a drag on empty space.
void OscControl::DrawRubberBand(AnalyserCanvas& canvas, const FrameGeometry& g) {
  const AnalyserInteraction& a = interaction_;
  if (!a.dragActive || a.handleDrag || a.linking || g.threeD) return;
  const Blend copy(kBlendClobber, 0.4f);
  const int32_t from = std::clamp(std::min(a.dragStartX, a.dragCurrentX), g.left, g.right);
  const int32_t to = std::clamp(std::max(a.dragStartX, a.dragCurrentX), g.left, g.right);
  canvas.FillRect(look_.viewThreeQuarters, Rect(from, g.top, to, g.bottom), &copy);
}

void OscControl::DrawLane(AnalyserCanvas& canvas, FrameGeometry& g, const LaneDraw& lane) {
  const int32_t bands[2] = {g.twoChannels ? 0 : 2, 1};
  for (int32_t b = 0; b < (g.twoChannels ? 2 : 1); ++b) {
    const int32_t band = bands[b];
    if (ParamInt(kFunction) == 0) DrawSpectrum(canvas, g, lane, band);
    // Each lane is drawn before the next is queued; the meter comes after it, so that it stays on top (choice).
    if (g.threeD) renderer3D_.Render();
    if (band != 1) DrawCorrelationMeter(canvas, g, lane);
    g.firstLane[band == 1 ? 1 : 0] = false;
  }
}

void OscControl::DrawSpectrum(AnalyserCanvas& canvas, FrameGeometry& g, const LaneDraw& lane, int32_t band) {
  const bool isMain = lane.lane == kMainLane;
  if (g.lanes == 1 && g.firstLane[band == 1 ? 1 : 0]) DrawDbGrid(canvas, g, band);
  if (!lane.inView) return;
  if (band != 1 && (lane.index == 0 || g.lanes > 1) && !g.threeD) DrawStatusBox(canvas, g, lane, band);
  if (isMain) DrawReadOut(canvas, g, band);

  const int32_t bandTop = g.BandTop(lane.index, band);
  const int32_t base = g.BandBase(lane.index, band);
  const LaneSpectrum* own = isMain && !g.showPost ? nullptr : lane.own[band];
  const LaneSpectrum* output = isMain ? lane.output[band] : nullptr;
  if ((!isMain || g.mainVisible) && g.columns > 0 && g.threeD) Draw3DColumns(g, lane, band, own, output);
  if ((!isMain || g.mainVisible) && g.columns > 0 && !g.threeD) {
    if (g.parallel && base + 1 < g.bottom - 1) canvas.Line(lane.dark, g.left, base + 1, g.right - 1, base + 1);
    LICE_IBitmap* layer = canvas.Layer();
    const Rect bandRect(g.left, bandTop, g.right, base + 1);
    const LaneSpectrum* filledFrom = isMain ? (g.filled ? output : nullptr) : (g.externFill ? own : nullptr);
    const AnalyserInteraction& a = interaction_;
    const bool hoverHere = g.lanes == 1 && a.hoverOn && a.hoverY >= bandTop && a.hoverY <= base;
    // Whole rows: an antialiased line that starts between rows reaches a pixel beyond its first column.
    const auto rowOf = [&](const LaneSpectrum* s, int32_t j) {
      return s ? std::round(g.ValueRow(lane.index, band, g.DisplayValue(s->smoothed[j], band))) : static_cast<double>(base);
    };
    double previousOwn = base, previousOutput = base;
    // A curve segment, doubled one row lower while both ends lie above the base.
    const auto segment = [&](const Color& colour, float x0, double y0, float x1, double y1) {
      canvas.Line(colour, x0, static_cast<float>(y0), x1, static_cast<float>(y1), g.antiAlias);
      if (y0 < base && y1 < base) {
        canvas.Line(colour, x0, static_cast<float>(y0 + 1), x1, static_cast<float>(y1 + 1), g.antiAlias);
      }
    };
    // The segments of column x touch only columns x − 1 and x, so every column can be shaded before any segment
    // is drawn, all at once; the hover marker reaches further and needs the column-by-column order.
    const bool markerHere = hoverHere && a.hoverX >= g.left && a.hoverX < g.left + g.columns - 1;
    if (filledFrom) {
      shadeRows_.resize(static_cast<size_t>(g.columns));
      for (int32_t j = 0; j + 1 < g.columns; ++j) {
        shadeRows_[static_cast<size_t>(j)] = static_cast<int32_t>(std::lround(rowOf(filledFrom, j)));
      }
      const FillNote note{bandRect, lane.dark, base, g.blendMethod, g.blend};
      canvas.Note(&note, sizeof note);
      canvas.Note(shadeRows_.data(), sizeof(int32_t) * static_cast<size_t>(g.columns - 1));
      if (!markerHere) {
        ShadeSpectrumColumns(layer, bandRect, lane.dark, g.left, g.columns - 1, shadeRows_.data(), base,
                             g.blendMethod, g.blend);
      }
    }
    // Summed up, the segments are their rows.
    const bool sums = canvas.SumsUp();
    if (sums) segmentRows_.clear();
    for (int32_t j = 0; j + 1 < g.columns; ++j) {
      const int32_t x = g.left + j;
      const float previousX = static_cast<float>(std::max(x - 1, g.left));
      const double ownRow = rowOf(own, j), outputRow = rowOf(output, j);
      if (filledFrom && markerHere) {
        ShadeSpectrumColumn(layer, bandRect, lane.dark, x, shadeRows_[static_cast<size_t>(j)], base, g.blendMethod,
                            g.blend);
      }
      if (sums) {
        segmentRows_.push_back(ownRow);
        segmentRows_.push_back(outputRow);
      } else {
        if (own) segment(lane.base, previousX, previousOwn, static_cast<float>(x), ownRow);
        if (output) segment(lane.bright, previousX, previousOutput, static_cast<float>(x), outputRow);
      }
      if (hoverHere && a.hoverX == x) DrawMarker(canvas, g, look_.view, x, output ? outputRow : base, bandTop, base + 1);
      previousOwn = ownRow;
      previousOutput = outputRow;
    }
    if (sums) {
      const SegmentsNote note{lane.base, lane.bright, g.left, g.columns, base,
                              (own ? 1 : 0) | (output ? 2 : 0) | (g.antiAlias ? 4 : 0)};
      canvas.Note(&note, sizeof note);
      canvas.Note(segmentRows_.data(), sizeof(double) * segmentRows_.size());
    }
  }
  if (!g.threeD) DrawLaneCaption(canvas, g, lane, band);
  if (lane.lane >= kFirstReceiveLane) DrawReceivedCurves(canvas, g, lane, band);
}

void OscControl::DrawDbGrid(AnalyserCanvas& canvas, const FrameGeometry& g, int32_t band) {
  if (!g.gridBack) return;
  // The band of the whole view: lanes overlaid.
  const int32_t h = g.bottom - g.top - 1;
  const int32_t yTop = g.top + (band == 1 ? h / 2 : 0);
  const int32_t yBottom = g.top + (band == 0 ? h / 2 : h);
  if (yBottom - yTop < 2) return;
  if (g.threeD) {
    Draw3DDbGrid(canvas, g, yTop, yBottom);
    return;
  }
  const double low = g.range.low, high = g.range.high;
  const auto rowOf = [&](double db) { return yBottom - (db - low) * (yBottom - yTop) / (high - low); };
  // Two rows thick: the row and the one above it, kept inside the band.
  const auto thick = [&](int32_t y) {
    const int32_t upper = std::clamp(y - 1, yTop, yBottom - 1);
    canvas.FillRect(kDarkGrey, Rect(g.left, upper, g.right, upper + 2));
  };
  if (band == 0) thick(yBottom);
  thick(static_cast<int32_t>(std::clamp(rowOf(0.0), static_cast<double>(yTop), static_cast<double>(yBottom))));
  gridText_.color = look_.view;
  for (int32_t d = -84; d <= 84; d += 6) {
    if (d < low || d > high) continue;
    // The row of a line on the range's top end can come out a hair above the band and be cut to the row above
    // the view, which no frame of the view repaints: held inside the band.
    const int32_t y = std::clamp(static_cast<int32_t>(rowOf(d)), yTop, yBottom);
    canvas.Line(look_.viewHalf, g.left, y, g.right - 1, y);
    if (y - 10 < yTop || y + 10 > yBottom || g.editorHeight <= 460 || g.right - g.left < 100) continue;
    const int32_t a = d > 0 ? -10 : (d == 0 ? -5 : 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d dB", d);
    gridText_.align = kAlignNear;
    canvas.Text(gridText_, text, Rect(g.left + 5, y + a, g.left + 50, y + a + 10));
    gridText_.align = kAlignFar;
    canvas.Text(gridText_, text, Rect(g.right - 50, y + a, g.right - 5, y + a + 10));
  }
  gridText_.align = kAlignNear;
}

void OscControl::DrawStatusBox(AnalyserCanvas& canvas, const FrameGeometry& g, const LaneDraw& lane, int32_t band) {
  if (!g.filterInfo || lane.lane == kSideChainLane) return;
  const int32_t y = g.BandTop(lane.index, band) + 3;
  // A band too low for the boxes shows none.
  if (g.BandBase(lane.index, band) - y < 12) return;
  double gain = 0.0, pan = 0.0;
  bool marks[4] = {};
  if (lane.lane == kMainLane) {
    gain = Param(kOutputGain);
    pan = Param(kMixPan);
    marks[0] = ParamOn(kAudioMuteOn);
    marks[1] = ParamOn(kPhaseOn);
    marks[2] = ParamOn(kMonoOn);
    marks[3] = ParamOn(kSwapLROn);
  } else {
    const ReceivedChannelState& s = laneStates_[static_cast<size_t>(lane.lane)];
    gain = s.gain;
    pan = s.pan;
    marks[0] = s.mute;
    marks[1] = s.phase;
    marks[2] = s.mono;
    marks[3] = s.swap;
  }
  int32_t x = g.left + (g.lanes == 1 ? 40 : 5);
  // Each box only while it fits beside the ones before it.
  if (gain != 0.0 && x + 30 <= g.right) {
    const PlugParam* param = GetPlug() ? GetPlug()->GetParam(kOutputGain) : nullptr;
    const std::string text = param ? param->GetDisplayForHost(gain) : Format("%.1f", gain);
    canvas.FillRoundRect(kLightGrey, Rect(x, y, x + 30, y + 11), 3.0f);
    gainText_.color = kBlack;
    canvas.Text(gainText_, text.c_str(), Rect(x, y, x + 30, y + 11));
    x += 32;
  }
  if (pan != 0.0 && x + 31 <= g.right) {
    canvas.FillRoundRect(kStatusBlue, Rect(x, y, x + 31, y + 11), 3.0f);
    const int32_t c = static_cast<int32_t>(x + 15.5);
    canvas.Line(kBlack, c, y + 1, c, y + 9);
    canvas.FillCircle(kBlack, static_cast<float>(static_cast<int32_t>(c + 12.0 * pan / 100.0)), y + 5.0f, 2.0f);
    x += 33;
  }
  static constexpr const char* kLetters[4] = {"M", "P", "O", "S"};
  static constexpr Color kMarkColours[4] = {kMuteYellow, kPhaseCyan, kMonoRed, kSwapMagenta};
  markText_.color = kBlack;
  for (int32_t m = 0; m < 4; ++m) {
    const int32_t boxWidth = m == 2 ? 12 : 11;
    if (!marks[m] || x + boxWidth > g.right) continue;
    canvas.FillRect(kMarkColours[m], Rect(x, y, x + boxWidth, y + 11));
    canvas.Text(markText_, kLetters[m], Rect(x, y, x + boxWidth, y + 11));
    x += boxWidth + 2;
  }
}

void OscControl::DrawReadOut(AnalyserCanvas& canvas, const FrameGeometry& g, int32_t band) {
  const AnalyserInteraction& a = interaction_;
  const int32_t h = g.bottom - g.top - 1;
  const int32_t yTop = g.top + (band == 1 ? h / 2 : 0);
  const int32_t yBottom = g.top + (band == 0 ? h / 2 : h);
  if (!a.hoverOn || a.hoverY < yTop || a.hoverY > yBottom || a.hoverX < g.left || a.hoverX >= g.right) return;
  if (g.threeD) {
    Draw3DHover(g);
  } else {
    canvas.Line(look_.viewThreeQuarters, a.hoverX, g.top, a.hoverX, g.bottom - 1, g.antiAlias);
    canvas.Line(look_.viewThreeQuarters, g.left, a.hoverY, g.right - 1, a.hoverY, g.antiAlias);
  }
  // Two lines of text at the top, cut to the view's width; none in a view too low for them.
  if (g.lanes != 1 || yBottom <= yTop || g.bottom - g.top < 40) return;
  const double db = g.range.low + (yBottom - a.hoverY) * (g.range.high - g.range.low) / (yBottom - yTop);
  // The output's amplitude at the column, as its curve shows it: a full-scale sine reads -6.02 dB / 50 %.
  double m = 0.0, frequency = 0.0;
  const int32_t j = a.hoverX - g.left;
  if (g.columns > 0 && j < g.columns) {
    frequency = g.frequencies[j];
    for (int32_t s = 0; s < frame_.spectrumCount; ++s) {
      const LaneSpectrum& spectrum = spectra_[static_cast<size_t>(s)];
      if (spectrum.lane == kMainLane && spectrum.output && spectrum.band == band) m = spectrum.values[j];
    }
  }
  // Two decimals, never "-0.00".
  const auto shown = [](double v) { return std::fabs(v) < 0.005 ? 0.0 : v; };
  char first[96];
  std::snprintf(first, sizeof first, "%.2f dB / %.2f %% (%.2f dB / %.2f %%)", shown(db),
                100.0 * std::pow(10.0, db / 20.0), shown(20.0 * std::log10(std::max(m, 1e-10))), 100.0 * m);
  char second[64];
  int cents = 0;
  bool below = false;
  const char* note = FrequencyToNote(frequency, &cents, &below);
  if (note && note[0] != '\0') {
    std::snprintf(second, sizeof second, "%.2f Hz / %s %c%d ct", frequency, note, below ? '-' : '+', cents);
  } else {
    std::snprintf(second, sizeof second, "%.2f Hz", frequency);
  }
  largeText_.color = look_.view;
  largeText_.align = kAlignCenter;
  largeText_.clip = 1;
  canvas.Text(largeText_, first, Rect(g.left, g.top, g.right, g.top + 20));
  canvas.Text(largeText_, second, Rect(g.left, g.top + 20, g.right, g.top + 40));
  largeText_.clip = 0;
}

void OscControl::DrawLaneCaption(AnalyserCanvas& canvas, const FrameGeometry& g, const LaneDraw& lane, int32_t band) {
  if (g.lanes < 2) return;
  const char* name = LaneName(lane.lane);
  if (name[0] == '\0') return;
  char prefix[24];
  if (lane.lane == kMainLane) {
    std::snprintf(prefix, sizeof prefix, "M:");
  } else if (lane.lane == kSideChainLane) {
    std::snprintf(prefix, sizeof prefix, "SC:");
  } else {
    std::snprintf(prefix, sizeof prefix, "R%d/%d:", lane.lane - kFirstReceiveLane + 1,
                  laneChannels_[static_cast<size_t>(lane.lane)]);
  }
  const char* suffix = band == 0 ? (g.midSide ? " (M)" : " (L)") : band == 1 ? (g.midSide ? " (S)" : " (R)") : "";
  char text[24 + KQTextInputControl::kTextCapacity + 8];
  std::snprintf(text, sizeof text, "%s %s%s", prefix, name, suffix);
  const int32_t y = g.BandTop(lane.index, band);
  // Only where the band has room for the line.
  if (g.BandBase(lane.index, band) - y < 15) return;
  // A long name runs on to the view's edge, not beyond.
  largeText_.align = kAlignNear;
  largeText_.clip = 1;
  largeText_.color = kBlack;
  canvas.Text(largeText_, text, Rect(g.left + 6, y + 1, g.right, y + 15));
  largeText_.color = kCaptionGrey;
  canvas.Text(largeText_, text, Rect(g.left + 5, y, g.right, y + 15));
  largeText_.clip = 0;
}

void OscControl::DrawCorrelationMeter(AnalyserCanvas& canvas, const FrameGeometry& g, const LaneDraw& lane) {
  if (!frame_.meterShown[lane.lane] || !lane.inView) return;
  // The lane's vertical centre, 10 rows up; the bar stays inside the lane.
  const int32_t laneTop = g.LaneTop(lane.index);
  const int32_t row = laneTop + g.laneHeight / 2 - 10;
  DrawCorrelationBar(canvas, g.left, g.right, row, frame_.correlation[lane.lane],
                     Rect(g.left, laneTop, g.right, std::min(laneTop + g.laneHeight + 1, g.bottom)));
}

void OscControl::DrawCurves(AnalyserCanvas& canvas, const FrameGeometry& g, const Rect& lane, int32_t band,
                            const std::vector<double> (&values)[2], const Color& colour, const Color& fill, float width,
                            bool filled, double z, int32_t replay) {
  const double zero = ZeroDbRow(g.range, band, lane);
  if (g.parallel && !g.threeD) canvas.Line(fill, g.left, static_cast<float>(zero), g.right - 1, static_cast<float>(zero));
  // The line's half width inside the lane.
  const double upper = lane.top + 1.5, lower = lane.bottom - 1.5;
  const AnalyserInteraction& a = interaction_;
  // The circle marks the curve of the band under the pointer only; the shared middle row is the upper band's,
  // as it is for a drag.
  const BandRows rows = GainBand(lane, band);
  const int32_t hoverTop = band == 1 ? rows.top + 1 : lane.top, hoverBottom = band == 0 ? rows.bottom + 1 : lane.bottom;
  const bool hoverHere = a.hoverOn && a.hoverY >= hoverTop && a.hoverY < hoverBottom;
  LICE_IBitmap* layer = canvas.Layer();
  const Rect clip(g.left, lane.top, g.right, lane.bottom);
  const int32_t zeroRow = static_cast<int32_t>(zero);
  for (int32_t pass = band == 2 ? 0 : band; pass <= (band == 2 ? 1 : band); ++pass) {
    const double* curve = values[pass].data();
    if (g.threeD) {
      Draw3DCurve(g, lane, band, curve, colour, z);
      continue;
    }
    if (filled) {
      const FillNote note{clip, fill, zeroRow, g.blendMethod, g.blend};
      canvas.Note(&note, sizeof note);
      canvas.Note(curve, sizeof(double) * static_cast<size_t>(std::max(g.columns, 0)));
    }
    const auto marker = [&](int32_t x, double row) {
      if (hoverHere && a.hoverX == x && x < g.right) DrawMarker(canvas, g, colour, x, row, lane.top, lane.bottom);
    };
    // The pass edge by edge (a value lies on each pixel edge), drawn or recorded alike: fn(x, previous row, row,
    // whether a segment of the line comes from the previous row, whether x starts a column of the view). The
    // segments run from the view's left edge to its right one, their width clipped where it reaches out (choice:
    // to the fills' rectangle, the view's columns and the lane's rows).
    const auto forEachEdge = [&](auto&& fn) {
      double previous = 0.0;
      for (int32_t j = 0; j < g.columns; ++j) {
        const int32_t x = g.left + j;
        const double row = std::clamp(CurveRow(curve[j], g.range, band, lane), upper, lower);
        fn(x, previous, row, j > 0, j + 1 < g.columns);
        previous = row;
      }
    };
    if (layer && canvas.ReplaysOnLayer() && g.columns > 0 && CurveReplay::Replayable(filled, g.blendMethod, colour)) {
      CurveReplay& kept = curveReplays_[static_cast<size_t>(replay + pass)];
      CurveReplay::Key key;
      key.lane = lane;
      key.clip = clip;
      key.band = band;
      key.left = g.left;
      key.right = g.right;
      key.columns = g.columns;
      key.zero = zeroRow;
      key.layerWidth = layer->getWidth();
      key.layerHeight = layer->getHeight();
      key.layerSpan = layer->getRowSpan();
      key.range = g.range;
      key.colour = colour;
      key.fill = fill;
      key.width = width;
      key.filled = filled;
      key.blendMethod = g.blendMethod;
      key.blend = g.blend;
      bool replaying = kept.Matches(key, curve);
      if (!replaying && kept.Settled(key, curve)) {
        // Recorded without drawing, the same steps as below, then replayed like any later frame.
        kept.Begin(key, curve);
        forEachEdge([&](int32_t x, double previous, double row, bool segment, bool column) {
          kept.BeginStep(x, row);
          if (filled && column) {
            kept.Fill(layer, clip, fill, x, zeroRow, zeroRow, static_cast<int32_t>(std::lround(row)), g.blendMethod,
                      g.blend);
          }
          if (segment) {
            kept.ThickLine(canvas, layer, colour, static_cast<float>(x - 1), static_cast<float>(previous),
                           static_cast<float>(x), static_cast<float>(row), width, clip);
          }
        });
        replaying = kept.Finish();
      }
      if (replaying) {
        // The marker may cover fill pixels of later columns: then the steps go in their order.
        const bool markerHere = hoverHere && a.hoverX >= g.left && a.hoverX < g.left + g.columns - 1;
        kept.Replay(layer, markerHere, marker);
        continue;
      }
    }
    if (canvas.SumsUp()) {
      // The lines are made from the values (noted above only when filled) and these.
      const CurveLinesNote note{lane, colour, g.range, band, g.left, g.right, g.columns, width};
      canvas.Note(&note, sizeof note);
      if (!filled) canvas.Note(curve, sizeof(double) * static_cast<size_t>(std::max(g.columns, 0)));
      const int32_t j = a.hoverX - g.left;
      if (hoverHere && j >= 0 && j + 1 < g.columns) {
        marker(a.hoverX, std::clamp(CurveRow(curve[j], g.range, band, lane), upper, lower));
      }
      continue;
    }
    forEachEdge([&](int32_t x, double previous, double row, bool segment, bool column) {
      if (filled && column) {
        FillGradientColumns(layer, clip, fill, x, zeroRow, zeroRow, static_cast<int32_t>(std::lround(row)),
                            g.blendMethod, g.blend);
      }
      if (segment) {
        canvas.ThickLine(colour, static_cast<float>(x - 1), static_cast<float>(previous), static_cast<float>(x),
                         static_cast<float>(row), width, &clip);
      }
      marker(x, row);
    });
  }
}

void OscControl::DrawReceivedCurves(AnalyserCanvas& canvas, const FrameGeometry& g, const LaneDraw& lane,
                                    int32_t band) {
  const int32_t k = lane.lane - kFirstReceiveLane;
  const ReceivedCurve& rc = receivedCurves_[static_cast<size_t>(k)];
  if (!rc.list || g.columns == 0) return;
  const Rect rect = g.CurveLane(lane.index);
  if (rect.bottom - rect.top < 4) return;
  const int32_t count = std::clamp(rc.list->count, 0, kChannelFilterCapacity);
  const bool current = rc.curve.valid && rc.curve.columnsVersion == columnsVersion_;
  if (showCurves_ && count > 0 && current) {
    DrawCurves(canvas, g, rect, band, rc.curve.values, lane.base, Half(lane.base), 2.0f, g.externFill && g.parallel,
               g.LaneZ(lane.ordinal), kOwnReplays + 4 * k + ReplaySlot(band));
  }
  if (!showHandles_) return;
  const BandRows rows = GainBand(rect, band);
  for (int32_t i = 0; i < count && receivedCount_ < kMaxReceivedHandles; ++i) {
    const ChannelFilter& f = rc.list->filters[static_cast<size_t>(i)];
    if (band != 2 && f.channel != kBothChannels && f.channel != band) continue;
    const HandlePlace p = PlaceHandle(g.frequencies, g.columns, g.left, g.right, rows, g.range, f.frequency,
                                      HandleGain(f.type, f.gain));
    if (!g.Holds(p)) continue;
    ReceivedHandle& r = receivedHandles_[static_cast<size_t>(receivedCount_++)];
    r = ReceivedHandle{};
    r.identifier = f.identifier;
    r.slot = k + 1;
    r.channelNumber = rc.channel;
    r.index = i;
    r.rect = Rect(p.x - 15, p.y - 15, p.x + 15, p.y + 15);
    r.band = Rect(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
    r.x = p.x;
    r.y = p.y;
    r.colour = lane.base;
    r.type = f.type;
    r.bandIndex = band;
    r.locked = f.locked != 0;
    r.enabled = f.enabled != 0;
    r.clamped = p.clamped;
    r.midiMapped = MidiMapped(f.identifier);
  }
}

void OscControl::DrawFilterCurve(AnalyserCanvas& canvas, const FrameGeometry& g, int32_t band, const Color& colour) {
  Rect lane;
  const bool main = g.mainVisible && LaneRect(lane, 2) && lane.bottom - lane.top >= 4;
  if (showCurves_ && main && handleCount_ > 0 && g.columns > 0 && ownCurve_.valid &&
      ownCurve_.columnsVersion == columnsVersion_) {
    Color curve = colour;
    if (band == 0) curve = g.midSide ? Color(255, 255, 255, 100) : Color(255, 100, 255, 100);
    if (band == 1) curve = g.midSide ? Color(255, 100, 100, 255) : Color(255, 255, 100, 100);
    DrawCurves(canvas, g, lane, band, ownCurve_.values, curve, Half(colour), 3.0f, g.filled, g.LaneZ(g.visibleLanes - 1),
               ReplaySlot(band));
  }
  if (!showHandles_) return;
  DrawReceivedHandles(canvas, g, band);
  if (main && g.columns > 0) DrawOwnHandles(canvas, g, band, lane, colour);
}

void OscControl::DrawOwnHandles(AnalyserCanvas& canvas, const FrameGeometry& g, int32_t band, const Rect& lane,
                                const Color& colour) {
  const int32_t slot = band == 1 ? 1 : 0;
  if (band != 1) {
    for (int32_t i = 0; i < handleCount_; ++i) {
      FilterHandle& h = handles_[static_cast<size_t>(i)];
      h.shown[0] = h.shown[1] = false;
    }
  }
  const BandRows rows = GainBand(lane, band);
  const AnalyserInteraction& a = interaction_;
  for (int32_t i = 0; i < handleCount_; ++i) {
    FilterHandle& h = handles_[static_cast<size_t>(i)];
    if (band != 2 && h.channel != kBothChannels && h.channel != band) continue;
    const HandlePlace p =
        PlaceHandle(g.frequencies, g.columns, g.left, g.right, rows, g.range, h.frequency, HandleGain(h.type, h.gain));
    if (!g.Holds(p)) continue;
    int32_t frameBase = 0;
    if (h.channel == kLeftMid) frameBase = g.midSide ? 3 : 1;
    if (h.channel == kRightSide) frameBase = g.midSide ? 4 : 2;
    const Blend weight(kBlendNone, p.clamped || !h.enabled ? 0.5f : 0.8f);
    canvas.BitmapFrame(handleStrip_, Rect(p.x - 14, p.y - 14, p.x + 15, p.y + 15), frameBase + (h.selected ? 6 : 1),
                       &weight);
    h.rect[slot] = Rect(p.x - 15, p.y - 15, p.x + 15, p.y + 15);
    h.shown[slot] = true;
    h.clamped[slot] = p.clamped;
    const bool hovered = a.hoveredFilter == i && (a.hoveredSlot == slot || band == 2);
    DrawHandleLabel(canvas, h.type, Rect(p.x - 5, p.y - 7, p.x + 6, p.y + 3), hovered, h.locked,
                    Rect(p.x - 5, p.y - 7, p.x + 6, p.y + 7));
    if (h.midiMapped) {
      canvas.FillCircle(colour, h.selected ? p.x + 11.0f : p.x + 9.0f, h.selected ? p.y - 12.0f : p.y - 10.0f, 1.5f);
    }
    if (h.selected) DrawSelectionDots(canvas, g, p.x, p.y, 15.0, colour);
  }
}

void OscControl::DrawReceivedHandles(AnalyserCanvas& canvas, const FrameGeometry& g, int32_t band) {
  const AnalyserInteraction& a = interaction_;
  // A received handle stays selected until an own filter is selected again (the filter row, a press).
  bool ownSelected = false;
  for (int32_t i = 0; i < handleCount_; ++i) ownSelected = ownSelected || handles_[static_cast<size_t>(i)].selected;
  for (int32_t i = 0; i < receivedCount_; ++i) {
    const ReceivedHandle& r = receivedHandles_[static_cast<size_t>(i)];
    if (r.bandIndex != band) continue;
    const Blend weight(kBlendNone, r.clamped || !r.enabled ? 0.3f : 0.6f);
    canvas.FillCircle(r.colour, static_cast<float>(r.x), static_cast<float>(r.y), 9.0f, &weight);
    canvas.FillCircle(r.colour, static_cast<float>(r.x), static_cast<float>(r.y), 7.0f, &weight);
    if (!ownSelected && !a.selectedReceived.IsZero() && a.selectedReceived == r.identifier) {
      DrawSelectionDots(canvas, g, r.x, r.y, 13.0, r.colour);
    }
    DrawHandleLabel(canvas, r.type, Rect(r.x - 5, r.y - 6, r.x + 6, r.y + 3), a.hoveredRecord == i, r.locked,
                    Rect(r.x - 4, r.y - 6, r.x + 5, r.y + 6));
    if (r.midiMapped) canvas.FillCircle(r.colour, r.x + 7.0f, r.y - 10.0f, 1.5f);
  }
}

void OscControl::DrawHandleLabel(AnalyserCanvas& canvas, int32_t type, const Rect& box, bool hovered, bool locked,
                                 const Rect& bars) {
  // The background colour shows through the handle; a hovered one pulses brighter.
  const int32_t raise = hovered ? static_cast<int32_t>(interaction_.triangle * 128.0) : 0;
  const Color label = Brighter(Color(160, look_.background.R, look_.background.G, look_.background.B), raise);
  handleText_.color = label;
  canvas.Text(handleText_, FilterTypeShortName(type), box);
  if (locked) {
    canvas.Line(label, bars.left, bars.bottom, bars.right, bars.bottom);
    canvas.Line(label, bars.left, bars.top, bars.right, bars.top);
  }
}

void OscControl::DrawMarker(AnalyserCanvas& canvas, const FrameGeometry& g, const Color& colour, int32_t x, double y,
                            int32_t top, int32_t bottom) {
  // Held inside the rows and the view, with a pixel to spare for the antialiased edge; none where it cannot fit.
  constexpr int32_t kReach = 4;
  if (g.right - g.left <= 2 * kReach + 1 || bottom - top <= 2 * kReach + 1) return;
  canvas.Circle(colour, static_cast<float>(std::clamp(x, g.left + kReach, g.right - 1 - kReach)),
                static_cast<float>(std::clamp(y, static_cast<double>(top + kReach), static_cast<double>(bottom - 1 - kReach))),
                3.0f, g.antiAlias);
}

void OscControl::DrawSelectionDots(AnalyserCanvas& canvas, const FrameGeometry& g, int32_t x, int32_t y,
                                   double radius, const Color& colour) {
  const AnalyserInteraction& a = interaction_;
  // Round the handle once a second, the other way round while an inverted link is being built.
  const double s = a.linking && a.linkInverted ? 1.0 : -1.0;
  const double turn = 2.0 * std::numbers::pi * a.phase;
  const double dx = radius * s * std::sin(turn), dy = radius * std::sin(turn + std::numbers::pi / 2.0);
  for (const double side : {1.0, -1.0}) {
    const double cx = x + 0.5 + side * dx, cy = y + 0.5 + side * dy;
    // A dot that would leave the view is left out.
    if (cx - 3.0 < g.left || cx + 3.0 > g.right - 1 || cy - 3.0 < g.top || cy + 3.0 > g.bottom - 1) continue;
    canvas.FillCircle(colour, static_cast<float>(cx), static_cast<float>(cy), 3.0f);
  }
}

void OscControl::DrawBanners(AnalyserCanvas& canvas) {
  const bool freezeAll = FreezeAllFlag::IsSet();
  const bool linking = interaction_.linking;
  if (!freezeAll && !linking) return;
  // In display mode 1 the panels cover the bottom of the view: the banners sit above them.
  const int32_t bottom = ParamInt(kDisplayMode) == 1 ? canvas.EditorHeight() - 135 : mRECT.bottom;
  const auto banner = [&](const char* text, int32_t top) {
    const Rect box(mRECT.left + 20, top, mRECT.left + 121, top + 14);
    if (box.top - 1 < mRECT.top || box.bottom > mRECT.bottom || box.right > mRECT.right) return;
    largeText_.align = kAlignNear;
    largeText_.color = kBannerDark;
    canvas.Text(largeText_, text, box);
    largeText_.color = kBannerLight;
    canvas.Text(largeText_, text, Rect(box.left - 1, box.top - 1, box.right - 1, box.bottom - 1));
  };
  if (freezeAll) banner("FREEZE ALL", bottom - 29);
  if (linking) banner(interaction_.linkInverted ? "FLT LINK INV" : "FLT LINK", bottom - 15);
}
