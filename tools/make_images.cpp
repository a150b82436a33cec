// Draws the editor's images (resources/img/*.png) with the bitmap kit.
//
//   make-images [OUTPUT_FOLDER]     (default: resources/img)
//
// Shapes are painted as signed distance fields with analytic antialiasing into a premultiplied float
// canvas, turned into kit bitmaps, assembled into strips with the kit's blits and written with its PNG
// writer. Change a colour or a proportion here and rerun to restyle the editor.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "lice/lice.h"
#include "lice/lice_png.h"
#include "lice/lice_resources.h"
#include "lice/lice_text.h"
#include "vocab/FilterTypes.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Colour channels are not multiplied by alpha here; Canvas::Over does that when it paints. Leaving
// alpha out of an initialiser gives an opaque colour.
struct RGBA {
  double r = 0, g = 0, b = 0, a = 1;  // straight colour, 0 .. 1
};

// Takes 0xRRGGBB and ignores higher bits, so alpha has to come through the second argument. The
// red of 0x7FD1B0 is 127 / 255, about 0.498.
RGBA Hex(unsigned rgb, double a = 1.0) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}

// The clamp on t is what lets the gradients hold their end colours: a shader asked for a point
// beyond its range gets p or q itself, never an extrapolated colour.
RGBA Mix(const RGBA& p, const RGBA& q, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

RGBA WithAlpha(RGBA c, double a) {
  c.a = a;
  return c;
}

// The theme.
const RGBA kAccent = Hex(0x7FD1B0);
const RGBA kAccentDeep = Hex(0x3E9C7C);
const RGBA kPointer = Hex(0xEEF3F0);
const RGBA kBodyTop = Hex(0x4B5157);
const RGBA kBodyBottom = Hex(0x24282C);
const RGBA kTrack = Hex(0x0C0E10, 0.75);
const RGBA kTileTop = Hex(0x262B2F);
const RGBA kTileBottom = Hex(0x1A1D20);
const RGBA kEdge = Hex(0x0A0B0C);
const RGBA kMuted = Hex(0x8E999F);

using Field = std::function<double(double, double)>;   // signed distance, negative inside
using Shader = std::function<RGBA(double, double)>;    // colour at a point

Shader Solid(RGBA c) {
  return [c](double, double) { return c; };
}

// Vertical gradient from y0 (colour a) to y1 (colour b).
Shader VGrad(double y0, RGBA a, double y1, RGBA b) {
  // The two heights must differ, because their difference is the divisor. The lambda captures by
  // value, so the shader stays valid after the arguments are gone.
  return [=](double, double y) { return Mix(a, b, (y - y0) / (y1 - y0)); };
}

// A transparent drawing surface on which each paint call lands on top of the earlier ones, so the
// order of calls is the stacking order: shadows first, highlights and glyphs last. The frame
// functions below build a picture this way and finish with ToBitmap.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0) {}

  // Paints `shade` where `field` is inside; `soft` widens the edge (pixels) for shadows and glows.
  void Paint(const Field& field, const Shader& shade, double opacity = 1.0, double soft = 1.0) {
    // Evaluates the field once for every pixel of the canvas, however small the shape, so the cost
    // of a complicated field is multiplied by width times height.
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        const double d = field(cx, cy);
        // With soft at 1 the ramp runs from full coverage at d = -0.5 to none at d = 0.5, and a
        // pixel centred exactly on the edge gets half. With soft at 2.5 the same ramp spans 1.25
        // pixels either side of the edge, so a blurred shape reaches beyond its nominal radius.
        const double cov = std::clamp(0.5 - d / soft, 0.0, 1.0);
        if (cov <= 0) continue;
        Over(x, y, shade(cx, cy), cov * opacity);
      }
    }
  }

  // Paints `shade` through a coverage mask (0 .. 1 per pixel, the canvas's size) placed at (ox, oy).
  void PaintMask(const std::vector<double>& mask, int mw, int mh, int ox, int oy, const Shader& shade,
                 double opacity = 1.0) {
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x) {
        // The shader gets canvas coordinates, not mask coordinates, so gradients for text are
        // given in positions on the picture. Mask pixels that hang over an edge are dropped, which
        // keeps Over within its buffer.
        const int tx = x + ox, ty = y + oy;
        if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
        const double cov = mask[static_cast<size_t>(y) * mw + x];
        if (cov > 0) Over(tx, ty, shade(tx + 0.5, ty + 0.5), cov * opacity);
      }
  }

  // Straight-alpha kit bitmap; fully transparent pixels are 0 in every channel.
  LICE_MemBitmap ToBitmap() const {
    LICE_MemBitmap bm(w_, h_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const double* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        const double a = std::clamp(p[3], 0.0, 1.0);
        // An alpha below half a step of 255 rounds to 0, and the whole pixel is then written as 0.
        // This test also guarantees that a is above zero before ch divides by it.
        const int ia = static_cast<int>(std::lround(a * 255.0));
        LICE_pixel out = 0;
        if (ia > 0) {
          // Undoes the premultiplication. The clamp catches a quotient that rounding has pushed
          // slightly above 1.
          auto ch = [&](double v) { return static_cast<int>(std::lround(std::clamp(v / a, 0.0, 1.0) * 255.0)); };
          out = LICE_RGBA(ch(p[0]), ch(p[1]), ch(p[2]), ia);
        }
        bm.row(y)[x] = out;
      }
    return bm;
  }

 private:
  // Source-over blending on premultiplied values; x and y must already lie within the canvas.
  // White at 0.5 on a clear pixel stores 0.5 in all four channels; black at 0.5 over that leaves
  // colour 0.25 and alpha 0.75, which ToBitmap turns into grey 85 with alpha 191.
  void Over(int x, int y, const RGBA& c, double k) {
    double* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    const double a = std::clamp(c.a * k, 0.0, 1.0);
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
  }

  int w_, h_;
  std::vector<double> px_;  // premultiplied r, g, b, a
};

// Distance fields.
Field Circle(double cx, double cy, double r) {
  return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}
Field Ring(double cx, double cy, double r, double halfWidth) {
  // The band reaches halfWidth to each side of radius r, so its full thickness is twice that
  // value.
  return [=](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth; };
}
// Projects the point on the line through both ends and clamps the result to the segment, so points
// past an end measure to that end. A segment of zero length is treated as a single point instead
// of dividing by zero.
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double len2 = vx * vx + vy * vy;
  const double t = len2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(x - (ax + vx * t), y - (ay + vy * t));
}
Field Capsule(double ax, double ay, double bx, double by, double r) {
  return [=](double x, double y) { return SegmentDistance(x, y, ax, ay, bx, by) - r; };
}
Field RoundBox(double x0, double y0, double x1, double y1, double r) {
  // Measures against the box shrunk by r on every side, then subtracts r to grow it back with
  // round corners, so r must not exceed half the shorter side. For a box from 0 to 10 with r = 3,
  // the point (0, 0) gives q = (3, 3) and a distance of 4.24 - 3 = 1.24, outside; the centre gives
  // -2 - 3 = -5.
  return [=](double x, double y) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double qx = std::fabs(x - cx) - ((x1 - x0) / 2 - r), qy = std::fabs(y - cy) - ((y1 - y0) / 2 - r);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
  };
}
// Operands are captured by value, so a combined field owns its parts and can be nested, returned
// or assigned back to one of them.
Field Union(Field a, Field b) {
  return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}
Field Intersect(Field a, Field b) {
  return [=](double x, double y) { return std::max(a(x, y), b(x, y)); };
}
Field Subtract(Field a, Field b) {
  // Negating b swaps its inside and outside, so what remains is a outside b. Subtracting a smaller
  // inset box from a box is how the outlines below are made.
  return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}
Field Shift(Field f, double dx, double dy) {
  // Moving the shape by (dx, dy) means sampling it at the opposite offset.
  return [=](double x, double y) { return f(x - dx, y - dy); };
}

// Knob angles: 0 at the top, clockwise, in radians; the sweep runs from -135° to +135°.
constexpr double kSweepStart = -0.75 * kPi;
constexpr double kSweep = 1.5 * kPi;

// Swapping the arguments of atan2 and negating y turns its usual angle into a knob angle on a
// canvas whose y grows downwards: a point straight right of the centre gives pi / 2. The jump from
// pi to -pi lies straight down, in the gap the sweep leaves open, so angles on the sweep compare
// without wrapping.
double KnobAngleOf(double x, double y, double cx, double cy) { return std::atan2(x - cx, -(y - cy)); }
// Together with PointY the inverse of KnobAngleOf: angle 0 is straight above the centre.
double PointX(double cx, double r, double a) { return cx + r * std::sin(a); }
double PointY(double cy, double r, double a) { return cy - r * std::cos(a); }

// An arc band of radius r and half width hw from angle a0 to a1 (knob angles) with round ends.
Field ArcBand(double cx, double cy, double r, double hw, double a0, double a1) {
  return [=](double x, double y) {
    // Needs a0 <= a1, both within -pi to pi. Within the angles the distance is that of a ring;
    // elsewhere it is the distance to the nearer end point, which gives the round caps. With a0
    // equal to a1 a dot is still left.
    const double a = KnobAngleOf(x, y, cx, cy);
    if (a >= a0 && a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - r) - hw;
    const double d0 = std::hypot(x - PointX(cx, r, a0), y - PointY(cy, r, a0));
    const double d1 = std::hypot(x - PointX(cx, r, a1), y - PointY(cy, r, a1));
    return std::min(d0, d1) - hw;
  };
}

// Lengths are fractions of the frame size, so a style can be drawn at different sizes. For a dot
// pointer, pointerOut is the distance of its centre, pointerHalf its radius, and pointerIn is not
// read.
struct KnobStyle {
  double trackR, trackHalf;  // value arc, in units of the knob size
  double bodyR, capR;
  double pointerIn, pointerOut, pointerHalf;
  bool dotPointer;           // a dot near the rim instead of a line
};

LICE_MemBitmap KnobFrame(int size, double v, const KnobStyle& st) {
  Canvas c(size, size);
  const double S = size, cx = S / 2, cy = S / 2;
  // Here v runs from 0 to 1: 0 points to -135 degrees, 0.5 straight up and 1 to +135 degrees.
  const double a = kSweepStart + kSweep * v;
  // Track and lit value arc.
  c.Paint(ArcBand(cx, cy, st.trackR * S, st.trackHalf * S, kSweepStart, kSweepStart + kSweep), Solid(kTrack));
  // At zero the arc must be skipped altogether, since its round ends would otherwise leave a lit
  // dot at the start of the track.
  if (v > 0.0) {
    const double r = st.trackR * S;
    c.Paint(ArcBand(cx, cy, r, st.trackHalf * S, kSweepStart, a),
            [&](double x, double y) {
              // The shade depends on the place along the whole sweep, not on v, so a given spot of
              // the arc keeps its colour from frame to frame while the arc grows.
              const double t = (KnobAngleOf(x, y, cx, cy) - kSweepStart) / kSweep;
              return Mix(kAccentDeep, kAccent, 0.35 + 0.65 * t);
            });
    // A soft glow at the arc's tip.
    c.Paint(Circle(PointX(cx, r, a), PointY(cy, r, a), st.trackHalf * S * 1.4), Solid(WithAlpha(kAccent, 0.35)), 1.0,
            2.5);
  }
  // Drop shadow, body, rim light and cap.
  const double R = st.bodyR * S;
  // Must come before the body, which covers all but the blurred, slightly lowered rim of this
  // shadow.
  c.Paint(Circle(cx, cy + S * 0.03, R), Solid(Hex(0x000000, 0.55)), 1.0, S * 0.06);
  c.Paint(Circle(cx, cy, R), VGrad(cy - R, kBodyTop, cy + R, kBodyBottom));
  // The light fades out a little below the centre, and the clamped gradient keeps it fully
  // transparent from there down.
  c.Paint(Ring(cx, cy, R - 0.6, 0.55), VGrad(cy - R, Hex(0xFFFFFF, 0.28), cy + R * 0.2, Hex(0xFFFFFF, 0.0)));
  c.Paint(Ring(cx, cy, R + 0.4, 0.5), Solid(Hex(0x000000, 0.6)));
  const double Rc = st.capR * S;
  // Darker at the top and lighter at the bottom, the reverse of the body's gradient, so the cap
  // looks sunk into the knob.
  c.Paint(Circle(cx, cy, Rc), VGrad(cy - Rc, Hex(0x2C3135), cy + Rc, Hex(0x3D4348)));
  c.Paint(Ring(cx, cy, Rc, 0.45), VGrad(cy - Rc, Hex(0x000000, 0.35), cy + Rc, Hex(0xFFFFFF, 0.10)));
  // Pointer.
  if (st.dotPointer) {
    const double pr = st.pointerOut * S;
    c.Paint(Circle(PointX(cx, pr, a), PointY(cy, pr, a), st.pointerHalf * S), Solid(kPointer));
  } else {
    const double r0 = st.pointerIn * S, r1 = st.pointerOut * S;
    c.Paint(Capsule(PointX(cx, r0, a), PointY(cy, r0, a), PointX(cx, r1, a), PointY(cy, r1, a), st.pointerHalf * S),
            Solid(kPointer));
  }
  return c.ToBitmap();
}

// Stacks frames top to bottom with the kit's blit.
LICE_MemBitmap Strip(const std::vector<LICE_MemBitmap>& frames) {
  // Needs at least one frame, and the first one sets the size used for all of them. Frame i starts
  // at row i * h.
  const int w = frames.front().getWidth(), h = frames.front().getHeight();
  LICE_MemBitmap out(w, h * static_cast<int>(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i)
    LICE_Blit(&out, &frames[i], 0, static_cast<int>(i) * h, 0, 0, w, h, 1.0f, LICE_BLIT_MODE_COPY);
  return out;
}

LICE_MemBitmap KnobStrip(int size, const KnobStyle& st) {
  std::vector<LICE_MemBitmap> frames;
  // Dividing by 63 makes the first of the 64 frames exactly 0 and the last exactly 1. Neighbouring
  // frames are 270 / 63, about 4.3 degrees apart, and no frame points exactly straight up: frames
  // 31 and 32 lie either side.
  for (int k = 0; k < 64; ++k) frames.push_back(KnobFrame(size, k / 63.0, st));
  return Strip(frames);
}

// Text as a coverage mask, rendered by the kit's fonts.
struct Mask {
  std::vector<double> cov;
  int w = 0, h = 0;
};

// Draws white text on opaque black, so any one colour channel can be read back as the coverage.
// The bitmap is 4 pixels wider than the measured text, with the text starting at x = 2, to leave
// room for ink outside the measured width.
Mask TextMask(const char* text, int size, bool bold) {
  LICE_FontDesc d;
  d.SetFace("DejaVu Sans");
  d.size = size;
  d.style = bold ? LICE_FONT_BOLD : LICE_FONT_NORMAL;
  d.quality = LICE_FONT_QUALITY_ANTIALIASED;
  Mask m;
  auto font = LICE_CachedFont::Create(d);
  // Without a font the mask stays empty with a width of 0, and PaintTextCentred then draws
  // nothing.
  if (!font) return m;
  font->MeasureText(text, -1, &m.w, &m.h);
  LICE_MemBitmap bm(m.w + 4, m.h);
  LICE_Clear(&bm, LICE_RGBA(0, 0, 0, 255));
  LICE_Rect r{2, 0, m.w + 2, m.h};
  font->DrawText(&bm, text, -1, &r, LICE_DT_LEFT, LICE_RGBA(255, 255, 255, 255));
  // Widened only now, because the bitmap and the rectangle above are worked out from the measured
  // width.
  m.w += 4;
  m.cov.resize(static_cast<size_t>(m.w) * m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) m.cov[static_cast<size_t>(y) * m.w + x] = LICE_GETR(bm.row(y)[x]) / 255.0;
  return m;
}

// Bounding box of a mask's ink: x0, y0, x1, y1 (exclusive); all 0 when empty.
std::array<int, 4> InkBox(const Mask& m) {
  // Starts as an inverted box that the first ink pixel corrects. Any ink makes x1 at least 1, so
  // x1 == 0 is a reliable sign of an empty mask. Coverage of 0.05 or less is not counted, so faint
  // fringes do not shift the centring.
  int x0 = m.w, y0 = m.h, x1 = 0, y1 = 0;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (m.cov[static_cast<size_t>(y) * m.w + x] > 0.05) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
      }
  if (x1 == 0) return {0, 0, 0, 0};
  return {x0, y0, x1, y1};
}

// Paints text so that its ink is centred on (cx, cy).
void PaintTextCentred(Canvas& c, const char* text, int size, bool bold, double cx, double cy, const Shader& shade,
                      double opacity = 1.0) {
  const Mask m = TextMask(text, size, bold);
  if (m.w == 0) return;
  const auto box = InkBox(m);
  // The offset is a whole number of pixels, so glyphs keep the font's own antialiasing, and the
  // centre can be off by up to half a pixel. Ink from 3 to 10 centred on 10 gives 10 - 6.5 = 3.5,
  // rounded to 4, and so lands on 11 - 4 = 7 to 14.
  const int ox = static_cast<int>(std::lround(cx - (box[0] + box[2]) / 2.0));
  const int oy = static_cast<int>(std::lround(cy - (box[1] + box[3]) / 2.0));
  c.PaintMask(m.cov, m.w, m.h, ox, oy, shade, opacity);
}

// Two-frame switch: a pill toggle.
LICE_MemBitmap SwitchFrame(int w, int h, bool on) {
  Canvas c(w, h);
  // The pill keeps one pixel free at each side and is always 12 high, centred vertically. In a 24
  // x 20 frame it spans x 1 to 23 and y 4 to 16.
  const double pw = w - 2.0, ph = 12.0;
  const double x0 = 1.0, y0 = (h - ph) / 2, x1 = x0 + pw, y1 = y0 + ph, r = ph / 2;
  c.Paint(Shift(RoundBox(x0, y0, x1, y1, r), 0, 1.0), Solid(Hex(0xFFFFFF, 0.06)));  // bottom light lip
  if (on)
    c.Paint(RoundBox(x0, y0, x1, y1, r), VGrad(y0, kAccent, y1, kAccentDeep));
  else
    c.Paint(RoundBox(x0, y0, x1, y1, r), VGrad(y0, Hex(0x111315), y1, Hex(0x22262A)));
  // The inner box has its radius reduced by the same pixel as its sides, which keeps the outline
  // evenly thick round the ends.
  c.Paint(Subtract(RoundBox(x0, y0, x1, y1, r), RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, r - 1)),
          Solid(Hex(0x000000, 0.55)));
  const double tr = r - 1.6;
  // The thumb sits at the centre of the pill's round end: x = 7 when off and 17 when on in a frame
  // 24 wide.
  const double tx = on ? x1 - r : x0 + r, ty = (y0 + y1) / 2;
  c.Paint(Circle(tx, ty + 0.7, tr + 0.4), Solid(Hex(0x000000, 0.45)), 1.0, 1.6);
  c.Paint(Circle(tx, ty, tr), VGrad(ty - tr, on ? Hex(0xFAFCFB) : Hex(0x9BA3A8), ty + tr, on ? Hex(0xD4DDD8) : Hex(0x6C7378)));
  return c.ToBitmap();
}

// Small square button with a glyph: the solo ("S") and hide (eye) switches.
LICE_MemBitmap ButtonBase(int w, int h, bool on, RGBA onTop, RGBA onBottom, Canvas& c) {
  // Paints into the caller's canvas, and SoloFrame and HideFrame go on to draw their glyphs there,
  // ignoring the returned bitmap. The inset of 0.5 puts the box's edge on the centres of the
  // outermost pixels, which get half coverage.
  const double x0 = 0.5, y0 = 0.5, x1 = w - 0.5, y1 = h - 0.5, r = 3.0;
  c.Paint(RoundBox(x0, y0, x1, y1, r), on ? VGrad(y0, onTop, y1, onBottom) : VGrad(y0, kTileTop, y1, kTileBottom));
  c.Paint(Subtract(RoundBox(x0, y0, x1, y1, r), RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, r - 1)), Solid(kEdge));
  // A one-pixel highlight under the top edge, clipped to the inner box so that it does not run
  // into the rounded corners.
  c.Paint(Intersect(RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, r - 1), RoundBox(x0 + 1, y0 + 1, x1 - 1, y0 + 2, 0.5)),
          Solid(Hex(0xFFFFFF, on ? 0.35 : 0.10)));
  return c.ToBitmap();
}

LICE_MemBitmap SoloFrame(int w, int h, bool on) {
  Canvas c(w, h);
  ButtonBase(w, h, on, Hex(0xF2CC5C), Hex(0xC99A2E), c);
  PaintTextCentred(c, "S", 11, true, w / 2.0, h / 2.0, Solid(on ? Hex(0x2A2108) : kMuted));
  return c.ToBitmap();
}

Field Eye(double cx, double cy, double halfW, double halfH) {
  // Almond: two large circles intersected.
  const double R = (halfW * halfW + halfH * halfH) / (2 * halfH);
  return Intersect(Circle(cx, cy - halfH + R, R), Circle(cx, cy + halfH - R, R));
}

LICE_MemBitmap HideFrame(int w, int h, bool on) {
  Canvas c(w, h);
  ButtonBase(w, h, on, Hex(0xD86E62), Hex(0xA9463C), c);
  const double cx = w / 2.0, cy = h / 2.0;
  const RGBA ink = on ? Hex(0x2B0E0B) : Hex(0xB9C3C8);
  // The lid outline is a larger almond minus a smaller one; the pupil follows, and the on state
  // adds a stroke from lower left to upper right.
  c.Paint(Subtract(Eye(cx, cy, 6.5, 3.6), Eye(cx, cy, 5.3, 2.5)), Solid(ink));
  c.Paint(Circle(cx, cy, 1.7), Solid(ink));
  if (on) c.Paint(Capsule(cx - 5.5, cy + 4.5, cx + 5.5, cy - 4.5, 0.8), Solid(ink));
  return c.ToBitmap();
}

LICE_MemBitmap FaderHandle(int w, int h) {
  Canvas c(w, h);
  const double x0 = 0.5, y0 = 0.5, x1 = w - 0.5, y1 = h - 0.5;
  c.Paint(RoundBox(x0, y0, x1, y1, 3.0), VGrad(y0, Hex(0xD5DADD), y1, Hex(0x8A9196)));
  c.Paint(Subtract(RoundBox(x0, y0, x1, y1, 3.0), RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2.0)), Solid(Hex(0x101214, 0.9)));
  c.Paint(Intersect(RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2.0), RoundBox(x0 + 1, y0 + 1, x1 - 1, y0 + 2, 0.5)),
          Solid(Hex(0xFFFFFF, 0.55)));
  c.Paint(Circle(w / 2.0, h / 2.0, 2.2), VGrad(h / 2.0 - 2, Hex(0x3A4044), h / 2.0 + 2, Hex(0x5C6368)));
  c.Paint(Circle(w / 2.0, h / 2.0, 1.0), Solid(kAccentDeep));
  return c.ToBitmap();
}

// Response of each filter type in dB over x in 0 .. 1 (three decades).
double TypeResponse(int type, double x) {
  // Turns x into a relative frequency from 1 to 1000 on a logarithmic scale. The formulas are for
  // the pictures alone; results may lie far outside the plotted range, since FilterTypeFrame
  // clamps them.
  const double f = std::pow(10.0, 3.0 * x);
  auto logistic = [](double v) { return 1.0 / (1.0 + std::exp(-v)); };
  switch (static_cast<EFilterType>(type)) {
    case kLowCut: {  // second-order high-pass
      // The corner lies at x = 1.05 / 3 = 0.35, where q is 1 and the result is about -3 dB. The
      // high cut mirrors it with its corner at 0.65.
      const double q = f / std::pow(10.0, 1.05);
      return 20 * std::log10(q * q / std::sqrt(1 + q * q * q * q));
    }
    case kHighCut: {
      const double q = std::pow(10.0, 1.95) / f;
      return 20 * std::log10(q * q / std::sqrt(1 + q * q * q * q));
    }
    case kLowShelf: return 10.0 * (1.0 - logistic((x - 0.42) * 12.0));
    case kHighShelf: return 10.0 * logistic((x - 0.58) * 12.0);
    case kWeightedShelf:
      // A low shelf of 9 dB with a dip of up to 4 dB centred at x = 0.58, just past its slope.
      return 9.0 * (1.0 - logistic((x - 0.45) * 11.0)) - 4.0 * std::exp(-std::pow((x - 0.58) / 0.07, 2));
    case kBand: return 11.0 * std::exp(-std::pow((x - 0.5) / 0.11, 2));
    case kBandPass: {
      const double q = f / std::pow(10.0, 1.5);
      const double bw = 1.4;
      // At x = 0.5 q is 1, so the bracket is zero and the response is 0 dB; it falls equally
      // towards both sides.
      return -10 * std::log10(1 + std::pow((q - 1 / q) / bw, 2));
    }
    case kNotch: {
      const double q = f / std::pow(10.0, 1.5);
      const double t = (q - 1 / q) * 3.0;
      // The added 1e-4 keeps the logarithm finite at the centre, where t is 0: the floor is -40
      // dB, which the plot then clamps to -26.
      return 10 * std::log10(t * t / (1 + t * t) + 1e-4);
    }
    case kNumFilterTypes: break;  // no type: drawn flat
  }
  return 0.0;
}

LICE_MemBitmap FilterTypeFrame(int type, int size) {
  // Indexed by the type number, so the order has to follow EFilterType. The assertion below checks
  // the count, not the order.
  static constexpr std::array kNames{"LC", "HC", "LS", "HS", "WS", "BA", "BP", "NT"};
  static_assert(kNames.size() == kNumFilterTypes, "a label per filter type");
  Canvas c(size, size);
  const double S = size, pad = 3.0;
  const double x0 = pad, y0 = pad, x1 = S - pad, y1 = S - pad;
  c.Paint(Shift(RoundBox(x0, y0, x1, y1, 6.0), 0, 1.0), Solid(Hex(0x000000, 0.45)), 1.0, 2.0);
  c.Paint(RoundBox(x0, y0, x1, y1, 6.0), VGrad(y0, kTileTop, y1, kTileBottom));
  c.Paint(Subtract(RoundBox(x0, y0, x1, y1, 6.0), RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5.0)), Solid(kEdge));
  c.Paint(Intersect(RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5.0), RoundBox(x0 + 1, y0 + 1, x1 - 1, y0 + 2, 0.5)),
          Solid(Hex(0xFFFFFF, 0.08)));

  // Plot area; dB range +14 .. -26 with 0 dB a little above the middle.
  const double px0 = x0 + 6, px1 = x1 - 6, py0 = y0 + 7, py1 = y1 - 16;
  // Larger dB values map to smaller y. For a 64-pixel tile the plot runs from y = 10 to 45, so +14
  // dB lands on 10, 0 dB on 10 + 14 / 40 * 35 = 22.25, and anything under -26 dB on 45.
  auto yOf = [&](double db) { return py0 + (14.0 - std::clamp(db, -26.0, 14.0)) / 40.0 * (py1 - py0); };
  const double zero = yOf(0.0);
  for (int k = 1; k < 4; ++k) {  // faint decade lines
    const double gx = px0 + (px1 - px0) * k / 3.0;
    c.Paint(Capsule(gx, py0, gx, py1, 0.3), Solid(Hex(0xFFFFFF, 0.06)));
  }
  c.Paint(Capsule(px0, zero, px1, zero, 0.35), Solid(Hex(0xFFFFFF, 0.16)));

  std::vector<std::pair<double, double>> pts;
  // Gives 161 points for 160 segments; curveY depends on that count.
  for (int i = 0; i <= 160; ++i) {
    const double t = i / 160.0;
    pts.emplace_back(px0 + (px1 - px0) * t, yOf(TypeResponse(type, t)));
  }
  auto curveY = [&](double x) {
    const double t = std::clamp((x - px0) / (px1 - px0), 0.0, 1.0) * 160.0;
    // At the right edge t is exactly 160, so the index is held at 159 to keep pts[i + 1] valid;
    // the remainder of 1 then yields the last point.
    const int i = std::min(static_cast<int>(t), 159);
    return pts[i].second + (pts[i + 1].second - pts[i].second) * (t - i);
  };
  // Fill between the curve and the 0 dB line.
  c.Paint(
      [&](double x, double y) {
        // A distance of 1 gives zero coverage at the default softness, which cuts the fill off at
        // the sides of the plot.
        if (x < px0 || x > px1) return 1.0;
        const double cy = curveY(x);
        const double lo = std::min(cy, zero), hi = std::max(cy, zero);
        // Vertical distance to the slab between curve and zero line, whichever is higher, so
        // boosts and cuts are filled alike.
        return std::max(lo - y, y - hi);
      },
      [&](double, double y) { return WithAlpha(kAccent, 0.10 + 0.12 * std::clamp(1.0 - std::fabs(y - zero) / 20.0, 0.0, 1.0)); });
  // The curve itself.
  c.Paint(
      [&](double x, double y) {
        // Uses the true distance to the nearest segment, so the stroke stays 2.2 pixels thick on
        // steep slopes, where a vertical distance would make it thinner.
        double best = 1e9;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
          best = std::min(best, SegmentDistance(x, y, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second));
        return best - 1.1;
      },
      Solid(kAccent));
  PaintTextCentred(c, kNames[static_cast<size_t>(type)], 10, true, S / 2.0, y1 - 8.0, Solid(kMuted));
  return c.ToBitmap();
}

// Filter handle: a light disc for the type label, ringed in the channel's colour.
LICE_MemBitmap HandleFrame(int size, RGBA channel, bool selected) {
  Canvas c(size, size);
  const double cx = size / 2.0, cy = size / 2.0;
  // All radii here are fixed pixels, whatever the size. The halo fades to nothing at 13 + 1.25 =
  // 14.25, just within the 14.5 available in the 29-pixel frame that main asks for.
  if (selected) c.Paint(Circle(cx, cy, 13.0), Solid(WithAlpha(channel, 0.35)), 1.0, 2.5);
  c.Paint(Circle(cx, cy + 0.8, 10.5), Solid(Hex(0x000000, 0.5)), 1.0, 2.0);
  c.Paint(Circle(cx, cy, 9.2), VGrad(cy - 9, Hex(0xF4F7F5, 0.92), cy + 9, Hex(0xC9D2CD, 0.92)));
  // The unselected ring begins at 10.2 - 1.0 = 9.2, exactly the edge of the disc; selection
  // thickens it both ways.
  c.Paint(Ring(cx, cy, 10.2, selected ? 1.6 : 1.0), Solid(channel));
  return c.ToBitmap();
}

// Padlock: open (frame 0) or closed (frame 1).
LICE_MemBitmap LockFrame(int w, int h, bool locked) {
  Canvas c(w, h);
  const double cx = w / 2.0;
  const RGBA body = locked ? Hex(0xF0C65A) : Hex(0x9AA4A9);
  const RGBA bodyLow = locked ? Hex(0xC2962C) : Hex(0x6F787D);
  const double bx0 = cx - 5.0, bx1 = cx + 5.0, by0 = 6.0, by1 = 13.5;
  // Shackle: a U of radius 3; raised and swung open when unlocked.
  const double sx = locked ? cx : cx + 3.5, sy = locked ? 5.2 : 4.2;
  // The second field is the half-plane above sy, so only the upper half of the ring is kept as the
  // bow. The legs are added below it.
  Field shackle = Intersect(Ring(sx, sy, 3.0, 0.9), [=](double, double y) { return y - sy; });
  shackle = Union(shackle, Capsule(sx + 3.0, sy, sx + 3.0, by0 + 0.5, 0.9));
  if (locked) shackle = Union(shackle, Capsule(sx - 3.0, sy, sx - 3.0, by0 + 0.5, 0.9));
  else shackle = Union(shackle, Capsule(sx - 3.0, sy, sx - 3.0, sy + 1.0, 0.9));
  // Painted before the body, which then hides the lower ends of the legs when the lock is closed.
  c.Paint(shackle, Solid(locked ? Hex(0xD9DEE0) : Hex(0xA5AEB3)));
  c.Paint(RoundBox(bx0, by0, bx1, by1, 1.6), VGrad(by0, body, by1, bodyLow));
  c.Paint(Capsule(cx, 9.0, cx, 10.6, 0.75), Solid(Hex(0x1A1D20, 0.85)));
  return c.ToBitmap();
}

LICE_MemBitmap Trash(int w, int h) {
  Canvas c(w, h);
  const double cx = w / 2.0;
  const RGBA ink = Hex(0xB9C3C8);
  c.Paint(Capsule(cx - 6.0, 3.0, cx + 6.0, 3.0, 0.8), Solid(ink));  // lid
  // The cut-out reaches down to 4.0, past the outer box's end at 3.5, so the handle is open at the
  // bottom and stands on the lid.
  c.Paint(Subtract(RoundBox(cx - 2.2, 0.6, cx + 2.2, 3.5, 1.0), RoundBox(cx - 1.2, 1.6, cx + 1.2, 4.0, 0.3)),
          Solid(ink));  // handle
  // Body: a slightly tapered box.
  const Field body = [=](double x, double y) {
    // Half the width shrinks from 4.9 at y = 5 to 4.0 at y = 14. The ribs below lean inwards to
    // follow that taper.
    const double t = std::clamp((y - 5.0) / 9.0, 0.0, 1.0);
    const double half = 4.9 - 0.9 * t;
    return std::max({std::fabs(x - cx) - half, 5.0 - y, y - 14.0});
  };
  c.Paint(body, VGrad(5, ink, 14, Hex(0x8C979C)));
  for (int k = -1; k <= 1; ++k)
    c.Paint(Capsule(cx + k * 2.2, 7.0, cx + k * 1.9, 12.2, 0.55), Solid(Hex(0x2A2F33, 0.9)));
  return c.ToBitmap();
}

LICE_MemBitmap Background(int w, int h) {
  Canvas c(w, h);
  // A constant distance of -1 gives full coverage everywhere, so the gradient fills the whole
  // canvas.
  c.Paint([](double, double) { return -1.0; }, VGrad(0, Hex(0x202427), h, Hex(0x121416)));
  // Soft light from the upper middle.
  c.Paint(Circle(w * 0.5, -h * 0.35, h * 0.9), Solid(Hex(0xFFFFFF, 0.035)), 1.0, h * 0.6);
  return c.ToBitmap();
}

// An equaliser curve across the logo, above the name.
double LogoCurve(double t) {
  // Three bell-shaped bumps: a dip of 5 near t = 0.22, a peak of 8 near 0.55 and a dip of 3 near
  // 0.85. Logo subtracts the result from its base line, so positive values go up.
  return -5.0 * std::exp(-std::pow((t - 0.22) / 0.09, 2)) + 8.0 * std::exp(-std::pow((t - 0.55) / 0.12, 2)) -
         3.0 * std::exp(-std::pow((t - 0.85) / 0.07, 2));
}

LICE_MemBitmap Logo(int w, int h) {
  Canvas c(w, h);
  const double x0 = 6, x1 = w - 6, base = 17.0;
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i <= 200; ++i) {
    const double t = i / 200.0;
    pts.emplace_back(x0 + (x1 - x0) * t, base - LogoCurve(t));
  }
  auto curve = [pts](double x, double y) {
    double best = 1e9;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      best = std::min(best, SegmentDistance(x, y, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second));
    return best;
  };
  const Shader sweep = [=](double x, double) { return Mix(kAccentDeep, kAccent, (x - x0) / (x1 - x0)); };
  // The wide, faint glow goes down first and the solid stroke follows on the same curve. Both use
  // the left-to-right colour sweep.
  c.Paint([&](double x, double y) { return curve(x, y) - 3.0; }, [&](double x, double y) { return WithAlpha(sweep(x, y), 0.25); },
          1.0, 3.0);
  c.Paint([&](double x, double y) { return curve(x, y) - 1.1; }, sweep);
  PaintTextCentred(c, "VAROMINDEL", 19, true, w / 2.0, 36.5, VGrad(28, Hex(0xF1F5F3), 44, Hex(0xB8C4BF)));
  PaintTextCentred(c, "EQ  \xC2\xB7  ANALYSER", 9, false, w / 2.0, 51.0, Solid(kMuted));
  return c.ToBitmap();
}

// The second logo, the maker's mark. The editor lays it over the lower part of the first logo, so it keeps
// its upper rows clear and fills only the band between the first logo and the version line: a small "Q"
// badge beside the maker's name.
LICE_MemBitmap MakerMark(int w, int h) {
  // Positions are fixed pixels: the badge covers x 12 to 30 and y 46 to 64, and the rows above
  // stay transparent. With a width of 120 the name is centred at x = (36 + 112) / 2 = 74.
  Canvas c(w, h);
  const double bs = 18.0, top = 46.0, left = 12.0;
  const Field box = RoundBox(left, top, left + bs, top + bs, 4.0);
  c.Paint(Shift(box, 0, 1.0), Solid(Hex(0x000000, 0.5)), 1.0, 2.0);
  c.Paint(box, VGrad(top, Hex(0x2B3034), top + bs, Hex(0x17191C)));
  c.Paint(Subtract(box, RoundBox(left + 1, top + 1, left + bs - 1, top + bs - 1, 3.0)), Solid(kEdge));
  PaintTextCentred(c, "Q", 14, true, left + bs / 2.0, top + bs / 2.0, VGrad(top + 3, kAccent, top + bs - 3, kAccentDeep));
  PaintTextCentred(c, "TOLVA AUDIO", 10, true, (left + bs + 6 + w - 8) / 2.0, top + bs / 2.0, Solid(kMuted));
  return c.ToBitmap();
}

// Returns false after a message on stderr, leaving it to main to go on. The frame count is only
// printed; nothing compares it with the bitmap's height.
bool Write(const std::string& dir, const char* name, const LICE_IBitmap& bm, int frames) {
  const std::string path = dir + "/" + name;
  if (!LICE_WritePNG(path, &bm)) {
    std::fprintf(stderr, "make-images: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%-16s %4d x %-5d %2d frame%s\n", name, bm.getWidth(), bm.getHeight(), frames, frames == 1 ? "" : "s");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "resources/img";
  bool ok = true;

  // These values are matched to KnobStyle by position, so its fields must not be reordered alone.
  // At 64 pixels the big knob gets a track radius of 28.48 and a body radius of 21.44.
  const KnobStyle big{0.445, 0.035, 0.335, 0.235, 0.12, 0.305, 0.030, false};
  const KnobStyle medium{0.44, 0.04, 0.33, 0.23, 0.11, 0.30, 0.035, false};
  const KnobStyle small{0.43, 0.055, 0.31, 0.20, 0.0, 0.285, 0.045, false};
  const KnobStyle fat{0.455, 0.05, 0.375, 0.30, 0.0, 0.30, 0.045, true};

  // Using &= rather than && means each image is still drawn and written after an earlier failure;
  // a single failure is enough for exit status 1.
  ok &= Write(dir, "bg2.png", Background(1024, 600), 1);
  ok &= Write(dir, "KnobBigNew.png", KnobStrip(64, big), 64);
  // In the two-state strips the off frame comes first, so the frame number equals the state.
  ok &= Write(dir, "SwitchNew.png", Strip({SwitchFrame(24, 20, false), SwitchFrame(24, 20, true)}), 2);
  ok &= Write(dir, "MyFader.png", FaderHandle(20, 12), 1);
  ok &= Write(dir, "Logo.png", Logo(128, 58), 1);
  ok &= Write(dir, "SwitchSolo.png", Strip({SoloFrame(20, 16, false), SoloFrame(20, 16, true)}), 2);
  ok &= Write(dir, "SwitchHide.png", Strip({HideFrame(20, 16, false), HideFrame(20, 16, true)}), 2);
  ok &= Write(dir, "KnobMedium.png", KnobStrip(48, medium), 64);
  ok &= Write(dir, "KnobSmall.png", KnobStrip(32, small), 64);
  ok &= Write(dir, "KnobBigFat.png", KnobStrip(64, fat), 64);
  {
    std::vector<LICE_MemBitmap> types;
    // Counting up through the types makes each frame's number equal to its type number.
    for (int t = 0; t < kNumFilterTypes; ++t) types.push_back(FilterTypeFrame(t, 64));
    ok &= Write(dir, "FilterTypes.png", Strip(types), kNumFilterTypes);
  }
  {
    // Frames: both, left, right, mid, side; unselected then selected.
    const RGBA channels[5] = {Hex(0x7FD1B0), Hex(0x5EA8FF), Hex(0xFF7A66), Hex(0xF0C65A), Hex(0xB58CFF)};
    std::vector<LICE_MemBitmap> handles;
    // The frame number is sel * 5 plus the channel, so the selected mid handle is 5 + 3 = 8. The
    // strip holds 2 * 5 = 10 frames, the count given to Write.
    for (int sel = 0; sel < 2; ++sel)
      for (const RGBA& ch : channels) handles.push_back(HandleFrame(29, ch, sel == 1));
    ok &= Write(dir, "Circ.png", Strip(handles), 10);
  }
  ok &= Write(dir, "Q.png", MakerMark(120, 72), 1);
  ok &= Write(dir, "lock.png", Strip({LockFrame(20, 14, false), LockFrame(20, 14, true)}), 2);
  ok &= Write(dir, "trash.png", Trash(16, 15), 1);
  return ok ? 0 : 1;
}
