// FreeType/fontconfig text and the font cache.
#include "lice/lice_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <deque>
#include <numbers>
#include <string_view>

#include "lice/lice_blend.h"
#include "platform/Utf8.h"

namespace {

// The FreeType library and the cache live together so the cached faces are released before the library.
struct FontWorld {
  std::mutex libraryLock;  // face creation and destruction, and fontconfig
  FT_Library library = nullptr;
  FcConfig* fonts = nullptr;  // our own configuration, released at exit (the shared default one never is)
  std::mutex cacheLock;
  // Grows until exit. Each font sits behind its own unique_ptr, so a pointer handed out stays
  // valid while others are added.
  std::deque<std::unique_ptr<LICE_CachedFont>> cached;

  FontWorld() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    fonts = FcInitLoadConfigAndFonts();
  }
  ~FontWorld() {
    // No lock is held here: destroying a font ends in ~Face, which takes libraryLock itself, and
    // one thread must not lock a std::mutex twice.
    cached.clear();
    if (fonts) FcConfigDestroy(fonts);
    if (library) FT_Done_FreeType(library);
  }
};

FontWorld& World() {
  // Built on first use, once even if threads race. A failed setup leaves a null member, which
  // Create answers with nullptr.
  static FontWorld world;
  return world;
}

// Windows-1252 bytes 0x80 .. 0x9F.
constexpr unsigned short kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                            0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The code points of a valid text; false at the first byte that does not decode. A surrogate passes as its code
// point: a text holding one is drawn as UTF-8, not read as Windows-1252.
bool DecodeUtf8(std::string_view text, std::vector<unsigned int>& out) {
  // On failure `out` keeps the code points read so far, so the caller has to clear it.
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = Utf8Decode(text.substr(i));
    if (c.fault != Utf8Fault::kNone && c.fault != Utf8Fault::kSurrogate) return false;
    out.push_back(c.code);
    i += c.length;
  }
  return true;
}

// Lines of code points; '\r' is dropped, '\n' ends a line.
std::vector<std::vector<unsigned int>> Decode(const char* text, int len) {
  // A negative length means NUL-terminated text. The result holds at least one line, and a
  // trailing newline adds an empty one, which counts towards the text's height.
  const size_t n = len < 0 ? std::strlen(text) : static_cast<size_t>(len);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::vector<unsigned int> cps;
  cps.reserve(n);
  if (!DecodeUtf8(std::string_view(text, n), cps)) {
    cps.clear();
    // The whole text is reread byte by byte, not just the part that failed. Byte 0x93 takes table
    // entry 19, 0x201C; bytes outside 0x80 to 0x9F already equal their code points.
    for (size_t i = 0; i < n; ++i) cps.push_back(s[i] >= 0x80 && s[i] < 0xA0 ? kCp1252High[s[i] - 0x80] : s[i]);
  }
  std::vector<std::vector<unsigned int>> lines(1);
  for (unsigned cp : cps) {
    if (cp == '\n') lines.emplace_back();
    else if (cp != '\r') lines.back().push_back(cp);
  }
  return lines;
}

// A free family with about the advance widths of a face the editor names but a system may lack: Tahoma sets
// about a tenth narrower than the default sans, so captions sized for it would touch their neighbours.
const char* StandInFamily(const char* face) {
  return strcasecmp(face, "Tahoma") == 0 ? "DejaVu Sans Condensed" : nullptr;
}

// Rounds towards minus infinity where plain division rounds towards zero: FloorDiv(-3, 2) is -((3
// + 1) / 2) = -2, not -1. Positions left of or above the bitmap thus round the same way as those
// inside it. b must be positive.
long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

struct LICE_CachedFont::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) {
      // Code that already holds libraryLock must not destroy a Face, or it would deadlock here.
      std::lock_guard<std::mutex> guard(World().libraryLock);
      FT_Done_Face(face);
    }
  }
};

void LICE_FontDesc::SetFace(const char* name) {
  // Clearing the array and copying at most one byte less than its size keeps the name
  // NUL-terminated; a longer name is cut, and null gives an empty one.
  std::memset(face, 0, sizeof(face));
  if (name) std::strncpy(face, name, sizeof(face) - 1);
}

bool LICE_FontDesc::SameKey(const LICE_FontDesc& other) const {
  return size == other.size && orientation == other.orientation && style == other.style &&
         std::strncmp(face, other.face, sizeof(face)) == 0;
}

std::unique_ptr<LICE_CachedFont> LICE_CachedFont::Create(const LICE_FontDesc& desc) {
  if (desc.size < 1 || desc.size > 4096) return nullptr;
  FontWorld& world = World();
  if (!world.library || !world.fonts) return nullptr;
  // Declared before the guard below, so on an early return the guard unlocks first and ~Face can
  // then take libraryLock. The opposite order would deadlock.
  std::unique_ptr<LICE_CachedFont> font(new LICE_CachedFont());
  font->desc_ = desc;
  // The name is read as a C string below, so it is terminated here even if the caller filled the
  // array without SetFace.
  font->desc_.face[sizeof(font->desc_.face) - 1] = 0;
  font->mono_ = desc.quality == LICE_FONT_QUALITY_NONANTIALIASED;
  font->face_ = std::make_unique<Face>();

  std::lock_guard<std::mutex> guard(world.libraryLock);
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font->desc_.face));
  // Where the face is missing, the narrowest free face of its width class stands in, before the default sans.
  if (const char* stand = StandInFamily(font->desc_.face)) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(stand));
  FcPatternAddInteger(pattern, FC_WEIGHT, desc.style == LICE_FONT_BOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, desc.style == LICE_FONT_ITALIC ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The configuration's rules and then the defaults have to be applied before FcFontMatch; family
  // names added earlier are preferred.
  FcConfigSubstitute(world.fonts, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(world.fonts, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  FcChar8* file = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  const bool haveFile = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  // `file` points into the match pattern, so the path is copied before that pattern is destroyed.
  if (haveFile) font->file_ = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  FcPatternDestroy(match);
  if (!haveFile) return nullptr;
  if (FT_New_Face(world.library, font->file_.c_str(), index, &font->face_->face) != 0) {
    font->face_->face = nullptr;
    return nullptr;
  }
  FT_Face face = font->face_->face;
  // The nearest match may lack the weight or slant asked for. GlyphFor then thickens or slants the
  // outlines itself; a face of demi-bold weight or more counts as bold already.
  font->synthBold_ = desc.style == LICE_FONT_BOLD && weight < FC_WEIGHT_DEMIBOLD;
  font->synthItalic_ = desc.style == LICE_FONT_ITALIC && slant == FC_SLANT_ROMAN;

  // The whole cell (ascent + descent) is `size` pixels tall.
  double ascender = face->ascender, descender = face->descender;
  // Without usable metrics the cell is split 80 to 20, which also avoids dividing by zero below.
  if (!FT_IS_SCALABLE(face) || ascender - descender <= 0) {
    ascender = 0.8 * face->units_per_EM;
    descender = -0.2 * face->units_per_EM;
  }
  const double units = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
  // The descender is negative, so the difference is the cell height in font units. With 1000 units
  // per em, ascender 900, descender -300 and size 24, ppem is 24 * 1000 / 1200 = 20 and the ascent
  // 900 * 20 / 1000 = 18 pixels.
  const double ppem = desc.size * units / (ascender - descender);
  // The size is given in 64ths of a point, and at 72 dpi one point is one pixel.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64.0)), 72, 72) != 0) return nullptr;
  font->ascent_ = static_cast<int>(std::lround(ascender * ppem / units));

  // A counterclockwise rotation in 16.16 fixed point. It stays set on the face and turns each
  // outline and advance as it is loaded, so cached glyphs are already rotated; orientation
  // therefore has to be part of the cache key.
  if (desc.orientation % 360 != 0) {
    const double a = desc.orientation * std::numbers::pi / 180.0;
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536.0));
    m.xy = static_cast<FT_Fixed>(std::lround(-std::sin(a) * 65536.0));
    m.yx = static_cast<FT_Fixed>(std::lround(std::sin(a) * 65536.0));
    m.yy = static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536.0));
    FT_Set_Transform(face, &m, nullptr);
  }
  return font;
}

LICE_CachedFont::~LICE_CachedFont() = default;

// Callers hold lock_, because this fills glyphs_ and overwrites the face's single glyph slot. A
// code point that fails to load or render is stored too, so it is not tried again.
const LICE_CachedFont::Glyph& LICE_CachedFont::GlyphFor(unsigned int codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  FT_Face face = face_->face;
  const FT_Int32 target = mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
  // Embedded bitmaps are refused because rotation and slanting work on outlines.
  if (FT_Load_Char(face, codepoint, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | target) == 0) {
    FT_GlyphSlot slot = face->glyph;
    if (synthItalic_) FT_GlyphSlot_Oblique(slot);
    if (synthBold_) FT_GlyphSlot_Embolden(slot);
    // Read after the synthetic styles, since emboldening widens the advance. The vector is already
    // rotated, so its length gives the advance along the line at any orientation.
    g.advanceX = slot->advance.x;
    g.advanceY = slot->advance.y;
    g.plainAdvance = static_cast<long>(std::lround(std::hypot(static_cast<double>(slot->advance.x),
                                                              static_cast<double>(slot->advance.y))));
    if (FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& b = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(b.width);
      g.rows = static_cast<int>(b.rows);
      g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
      for (int y = 0; y < g.rows; ++y) {
        // Rows are stepped by pitch, not width, because FreeType may pad them.
        const unsigned char* src = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
        for (int x = 0; x < g.width; ++x) {
          // Mono rows hold eight pixels a byte, highest bit first: x = 10 reads bit 5 of byte 1.
          // Expanding to 0 or 255 lets DrawText treat both modes alike.
          const unsigned char v = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                                                     : src[x];
          g.coverage[static_cast<size_t>(y) * g.width + x] = v;
        }
      }
    }
  }
  return glyphs_.emplace(codepoint, std::move(g)).first->second;
}

int LICE_CachedFont::LineWidth(const std::vector<unsigned int>& line) {
  long pen = 0;
  for (unsigned cp : line) pen += GlyphFor(cp).plainAdvance;
  // Advances are summed in 64ths of a pixel and rounded once at the end, so errors do not add up:
  // 416 is 6.5 pixels and gives 7. Callers hold lock_.
  return static_cast<int>((pen + 32) >> 6);
}

void LICE_CachedFont::MeasureText(const char* text, int len, int* width, int* height) {
  int w = 0, h = 0;
  // Null or empty text measures 0 by 0, and either output pointer may be null.
  if (text && len != 0 && (len > 0 || *text)) {
    const auto lines = Decode(text, len);
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& line : lines) w = std::max(w, LineWidth(line));
    h = static_cast<int>(lines.size()) * desc_.size;
  }
  if (width) *width = w;
  if (height) *height = h;
}

int LICE_CachedFont::DrawText(LICE_IBitmap* dest, const char* text, int len, LICE_Rect* rect, int flags,
                              LICE_pixel color, LICE_Rect* inked) {
  if (inked) *inked = LICE_Rect{};
  if (!text || !rect || len == 0 || (len < 0 && !*text)) return 0;
  const auto lines = Decode(text, len);
  std::lock_guard<std::mutex> guard(lock_);
  const int lineHeight = desc_.size;
  const int height = static_cast<int>(lines.size()) * lineHeight;
  // Measures only: the right and bottom edges move to fit the unrotated text, nothing is drawn,
  // and `dest` may be null.
  if (flags & LICE_DT_CALCRECT) {
    int w = 0;
    for (const auto& line : lines) w = std::max(w, LineWidth(line));
    rect->right = rect->left + w;
    rect->bottom = rect->top + height;
    return height;
  }
  if (!dest) return height;

  // LICE_DT_NOCLIP lifts only the rectangle's limits; the bitmap's own edges still apply, which
  // keeps the row writes below in bounds.
  int cx0 = 0, cy0 = 0, cx1 = dest->getWidth(), cy1 = dest->getHeight();
  if (!(flags & LICE_DT_NOCLIP)) {
    cx0 = std::max(cx0, rect->left);
    cy0 = std::max(cy0, rect->top);
    cx1 = std::min(cx1, rect->right);
    cy1 = std::min(cy1, rect->bottom);
  }
  if (cx0 >= cx1 || cy0 >= cy1) return height;

  const int alphaByte = (flags & LICE_DT_USEFGALPHA) ? static_cast<int>(LICE_GETA(color)) : 255;
  // The table maps coverage to a blend weight from 0 to 256 and is rebuilt only when the alpha
  // changes. With alpha 128, full coverage gives 128 / 255 * 256, rounded to 129.
  if (alphaByte != weightsAlpha_) {
    const double alpha = alphaByte / 255.0;
    for (int c = 0; c < 256; ++c) weights_[c] = static_cast<int>(std::lround(c / 255.0 * alpha * 256.0));
    weightsAlpha_ = alphaByte;
  }
  const int* weights = weights_;
  // The colour's alpha, if used, is already in the weights, so the colour itself is made opaque.
  const LICE_pixel solid = color | 0xFF000000u;
  const double angle = desc_.orientation * std::numbers::pi / 180.0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  // Starts inside out, so the first visible glyph sets all four edges, and if none is visible
  // `inked` stays the empty rectangle set at the top.
  long inkL = cx1, inkT = cy1, inkR = cx0, inkB = cy0;

  for (size_t li = 0; li < lines.size(); ++li) {
    const auto& line = lines[li];
    const int w = LineWidth(line);
    long offset = 0;
    const int align = flags & (LICE_DT_CENTER | LICE_DT_RIGHT);
    // Text wider than the rectangle gets a negative offset and spills over both sides: width 10
    // and text 15 give FloorDiv(-5, 2) = -3.
    if (align == LICE_DT_CENTER) offset = FloorDiv(static_cast<long>(rect->right) - rect->left - w, 2);
    else if (align == LICE_DT_RIGHT) offset = static_cast<long>(rect->right) - rect->left - w;
    // The line's baseline origin, rotated about the rectangle's top-left corner.
    const double ux = static_cast<double>(offset), uy = static_cast<double>(li) * lineHeight + ascent_;
    // The pen is kept in 64ths of a pixel. Screen y grows downward, hence the minus on the sine
    // below: at 90 degrees ux = 10 and uy = 12 land 12 right of and 10 above the corner, so the
    // line runs upward.
    long penX = std::lround((rect->left + ux * ca + uy * sa) * 64.0);
    long penY = std::lround((rect->top - ux * sa + uy * ca) * 64.0);
    for (unsigned cp : line) {
      const Glyph& g = GlyphFor(cp);
      // Rounds the pen to the nearest pixel, also below zero: -40 / 64 gives -1. The glyph's top
      // is measured upward from the baseline, so it is subtracted from y.
      const long gx = FloorDiv(penX + 32, 64) + g.left;
      const long gy = FloorDiv(penY + 32, 64) - g.top;
      const long x0 = std::max<long>(gx, cx0), x1 = std::min<long>(gx + g.width, cx1);
      const long y0 = std::max<long>(gy, cy0), y1 = std::min<long>(gy + g.rows, cy1);
      if (x0 < x1 && y0 < y1) {
        // Grows by the glyph's clipped box, so the reported area may include pixels with no
        // coverage.
        inkL = std::min(inkL, x0);
        inkT = std::min(inkT, y0);
        inkR = std::max(inkR, x1);
        inkB = std::max(inkB, y1);
      }
      // The glyph's box cut to the clip; its coverage row and column for pixel (px, py) are py - gy, px - gx.
      for (long py = y0; py < y1; ++py) {
        LICE_pixel* row = dest->row(static_cast<int>(py));
        const unsigned char* cov = g.coverage.data() + static_cast<size_t>(py - gy) * g.width;
        for (long px = x0; px < x1; ++px) {
          const int W = weights[cov[px - gx]];
          if (W > 0) row[px] = lice_detail::BlendOne<LICE_BLIT_MODE_ALPHA>(row[px], solid, W);
        }
      }
      // The unrounded advance is added, so rounding one glyph's position does not shift the next.
      penX += g.advanceX;
      penY -= g.advanceY;  // FreeType's y grows upward
    }
  }
  if (inked && inkL < inkR && inkT < inkB) {
    *inked = LICE_Rect{static_cast<int>(inkL), static_cast<int>(inkT), static_cast<int>(inkR), static_cast<int>(inkB)};
  }
  return height;
}

LICE_CachedFont* LICE_FindOrCreateFont(const LICE_FontDesc& desc) {
  FontWorld& world = World();
  {
    std::lock_guard<std::mutex> guard(world.cacheLock);
    for (const auto& f : world.cached)
      if (f->GetDesc().SameKey(desc)) return f.get();
  }
  // Created outside the cache lock; a thread that lost the race to add the same key uses the winner's font.
  std::unique_ptr<LICE_CachedFont> made = LICE_CachedFont::Create(desc);
  if (!made) return nullptr;
  // `made` was declared before this guard, so a losing thread's font is destroyed after cacheLock
  // is released, and libraryLock is not taken under it.
  std::lock_guard<std::mutex> guard(world.cacheLock);
  for (const auto& f : world.cached)
    if (f->GetDesc().SameKey(desc)) return f.get();
  world.cached.push_back(std::move(made));
  return world.cached.back().get();
}

size_t LICE_FontCacheCount() {
  FontWorld& world = World();
  std::lock_guard<std::mutex> guard(world.cacheLock);
  return world.cached.size();
}

LICE_CachedFont* LICE_FontSlot::Get(const LICE_FontDesc& desc) {
  // Remembers the last lookup to skip the shared cache and its lock. A failed lookup leaves font_
  // null, so the next call tries again.
  if (font_ && key_.SameKey(desc)) return font_;
  font_ = LICE_FindOrCreateFont(desc);
  key_ = desc;
  return font_;
}
