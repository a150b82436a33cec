#pragma once
// What the analyser's picture keeps while it draws one frame: the view's geometry and switches, read once at the
// frame's start, and the lane being drawn. Shared by the 2D and the 3D drawing of OscControl; editor thread.
#include <algorithm>
#include <cstdint>

#include "analyser/FilterCurves.h"
#include "analyser/OscControl.h"

inline constexpr int32_t kGridFrequencies[] = {15,   20,   30,   50,   75,   100,  150,  200,  300,  400,   500,
                                               750,  1000, 1500, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 15000};

// What one frame's drawing needs to know about the view, read once at its start.
struct OscControl::FrameGeometry {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t columns = 0;    // width + 1 when the frame step's columns fit the view, else 0 (nothing per column)
  const double* frequencies = nullptr;
  int32_t lanes = 1;      // Q
  int32_t laneHeight = 0; // h = (bottom - top - 1) / Q
  int32_t editorHeight = 0;
  bool twoChannels = false, midSide = false, parallel = false, filled = false, externFill = false;
  bool antiAlias = false, gridBack = false, gridBottom = false, showPost = false, filterInfo = false;
  int32_t blendMethod = 0;
  double blend = 0.0;
  double signalTop = 0.5, signalBottom = 0.0;
  DbRange range;
  bool mainVisible = true;
  bool firstLane[2] = {true, true};  // per band (band 2 uses the first): the dB grid is drawn once a frame
  // 3D: the spectra and grids go to the renderer. Column j lies at x = spread·(j - (right - left)/2), heights are
  // measured up from a band's bottom row, lane `ordinal` (0 for the first drawn) at z = gap·((t - 1)/2 - ordinal)
  // of t visible lanes, between the grid planes at backZ (the one farther from the viewer) and frontZ.
  bool threeD = false;
  double spread = 1.0, gap = 100.0;
  int32_t visibleLanes = 1;
  double backZ = 0.0, frontZ = 0.0;
  double ColumnX(int32_t j) const { return spread * (j - (right - left) / 2); }
  double LaneZ(int32_t ordinal) const { return gap * ((visibleLanes - 1) / 2.0 - ordinal); }

  // A handle's hit box inside the view: only then is it drawn (a view smaller than a handle shows none).
  bool Holds(const HandlePlace& p) const {
    return p.x - 15 >= left && p.x + 15 <= right && p.y - 15 >= top && p.y + 15 <= bottom;
  }
  // The first column whose frequency reaches f, or -1 when f lies outside the view's columns.
  int32_t GridColumn(double f) const {
    if (columns == 0 || f < frequencies[0] || f > frequencies[columns - 1]) return -1;
    const int32_t c = static_cast<int32_t>(std::lower_bound(frequencies, frequencies + columns, f) - frequencies);
    return left + c < right ? c : -1;
  }
  // Rows of lane `index`: its top and the band's top and base (where fills end).
  int32_t LaneTop(int32_t index) const { return top + index * laneHeight; }
  int32_t BandTop(int32_t index, int32_t band) const { return LaneTop(index) + (band == 1 ? laneHeight / 2 : 0); }
  int32_t BandBase(int32_t index, int32_t band) const {
    return LaneTop(index) + (band == 0 ? laneHeight / 2 : laneHeight);
  }
  // The row of a display value s (0 … 1 of the band) in lane `index`.
  double ValueRow(int32_t index, int32_t band, double s) const {
    return LaneTop(index) + laneHeight * (1.0 - (s + (band == 0 ? 0.5 : 0.0)));
  }
  // The lane's rectangle for curves and handles: rows top … top + h - 2 (the whole lane of LaneRect).
  Rect CurveLane(int32_t index) const { return Rect(left, LaneTop(index), right, LaneTop(index) + laneHeight - 1); }
  // A level as the band's display value: clamp((s - b)/(4τ), 0, 0.5)·k; with τ = 0 the top above b, else the base.
  double DisplayValue(double level, int32_t band) const {
    const double k = band == 2 ? 2.0 : 1.0;
    if (signalTop <= 0.0) return level > signalBottom ? 0.5 * k : 0.0;
    return std::clamp((level - signalBottom) / (4.0 * signalTop), 0.0, 0.5) * k;
  }
};

// One lane as it is drawn.
struct OscControl::LaneDraw {
  int32_t lane = kMainLane;
  int32_t index = 0;         // its place from the top while the lanes are stacked, else 0
  int32_t ordinal = 0;       // how many lanes were drawn before it (its depth in 3D)
  bool inView = true;        // a hidden main lane behind stacked lanes has no rows of its own
  Color base, dark, bright;
  // Per band 0, 1, 2: the lane's own spectrum and (main lane) the output spectrum; null when not analysed.
  const LaneSpectrum* own[3] = {};
  const LaneSpectrum* output[3] = {};
};
