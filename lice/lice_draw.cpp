// Lines, circles, arcs, rounded rectangles and convex polygons.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "lice/lice.h"
#include "lice/lice_blend.h"

using namespace lice_detail;

namespace {

// Coordinates far outside any bitmap only need to stay far outside; this keeps the integer maths in range.
constexpr double kCoordLimit = 1.0e7;

bool Finite(float v) { return std::isfinite(v); }

// The input must already be finite, because clamping does not turn a NaN into a number that can be
// cast to an integer.
double Limit(double v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. A shape moved by whole pixels
// therefore keeps its form across the origin.
long long RoundNearest(double v) { return static_cast<long long>(std::floor(Limit(v) + 0.5)); }

// Ordered by row, then column, which brings equal points together for PlotSet.
struct Pt {
  int x, y;
  bool operator<(const Pt& o) const { return y != o.y ? y < o.y : x < o.x; }
  bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
};

// Plots a set of pixels once each (outlines are built from overlapping pieces).
void PlotSet(LICE_IBitmap* dest, std::vector<Pt>& pts, LICE_pixel color, int W, int mode) {
  // std::unique removes just adjacent duplicates, so the sort has to come first. A pixel left in
  // twice would be blended twice and stand out at partial alpha.
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  for (const Pt& p : pts) PlotClipped(dest, p.x, p.y, color, W, mode);
}

// Angle of (dx, dy) in [0, 2π), clockwise on screen from +x.
double Angle(double dx, double dy) {
  // atan2 returns negative angles for points above the centre, as y grows downward. Straight up,
  // (0, -1), gives -π/2 and becomes 3π/2.
  double a = std::atan2(dy, dx);
  if (a < 0) a += 2 * std::numbers::pi;
  return a;
}

// True when angle a lies on the arc from a1 to a2 (a2 >= a1).
bool OnArc(double a, double a1, double a2) {
  const double twoPi = 2 * std::numbers::pi;
  if (a2 - a1 >= twoPi) return true;
  // fmod keeps the sign of its first argument, so a negative offset gets one more turn. In
  // degrees, an arc from 350 to 370 and a = 5 give -345, then 15, which is within the 20 of the
  // arc.
  double rel = std::fmod(a - a1, twoPi);
  if (rel < 0) rel += twoPi;
  // The small tolerance keeps a point at a2 from being lost to rounding.
  return rel <= (a2 - a1) + 1e-9;
}

// The pixels nearest to the circle (cx, cy, r), sampled by column and by row so the curve has no gaps;
// only those that can lie inside the bitmap are produced.
void CirclePoints(const LICE_IBitmap* dest, double cx, double cy, double r, std::vector<Pt>& out) {
  // A circle without extent is one pixel, the one nearest to its centre.
  if (r <= 0) {
    out.push_back({static_cast<int>(RoundNearest(cx)), static_cast<int>(RoundNearest(cy))});
    return;
  }
  const double W = dest->getWidth(), H = dest->getHeight();
  // The range runs one step past each side of the bitmap, which bounds the work for a huge circle;
  // PlotClipped drops the extra column.
  const long long c0 = std::max<long long>(static_cast<long long>(std::ceil(Limit(cx - r))), -1);
  const long long c1 = std::min<long long>(static_cast<long long>(std::floor(Limit(cx + r))), static_cast<long long>(W));
  for (long long i = c0; i <= c1; ++i) {
    // Rounding can leave a tiny negative value at the outermost columns, hence the max. For r = 5
    // and i three columns from cx, t = 4, giving points at cy - 4 and cy + 4.
    const double t = std::sqrt(std::max(0.0, r * r - (i - cx) * (i - cx)));
    // Rows beyond the bitmap collapse to -1 or H, which fits an int and is discarded when plotted.
    out.push_back({static_cast<int>(i), static_cast<int>(std::clamp<long long>(RoundNearest(cy - t), -1, static_cast<long long>(H)))});
    out.push_back({static_cast<int>(i), static_cast<int>(std::clamp<long long>(RoundNearest(cy + t), -1, static_cast<long long>(H)))});
  }
  const long long r0 = std::max<long long>(static_cast<long long>(std::ceil(Limit(cy - r))), -1);
  const long long r1 = std::min<long long>(static_cast<long long>(std::floor(Limit(cy + r))), static_cast<long long>(H));
  // The second pass fills the steep sides, where neighbouring columns lie several rows apart.
  // Pixels found by both passes stay in the list, so it must go through PlotSet.
  for (long long j = r0; j <= r1; ++j) {
    const double t = std::sqrt(std::max(0.0, r * r - (j - cy) * (j - cy)));
    out.push_back({static_cast<int>(std::clamp<long long>(RoundNearest(cx - t), -1, static_cast<long long>(W))), static_cast<int>(j)});
    out.push_back({static_cast<int>(std::clamp<long long>(RoundNearest(cx + t), -1, static_cast<long long>(W))), static_cast<int>(j)});
  }
}

// Visits every pixel whose distance from the circle outline is below one pixel, with that distance's
// coverage; fn(x, y, coverage, dx, dy).
template <typename Fn>
void ForRing(const LICE_IBitmap* dest, double cx, double cy, double r, Fn fn) {
  const int W = dest->getWidth(), H = dest->getHeight();
  // Coverage reaches zero at these two radii, so pixels outside the band between them need no
  // visit.
  const double ro = r + 1.0, ri = r - 1.0;
  const long long j0 = std::max<long long>(static_cast<long long>(std::ceil(Limit(cy - ro))), 0);
  const long long j1 = std::min<long long>(static_cast<long long>(std::floor(Limit(cy + ro))), H - 1);
  for (long long j = j0; j <= j1; ++j) {
    const double dy = j - cy;
    const double xo = std::sqrt(std::max(0.0, ro * ro - dy * dy));
    // Negative when the row misses the inner circle, or when r is at most 1 and there is no hole.
    // The row is then one span instead of two.
    const double xi2 = ri > 0 ? ri * ri - dy * dy : -1.0;
    const double xi = xi2 > 0 ? std::sqrt(xi2) : -1.0;
    // Visits the whole columns in [a, b] that lie inside the bitmap.
    auto span = [&](double a, double b) {
      const long long i0 = std::max<long long>(static_cast<long long>(std::ceil(Limit(a))), 0);
      const long long i1 = std::min<long long>(static_cast<long long>(std::floor(Limit(b))), W - 1);
      for (long long i = i0; i <= i1; ++i) {
        const double dx = i - cx;
        // Falls off linearly on both sides of the outline: r = 5 and a distance of 5.3 give 0.7.
        const double cov = 1.0 - std::fabs(std::sqrt(dx * dx + dy * dy) - r);
        if (cov > 0) fn(static_cast<int>(i), static_cast<int>(j), cov, dx, dy);
      }
    };
    if (xi < 0) {
      span(cx - xo, cx + xo);
    } else {
      // Moving the inner ends one double outward leaves out the hole's boundary, where coverage is
      // zero, and keeps the two spans from sharing a column when the hole is very narrow. A shared
      // pixel would be blended twice.
      span(cx - xo, std::nextafter(cx - xi, -1e300));
      span(std::nextafter(cx + xi, 1e300), cx + xo);
    }
  }
}

void PlainLine(LICE_IBitmap* dest, double x1, double y1, double x2, double y2, LICE_pixel color, int W, int mode) {
  long long ax = RoundNearest(x1), ay = RoundNearest(y1), bx = RoundNearest(x2), by = RoundNearest(y2);
  // Walk along the major axis in the positive direction, so both directions of a line light the same pixels.
  const bool xMajorEnds = std::llabs(bx - ax) >= std::llabs(by - ay);
  if (xMajorEnds ? bx < ax : by < ay) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  // Limited coordinates differ by at most 2e7, so the products below stay near 8e14, which needs
  // 64 bits.
  const long long dx = bx - ax, dy = by - ay;
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool xMajor = adx >= ady;
  const long long n = xMajor ? adx : ady;          // steps; n + 1 pixels
  const long long major0 = xMajor ? ax : ay;
  const int smaj = xMajor ? sx : sy;
  const long long limit = xMajor ? dest->getWidth() - 1 : dest->getHeight() - 1;
  // Steps whose major coordinate lies inside the bitmap.
  long long i0, i1;
  if (smaj > 0) {
    i0 = -major0;
    // For a line starting at column -50 in a bitmap 100 wide, the visible steps are 50 to 149,
    // before n cuts them at the line's end.
    i1 = limit - major0;
  } else {
    i0 = major0 - limit;
    i1 = major0;
  }
  i0 = std::max<long long>(i0, 0);
  i1 = std::min<long long>(i1, n);
  const long long amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
  for (long long i = i0; i <= i1; ++i) {
    // The minor offset is i * amin / amaj rounded to nearest, taken from i itself so that skipped
    // steps do not alter the path. For adx = 4, ady = 2 the offsets are 0, 1, 1, 2, 2. A single
    // point has amaj = 0 and must not divide.
    const long long off = amaj == 0 ? 0 : (2 * i * amin + amaj) / (2 * amaj);
    const long long x = xMajor ? ax + sx * i : ax + sx * off;
    const long long y = xMajor ? ay + sy * off : ay + sy * i;
    // Just the major axis was clipped above, so the minor coordinate can still leave the bitmap.
    if (x >= 0 && y >= 0 && x < dest->getWidth() && y < dest->getHeight())
      Plot(dest, static_cast<int>(x), static_cast<int>(y), color, W, mode);
  }
}

// Steps i0 … i1 of a line along its major axis (minor coordinate y1 + (i − x1) · slope), each split between the two
// pixels across it. Inside: every pixel the steps can reach lies in the bitmap, so no step needs a check.
template <int Mode, bool XMajor, bool Inside>
void SmoothSteps(LICE_pixel* bits, int span, int width, int height, double x1, double y1, double slope, long long i0,
                 long long i1, LICE_pixel color, float alpha) {
  // PlotCoverage's work: the weight, the bounds, the blend.
  const auto plot = [&](int x, int y, float weight) {
    const int W = LICE_WeightToInt(weight);
    if (W <= 0) return;
    // Inside is a template constant, so the bounds test costs nothing when the caller has proved
    // it needless.
    if (!Inside && (x < 0 || y < 0 || x >= width || y >= height)) return;
    // Widened before the multiplication, so the offset is not computed in int.
    LICE_pixel* p = bits + static_cast<std::ptrdiff_t>(y) * span + x;
    *p = BlendOne<Mode>(*p, color, W);
  };
  for (long long i = i0; i <= i1; ++i) {
    // Computed afresh from i rather than accumulated, so error does not build up and the walk may
    // start at any step.
    const double m = y1 + (static_cast<double>(i) - x1) * slope;
    const double mf = std::floor(m);
    // The fraction splits the weight: m = 7.25 gives 0.75 to pixel 7 and 0.25 to pixel 8.
    const double f = m - mf;
    const long long j = static_cast<long long>(mf);
    // -1 is let through because its neighbour at 0 may be visible. The upper bound keeps j and j +
    // 1 within int.
    if (!Inside && (j < -1 || j > kCoordLimit)) continue;
    const int a = static_cast<int>(i), b = static_cast<int>(j);
    if constexpr (XMajor) {
      plot(a, b, static_cast<float>(alpha * (1.0 - f)));
      if (f > 0) plot(a, b + 1, static_cast<float>(alpha * f));
    } else {
      plot(b, a, static_cast<float>(alpha * (1.0 - f)));
      if (f > 0) plot(b + 1, a, static_cast<float>(alpha * f));
    }
  }
}

// The pixels of the blend kind Mode, with the bitmap's geometry read once: a steep line plots two pixels a row.
template <int Mode>
void SmoothLineIn(LICE_IBitmap* dest, double x1, double y1, double x2, double y2, LICE_pixel color, float alpha) {
  const bool xMajor = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
  // A steep line is handled with its axes swapped, so x1 and x2 below are major coordinates.
  // SmoothSteps swaps them back when XMajor is false.
  if (!xMajor) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  // The step loop counts upward, so the ends are put in order along the major axis.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int width = dest->getWidth(), height = dest->getHeight(), span = dest->getRowSpan();
  // SmoothSteps addresses pixels as bits + y * span, so row y has to begin at that offset.
  LICE_pixel* bits = dest->getBits();
  // A single point would divide zero by zero, so it gets slope 0. Otherwise the slope lies within
  // -1..1, as x is the major axis.
  const double slope = x2 > x1 ? (y2 - y1) / (x2 - x1) : 0.0;
  const long long majorLimit = (xMajor ? width : height) - 1, minorLimit = (xMajor ? height : width) - 1;
  // The ends are rounded to whole steps, so antialiasing acts across the line and not along it.
  const long long i0 = std::max<long long>(RoundNearest(x1), 0);
  const long long i1 = std::min<long long>(RoundNearest(x2), majorLimit);
  if (i0 > i1) return;
  // The minor coordinate moves one way along the steps, so its first and last steps bound every pixel (the second
  // pixel of a step one further).
  const double jA = std::floor(y1 + (static_cast<double>(i0) - x1) * slope);
  const double jB = std::floor(y1 + (static_cast<double>(i1) - x1) * slope);
  // The extra 1.0 makes room for the second pixel of a step. At height 100 a lowest row of 98
  // qualifies, while 99 takes the checked version.
  const bool inside = std::min(jA, jB) >= 0.0 && std::max(jA, jB) + 1.0 <= static_cast<double>(minorLimit);
  if (xMajor) {
    if (inside) {
      SmoothSteps<Mode, true, true>(bits, span, width, height, x1, y1, slope, i0, i1, color, alpha);
    } else {
      SmoothSteps<Mode, true, false>(bits, span, width, height, x1, y1, slope, i0, i1, color, alpha);
    }
  } else if (inside) {
    SmoothSteps<Mode, false, true>(bits, span, width, height, x1, y1, slope, i0, i1, color, alpha);
  } else {
    SmoothSteps<Mode, false, false>(bits, span, width, height, x1, y1, slope, i0, i1, color, alpha);
  }
}

void SmoothLine(LICE_IBitmap* dest, double x1, double y1, double x2, double y2, LICE_pixel color, float alpha,
                int mode) {
  // Picks the blend rule once per line, leaving no mode test in the step loop.
  switch (mode) {
    case LICE_BLIT_MODE_COPY: SmoothLineIn<LICE_BLIT_MODE_COPY>(dest, x1, y1, x2, y2, color, alpha); break;
    case LICE_BLIT_MODE_ADD: SmoothLineIn<LICE_BLIT_MODE_ADD>(dest, x1, y1, x2, y2, color, alpha); break;
    case LICE_BLIT_MODE_DODGE: SmoothLineIn<LICE_BLIT_MODE_DODGE>(dest, x1, y1, x2, y2, color, alpha); break;
    default: SmoothLineIn<LICE_BLIT_MODE_ALPHA>(dest, x1, y1, x2, y2, color, alpha); break;
  }
}

// Signed distance from (px, py) to a rectangle [x0, x1] × [y0, y1] with corners rounded by r (negative inside).
double RoundBoxDistance(double px, double py, double x0, double y0, double x1, double y1, double r) {
  const double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
  // qx and qy measure how far the point lies beyond the box shrunk by r, using symmetry about the
  // centre. For the box [0, 10] × [0, 10] with r = 2, the point (10, 5) gives qx = 2, qy = -3 and
  // a distance of 2 + 0 - 2 = 0, on the outline. The centre gives -3 - 2 = -5.
  const double qx = std::fabs(px - cx) - ((x1 - x0) * 0.5 - r);
  const double qy = std::fabs(py - cy) - ((y1 - y0) * 0.5 - r);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

}  // namespace

void LICE_Line(LICE_IBitmap* dest, float x1, float y1, float x2, float y2, LICE_pixel color, float alpha, int mode,
               bool aa) {
  // Non-finite ends are refused here because Limit and the integer casts further down cannot
  // handle them.
  if (!dest || !Finite(x1) || !Finite(y1) || !Finite(x2) || !Finite(y2)) return;
  mode = NormaliseMode(mode);
  if (aa) {
    // alpha stays a float on this path because it is scaled by coverage at each pixel before
    // becoming an integer weight.
    SmoothLine(dest, Limit(x1), Limit(y1), Limit(x2), Limit(y2), color, alpha, mode);
    return;
  }
  const int W = LICE_WeightToInt(alpha);
  if (W <= 0) return;
  PlainLine(dest, x1, y1, x2, y2, color, W, mode);
}

void LICE_Circle(LICE_IBitmap* dest, float cx, float cy, float r, LICE_pixel color, float alpha, int mode, bool aa) {
  // 2π rounded to float is slightly above the double value, so OnArc sees a full turn and accepts
  // each angle.
  LICE_Arc(dest, cx, cy, r, 0.0f, static_cast<float>(2 * std::numbers::pi), color, alpha, mode, aa);
}

void LICE_Arc(LICE_IBitmap* dest, float cx, float cy, float r, float a1, float a2, LICE_pixel color, float alpha,
              int mode, bool aa) {
  // Reversed angles draw nothing. An arc that crosses angle 0 has to be given with a2 beyond 2π,
  // such as 1.5π to 2.5π.
  if (!dest || !Finite(cx) || !Finite(cy) || !Finite(r) || !Finite(a1) || !Finite(a2) || r < 0 || a2 < a1) return;
  mode = NormaliseMode(mode);
  if (aa) {
    // The angle is taken from the exact centre, so the arc ends follow fractional centres too.
    // ForRing visits a pixel at most once, so no list is needed to avoid double blending.
    ForRing(dest, cx, cy, r, [&](int x, int y, double cov, double dx, double dy) {
      if (OnArc(Angle(dx, dy), a1, a2)) PlotCoverage(dest, x, y, color, static_cast<float>(alpha * cov), mode);
    });
    return;
  }
  const int W = LICE_WeightToInt(alpha);
  if (W <= 0) return;
  std::vector<Pt> pts;
  CirclePoints(dest, cx, cy, r, pts);
  std::vector<Pt> kept;
  kept.reserve(pts.size());
  // The single pixel of a zero radius has no useful direction from the centre, so it is kept
  // whatever the angles are.
  for (const Pt& p : pts)
    if (r <= 0 || OnArc(Angle(p.x - cx, p.y - cy), a1, a2)) kept.push_back(p);
  PlotSet(dest, kept, color, W, mode);
}

void LICE_FillCircle(LICE_IBitmap* dest, float cx, float cy, float r, LICE_pixel color, float alpha, int mode,
                     bool aa) {
  if (!dest || !Finite(cx) || !Finite(cy) || !Finite(r) || r < 0) return;
  mode = NormaliseMode(mode);
  const int H = dest->getHeight(), Wd = dest->getWidth();
  // Antialiased coverage reaches zero half a pixel outside the radius, so the scan has to extend
  // that far.
  const double reach = aa ? r + 0.5 : r;
  const long long j0 = std::max<long long>(static_cast<long long>(std::ceil(Limit(cy - reach))), 0);
  const long long j1 = std::min<long long>(static_cast<long long>(std::floor(Limit(cy + reach))), H - 1);
  for (long long j = j0; j <= j1; ++j) {
    const double dy = j - cy;
    if (!aa) {
      // For r = 5 and dy = 3, t is 4, so a centre at column 10 fills columns 6 to 14.
      const double t2 = static_cast<double>(r) * r - dy * dy;
      if (t2 < 0) continue;
      const double t = std::sqrt(t2);
      const long long i0 = static_cast<long long>(std::ceil(Limit(cx - t)));
      const long long i1 = static_cast<long long>(std::floor(Limit(cx + t)));
      // A chord that misses all pixel centres has i1 = i0 - 1, giving width 0, and LICE_FillRect
      // draws nothing. Both ends off the same side collapse to one column outside the bitmap,
      // which is clipped away.
      LICE_FillRect(dest, static_cast<int>(std::clamp<long long>(i0, -1, Wd)), static_cast<int>(j),
                    static_cast<int>(std::clamp<long long>(i1, -1, Wd) - std::clamp<long long>(i0, -1, Wd) + 1), 1,
                    color, alpha, mode);
      continue;
    }
    const double xo2 = reach * reach - dy * dy;
    if (xo2 < 0) continue;
    const double xo = std::sqrt(xo2);
    const double inner = r - 0.5;
    const double xi2 = inner > 0 ? inner * inner - dy * dy : -1.0;
    // Starts as an empty range, so rows that miss the inner circle go through the per-pixel path
    // alone.
    long long f0 = 1, f1 = 0;  // the run of fully covered pixels
    if (xi2 >= 0) {
      const double xi = std::sqrt(xi2);
      f0 = static_cast<long long>(std::ceil(Limit(cx - xi)));
      f1 = static_cast<long long>(std::floor(Limit(cx + xi)));
    }
    const long long i0 = std::max<long long>(static_cast<long long>(std::ceil(Limit(cx - xo))), 0);
    const long long i1 = std::min<long long>(static_cast<long long>(std::floor(Limit(cx + xo))), Wd - 1);
    for (long long i = i0; i <= i1; ++i) {
      if (i >= f0 && i <= f1) {
        // The run is cut at the visible end; a start left of the bitmap needs nothing, as i begins
        // at 0 and still lies inside the run.
        const long long end = std::min<long long>(f1, i1);
        LICE_FillRect(dest, static_cast<int>(i), static_cast<int>(j), static_cast<int>(end - i + 1), 1, color, alpha,
                      mode);
        // Set to the last filled pixel, so the loop's own increment moves on to the far edge.
        i = end;
        continue;
      }
      const double dx = i - cx;
      // Full inside r - 0.5 and zero beyond r + 0.5: for r = 5 a distance of 5.2 gives 0.3.
      const double cov = std::clamp(r + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
      if (cov > 0) PlotCoverage(dest, static_cast<int>(i), static_cast<int>(j), color, static_cast<float>(alpha * cov), mode);
    }
  }
}

void LICE_RoundRect(LICE_IBitmap* dest, int x, int y, int w, int h, float radius, LICE_pixel color, float alpha,
                    int mode, bool aa) {
  if (!dest || w < 0 || h < 0 || !Finite(radius)) return;
  mode = NormaliseMode(mode);
  // Corners may not overlap, so the radius is held to half the shorter side; a negative one
  // becomes 0.
  const double r = std::clamp<double>(radius, 0.0, std::min(w, h) * 0.5);
  if (!aa) {
    // The plain outline uses a whole-pixel radius, and anything below 1 is a square corner.
    const int ir = static_cast<int>(r);
    if (ir < 1) {
      LICE_DrawRect(dest, x, y, w, h, color, alpha, mode);
      return;
    }
    const int W = LICE_WeightToInt(alpha);
    if (W <= 0) return;
    std::vector<Pt> pts;
    const long long L = x, T = y, R = static_cast<long long>(x) + w, B = static_cast<long long>(y) + h;
    const long long Wd = dest->getWidth(), Hd = dest->getHeight();
    // The straight edges run between the corner centres, both included: x = 0, w = 10, ir = 3
    // gives columns 3 to 7. The limits reach one pixel outside the bitmap, where PlotClipped
    // discards the points.
    for (long long i = std::max(L + ir, -1LL); i <= std::min(R - ir, Wd); ++i) {
      pts.push_back({static_cast<int>(i), static_cast<int>(std::clamp(T, -1LL, Hd))});
      pts.push_back({static_cast<int>(i), static_cast<int>(std::clamp(B, -1LL, Hd))});
    }
    for (long long j = std::max(T + ir, -1LL); j <= std::min(B - ir, Hd); ++j) {
      pts.push_back({static_cast<int>(std::clamp(L, -1LL, Wd)), static_cast<int>(j)});
      pts.push_back({static_cast<int>(std::clamp(R, -1LL, Wd)), static_cast<int>(j)});
    }
    const double pi = std::numbers::pi;
    struct Corner { double cx, cy, a1, a2; };
    // Each corner owns a quarter turn, with angles running clockwise from +x: top left, top right,
    // bottom right, bottom left.
    const Corner corners[4] = {{static_cast<double>(L + ir), static_cast<double>(T + ir), pi, 1.5 * pi},
                               {static_cast<double>(R - ir), static_cast<double>(T + ir), 1.5 * pi, 2 * pi},
                               {static_cast<double>(R - ir), static_cast<double>(B - ir), 0.0, 0.5 * pi},
                               {static_cast<double>(L + ir), static_cast<double>(B - ir), 0.5 * pi, pi}};
    for (const Corner& c : corners) {
      std::vector<Pt> arc;
      // The full circle is sampled and then filtered to its quarter, so corners and circles share
      // the same pixel choice.
      CirclePoints(dest, c.cx, c.cy, ir, arc);
      for (const Pt& p : arc)
        if (OnArc(Angle(p.x - c.cx, p.y - c.cy), c.a1, c.a2)) pts.push_back(p);
    }
    // Edges and arcs meet on shared pixels, so they are gathered into one list and blended
    // together after duplicates are removed.
    PlotSet(dest, pts, color, W, mode);
    return;
  }
  // Antialiased: coverage falls off within one pixel of the outline through the pixel centres x .. x + w.
  const double x0 = x, y0 = y, x1 = static_cast<double>(x) + w, y1 = static_cast<double>(y) + h;
  // Coverage ends one pixel from the outline, so one extra row and column on each side is enough.
  const long long j0 = std::max<long long>(static_cast<long long>(y) - 1, 0), j1 = std::min<long long>(static_cast<long long>(y) + h + 1, dest->getHeight() - 1);
  const long long i0 = std::max<long long>(static_cast<long long>(x) - 1, 0), i1 = std::min<long long>(static_cast<long long>(x) + w + 1, dest->getWidth() - 1);
  for (long long j = j0; j <= j1; ++j) {
    // These rows are clear of the corners and of the top and bottom edges, so just pixels near the
    // left and right sides can have coverage.
    const bool sideBand = j > y0 + r + 1 && j < y1 - r - 1;
    for (long long i = i0; i <= i1; ++i) {
      if (sideBand && i > x0 + 1 && i < x1 - 1) {
        // With x1 = 20 this sets i to 18 and the loop continues at 19. i never moves backward,
        // because the test above requires i < x1 - 1.
        i = static_cast<long long>(std::ceil(x1 - 1)) - 1;  // skip the inside of the band
        continue;
      }
      // The absolute distance makes the line fade on its inner and outer side alike.
      const double cov = 1.0 - std::fabs(RoundBoxDistance(i, j, x0, y0, x1, y1, r));
      if (cov > 0) PlotCoverage(dest, static_cast<int>(i), static_cast<int>(j), color, static_cast<float>(alpha * cov), mode);
    }
  }
}

void LICE_FillRoundRect(LICE_IBitmap* dest, int x, int y, int w, int h, float radius, LICE_pixel color, float alpha,
                        int mode, bool aa) {
  // Here w and h count pixels, so zero draws nothing, whereas LICE_RoundRect still draws an
  // outline for it.
  if (!dest || w <= 0 || h <= 0 || !Finite(radius)) return;
  mode = NormaliseMode(mode);
  const double r = std::clamp<double>(radius, 0.0, std::min(w, h) * 0.5);
  // Pixel centres x .. x + w - 1 bound the shape; antialiasing widens it by half a pixel.
  const double x0 = x, y0 = y, x1 = static_cast<double>(x) + w - 1, y1 = static_cast<double>(y) + h - 1;
  const double rr = aa ? r + 0.5 : r;
  // Growing the box by the same half pixel as the radius leaves the corner centres in place and
  // moves the border to the outer edge of the boundary pixels.
  const double ex0 = aa ? x0 - 0.5 : x0, ey0 = aa ? y0 - 0.5 : y0, ex1 = aa ? x1 + 0.5 : x1, ey1 = aa ? y1 + 0.5 : y1;
  const long long j0 = std::max<long long>(y, 0), j1 = std::min<long long>(static_cast<long long>(y) + h - 1, dest->getHeight() - 1);
  const long long Wd = dest->getWidth();
  for (long long j = j0; j <= j1; ++j) {
    // Rows clear of the corners are one plain run.
    if (j >= y0 + rr && j <= y1 - rr) {
      // The unclipped x and w can be passed on, as LICE_FillRect does the horizontal clipping.
      LICE_FillRect(dest, x, static_cast<int>(j), w, 1, color, alpha, mode);
      continue;
    }
    const long long i0 = std::max<long long>(x, 0), i1 = std::min<long long>(static_cast<long long>(x) + w - 1, Wd - 1);
    for (long long i = i0; i <= i1; ++i) {
      const double d = RoundBoxDistance(i, j, ex0, ey0, ex1, ey1, rr);
      if (!aa) {
        // The tolerance keeps pixels lying exactly on the boundary from being lost to rounding.
        if (d <= 1e-9) PlotCoverage(dest, static_cast<int>(i), static_cast<int>(j), color, alpha, mode);
        continue;
      }
      // Boundary pixels on the straight sides have d = -0.5 and get full coverage, which matches
      // the plain runs. At a corner, d = 0.2 gives 0.3.
      const double cov = std::clamp(0.5 - d, 0.0, 1.0);
      if (cov > 0) PlotCoverage(dest, static_cast<int>(i), static_cast<int>(j), color, static_cast<float>(alpha * cov), mode);
    }
  }
}

void LICE_FillConvexPolygon(LICE_IBitmap* dest, const int* x, const int* y, int npoints, LICE_pixel color,
                            float alpha, int mode) {
  // The points must form a convex outline: each row is filled from its leftmost to its rightmost
  // crossing, so a notch would be filled as well.
  if (!dest || !x || !y || npoints < 3) return;
  int miny = y[0], maxy = y[0];
  for (int k = 1; k < npoints; ++k) {
    miny = std::min(miny, y[k]);
    maxy = std::max(maxy, y[k]);
  }
  const int j0 = std::max(miny, 0), j1 = std::min(maxy, dest->getHeight() - 1);
  for (int j = j0; j <= j1; ++j) {
    // lo above hi marks a row without a crossing; the first crossing replaces both.
    double lo = 1e300, hi = -1e300;
    for (int k = 0; k < npoints; ++k) {
      const int n = (k + 1) % npoints;
      const double ax = x[k], ay = y[k], bx = x[n], by = y[n];
      // Both ends of an edge count, so a vertex is met by two edges. That does no harm, because
      // the crossings feed just a minimum and a maximum.
      if (j < std::min(ay, by) || j > std::max(ay, by)) continue;
      // A horizontal edge has no single crossing and would divide by zero below, so both of its
      // ends are taken.
      if (ay == by) {
        lo = std::min({lo, ax, bx});
        hi = std::max({hi, ax, bx});
      } else {
        // For the edge from (0, 0) to (10, 4), row 2 crosses at 0 + 2 * 10 / 4 = 5.
        const double xx = ax + (j - ay) * (bx - ax) / (by - ay);
        lo = std::min(lo, xx);
        hi = std::max(hi, xx);
      }
    }
    if (lo > hi) continue;
    // The tolerance keeps a crossing that should fall on a whole column from losing that pixel to
    // rounding. Both ends are inclusive, so polygons sharing an edge both paint the pixels on it.
    const long long i0 = static_cast<long long>(std::ceil(lo - 1e-9));
    const long long i1 = static_cast<long long>(std::floor(hi + 1e-9));
    const long long a = std::max<long long>(i0, 0), b = std::min<long long>(i1, dest->getWidth() - 1);
    // A very thin part of the polygon may pass between two pixel centres, leaving b below a and
    // nothing to draw in that row.
    if (b >= a) LICE_FillRect(dest, static_cast<int>(a), j, static_cast<int>(b - a + 1), 1, color, alpha, mode);
  }
}

void LICE_FillTriangle(LICE_IBitmap* dest, int x1, int y1, int x2, int y2, int x3, int y3, LICE_pixel color,
                       float alpha, int mode) {
  // Three points are convex in either winding order, so the corners need no sorting. Corners on
  // one line still fill the pixels their edges pass through exactly.
  const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
  LICE_FillConvexPolygon(dest, xs, ys, 3, color, alpha, mode);
}
