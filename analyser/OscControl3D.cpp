// The analyser's 3D view: the renderer set up from the View3d parameters at the frame's start, the frequency and
// dB grids on the grid planes, the lanes as surfaces (or lines) one behind the other, the filter curves as lines
// at their lane's depth, the pointer's plane; and the camera steered by the display editing. Editor thread only:
// the renderer allocates while it grows and waits for its helper threads.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analyser/ColumnFills.h"
#include "analyser/OscControl.h"
#include "analyser/OscControlFrame.h"
#include "framework/IPlugBase.h"
#include "gui/GuiLook.h"
#include "gui/KQSmallControls.h"
#include "vocab/Params.h"

namespace {

// Grid lines are cut into pieces so that a line reaching behind the camera loses only the pieces there (the
// renderer drops a whole primitive that comes too near), and each piece fades with its own depth.
constexpr int32_t kGridSegments = 10;
constexpr double kFloor = -10.0;  // height of the floor grid, below every lane's base
constexpr int32_t kLabelledFrequencies[] = {30, 100, 300, 1000, 3000, 5000, 10000};
// A render helper is woken only for this much of a frame (choice): it prepares 8192 primitives or draws a
// million rows of faces or pixels of lines, some milliseconds each.
// Helpers shorten a frame but add to the processor time it takes (waking them, the rows each band sets up
// again); a frame of the usual sizes is drawn well within its 40 ms by the editor's thread alone.
constexpr std::size_t kPrimitivesPerHelper = 8192;
constexpr int64_t kDrawingPerHelper = 1000000;

void AddLine(Renderer3D& r, const Vec3& a, const Vec3& b, const Color& colour, bool antiAlias) {
  RenderPrimitive p;
  p.kind = kRenderLine;
  p.flags = antiAlias ? kRenderAntiAlias : 0;
  p.fill = colour;
  p.P[0] = a;
  p.P[1] = b;
  r.AddPrimitive(p);
}

void AddSegments(Renderer3D& r, const Vec3& a, const Vec3& b, const Color& colour, bool antiAlias) {
  for (int32_t i = 0; i < kGridSegments; ++i) {
    const double u0 = static_cast<double>(i) / kGridSegments, u1 = static_cast<double>(i + 1) / kGridSegments;
    const auto at = [&](double u) { return Vec3{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u}; };
    AddLine(r, at(u0), at(u1), colour, antiAlias);
  }
}

Color Scaled(const Color& c, double factor) {
  const auto channel = [&](int32_t v) { return std::min(static_cast<int32_t>(v * factor), 255); };
  return Color(c.A, channel(c.R), channel(c.G), channel(c.B));
}

// Written straight to the value, clamped to the range: the host is not told of a camera move.
void Nudge(IPlugBase* plug, int index, double delta, bool wrap) {
  PlugParam* param = plug ? plug->GetParam(index) : nullptr;
  if (!param) return;
  double value = param->Value() + delta;
  if (wrap) {
    value = std::fmod(value, 360.0);
    if (value < 0.0) value += 360.0;
  }
  param->Set(value);
}

}  // namespace

void OscControl::Begin3DFrame(AnalyserCanvas& canvas, FrameGeometry& g) {
  Renderer3D& r = renderer3D_;
  g.spread = Param(kSpread);
  g.gap = Param(kChannelGap);
  g.visibleLanes = std::max(frame_.visibleLanes, 1);
  r.Attach(canvas.Layer());
  renderer3DAttached_ = true;
  r.SetThreading(ParamOn(kThreading));
  r.SetThreadShares(kPrimitivesPerHelper, kDrawingPerHelper);
  r.SetPerspective(ParamOn(kPerspective));
  r.SetLineDepthBias(ParamOn(kContourZNew) ? 1000 : 10);
  // The view itself, not one column and row more: the renderer would draw into what lies beside the view. The
  // depth buffer is sized to it (and freed again when the view leaves 3D).
  r.SetTarget(g.left, g.top, g.right - g.left, g.bottom - g.top);
  r.ClearDepth();
  r.SetLight(0, ParamOn(kLight1On), ColorFromPacked(ParamInt(kLight1Color)), Param(kLight1X), Param(kLight1Y),
             Param(kLight1Z));
  r.SetLight(1, ParamOn(kLight2On), ColorFromPacked(ParamInt(kLight2Color)), Param(kLight2X), Param(kLight2Y),
             Param(kLight2Z));
  r.SetMaterial(Param(kMatEmissive), Param(kMatAmbient), ColorFromPacked(ParamInt(kAmbientColor)),
                Param(kMatDiffuse), Param(kMatSpecular));
  r.DrawLightMarkers();
  r.SetCamera(Param(kPositionX), Param(kPositionY), Param(kPositionZ));
  r.SetRotation(Param(kRotationX), Param(kRotationY), Param(kRotationZ));
  // The grid plane whose z grows more under the rotation lies farther away: the back plane.
  const double plane = g.gap * (g.visibleLanes - 1) / 2.0 + 75.0;
  g.backZ = r.Rotation()[2][2] >= 0.0 ? plane : -plane;
  g.frontZ = -g.backZ;
}

void OscControl::End3D() {
  renderer3D_.Detach();
  renderer3DAttached_ = false;
}

void OscControl::Draw3DLabel(AnalyserCanvas& canvas, TextStyle& style, const char* text, double x, double y, double z,
                             int32_t width) {
  Renderer3D::LabelPlacement place;
  if (!renderer3D_.PlaceLabel(style, x, y, z, width, &place)) return;
  const Color kept = style.color;
  style.color = place.color;
  canvas.Text(style, text, place.rect);
  style.color = kept;
}

void OscControl::Draw3DFrequencyGrid(AnalyserCanvas& canvas, const FrameGeometry& g) {
  if (!g.gridBottom || g.columns == 0) return;
  const double height = g.bottom - g.top;
  gridText_.color = look_.view;
  gridText_.align = kAlignNear;
  for (int32_t f : kGridFrequencies) {
    const int32_t column = g.GridColumn(f);
    if (column < 0) continue;
    const bool labelled = std::find(std::begin(kLabelledFrequencies), std::end(kLabelledFrequencies), f) !=
                          std::end(kLabelledFrequencies);
    const double x = g.ColumnX(column), top = labelled ? height : height / 2;
    AddSegments(renderer3D_, {x, kFloor, g.backZ}, {x, top, g.backZ}, look_.viewThreeQuarters, g.antiAlias);
    AddSegments(renderer3D_, {x, kFloor, g.backZ}, {x, kFloor, g.frontZ}, look_.viewThreeQuarters, g.antiAlias);
    if (!labelled) continue;
    std::string label;
    FormatFrequencyLabel(f, label);
    // Above the line at the back, and below the floor at the front (choice: 12 units above, 2 below; every view
    // width, as only these seven are labelled).
    Draw3DLabel(canvas, gridText_, label.c_str(), x + 2, top + 12, g.backZ, 28);
    Draw3DLabel(canvas, gridText_, label.c_str(), x + 2, kFloor - 2, g.frontZ, 28);
  }
}

void OscControl::Draw3DDbGrid(AnalyserCanvas& canvas, const FrameGeometry& g, int32_t yTop, int32_t yBottom) {
  if (g.columns == 0) return;
  const double low = g.range.low, high = g.range.high;
  const double x0 = g.ColumnX(0), x1 = g.ColumnX(g.columns - 2);
  gridText_.color = look_.view;
  for (int32_t d = -84; d <= 84; d += 6) {
    if (d < low || d > high) continue;
    const int32_t y = static_cast<int32_t>(yBottom - (d - low) * (yBottom - yTop) / (high - low));
    const double h = g.bottom - y;
    // Choice: cut into pieces like the frequency grid's lines.
    AddSegments(renderer3D_, {x0, h, g.backZ}, {x1, h, g.backZ}, look_.viewHalf, g.antiAlias);
    if (y - 10 < yTop || y + 10 > yBottom || g.editorHeight <= 460) continue;
    const int32_t a = d > 0 ? -10 : (d == 0 ? -5 : 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d dB", d);
    gridText_.align = kAlignNear;
    Draw3DLabel(canvas, gridText_, text, x0 + 5, h - a, g.backZ, 45);
    gridText_.align = kAlignFar;
    Draw3DLabel(canvas, gridText_, text, x1 - 50, h - a, g.backZ, 45);
  }
  gridText_.align = kAlignNear;
}

void OscControl::Draw3DHover(const FrameGeometry& g) {
  const double x = g.ColumnX(interaction_.hoverX - g.left), top = g.bottom - g.top;
  const Vec3 corners[4] = {{x, kFloor, g.backZ}, {x, top, g.backZ}, {x, top, g.frontZ}, {x, kFloor, g.frontZ}};
  for (int32_t i = 0; i < 4; ++i) {
    AddLine(renderer3D_, corners[i], corners[(i + 1) % 4], look_.viewThreeQuarters, g.antiAlias);
  }
}

void OscControl::Draw3DColumns(const FrameGeometry& g, const LaneDraw& lane, int32_t band, const LaneSpectrum* own,
                               const LaneSpectrum* output) {
  const bool isMain = lane.lane == kMainLane;
  // The main lane's surface is its output; the input follows as a line just in front of it.
  const LaneSpectrum* surface = isMain ? output : own;
  const LaneSpectrum* input = isMain ? own : nullptr;
  const bool filled = isMain ? g.filled : g.externFill;
  const double z = g.LaneZ(lane.ordinal);
  const double base = g.bottom - g.BandBase(lane.index, band);
  const auto heightOf = [&](const LaneSpectrum* s, int32_t j) {
    return g.bottom - g.ValueRow(lane.index, band, g.DisplayValue(s->smoothed[j], band));
  };
  const int32_t bar = ParamInt(kBarWidth);
  const AnalyserInteraction& a = interaction_;
  const int32_t flags = g.antiAlias ? kRenderAntiAlias : 0;
  for (int32_t j = 0; j + 1 < g.columns; ++j) {
    const double x = g.ColumnX(j), previousX = x - g.spread;
    if (surface) {
      const double h = heightOf(surface, j), previous = j == 0 ? base : heightOf(surface, j - 1);
      if (filled) {
        // Stripes of w + 1 columns in the base and the dark colour; w = 0 all base, w = 100 all dark.
        const bool dark = bar >= 100 || (bar >= 1 && (j / (bar + 1)) % 2 == 1);
        double factor = 0.5 + g.DisplayValue(surface->smoothed[j], 0);
        // Choice: the pointer's column lights every lane, as the pointer's plane crosses them all.
        if (a.hoverOn && std::abs(a.hoverX - (g.left + j)) <= 3) factor += 0.8;
        RenderPrimitive p;
        p.kind = kRenderQuad;
        p.flags = flags;
        p.fill = Scaled(dark ? lane.dark : lane.base, factor);
        p.P[0] = {x, h, z};
        p.P[1] = {previousX, previous, z};
        p.P[2] = {previousX, base, z};
        p.P[3] = {x, base, z};
        renderer3D_.AddPrimitive(p);
      } else {
        AddLine(renderer3D_, {previousX, previous, z}, {x, h, z}, isMain ? lane.bright : lane.base, g.antiAlias);
        AddLine(renderer3D_, {previousX, base, z}, {x, base, z}, isMain ? lane.bright : lane.base, g.antiAlias);
      }
    }
    if (input && g.showPost) {
      const double h = heightOf(input, j), previous = j == 0 ? base : heightOf(input, j - 1);
      AddLine(renderer3D_, {previousX, previous, z - 10.0}, {x, h, z - 10.0}, lane.base, g.antiAlias);
    }
  }
}

void OscControl::Draw3DCurve(const FrameGeometry& g, const Rect& lane, int32_t band, const double* values,
                             const Color& colour, double z) {
  // Choice: held inside the lane as the flat curve is, and on the spectra's columns (x of column j, not of j - 1/2).
  const double upper = lane.top + 1.5, lower = lane.bottom - 1.5;
  double previous = 0.0;
  for (int32_t j = 0; j + 1 < g.columns; ++j) {
    const double h = lane.bottom - std::clamp(CurveRow(values[j], g.range, band, lane), upper, lower);
    if (j >= 1) {
      const double x = g.ColumnX(j);
      AddLine(renderer3D_, {x - g.spread, previous, z}, {x, h, z}, colour, g.antiAlias);
    }
    previous = h;
  }
}

bool OscControl::Move3DCamera(int32_t dX, int32_t dY) {
  if (!ParamOn(k3dMode)) return false;
  Nudge(GetPlug(), kPositionX, dX, false);
  Nudge(GetPlug(), kPositionY, -dY, false);
  MarkViewChanged();
  return true;
}

bool OscControl::Turn3DView(int32_t dX, int32_t dY, bool ctrl) {
  if (!ParamOn(k3dMode)) return false;
  if (ctrl) {
    Nudge(GetPlug(), kRotationZ, (dX + dY) * 0.5, true);
  } else {
    Nudge(GetPlug(), kRotationX, dY * 0.5, true);
    Nudge(GetPlug(), kRotationY, dX * 0.5, true);
  }
  MarkViewChanged();
  return true;
}

bool OscControl::Dolly3DCamera(int32_t notches) {
  if (!ParamOn(k3dMode)) return false;
  Nudge(GetPlug(), kPositionZ, 6.0 * notches, false);
  MarkViewChanged();
  return true;
}
