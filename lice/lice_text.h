// Text: fonts found with fontconfig and drawn with FreeType, and the process-wide font cache.
//
// A font of size s has a line height of s pixels (ascent plus descent, the whole cell), the first baseline
// s's ascent below the rectangle's top, and lines separated by '\n' stacked s pixels apart. Text is UTF-8
// when it is valid UTF-8, otherwise one Windows-1252 character per byte. Faces that are not installed are
// replaced by fontconfig's nearest match; a bold or italic face that is missing is synthesised.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "lice/lice.h"

enum LICE_FontStyle : int { LICE_FONT_NORMAL = 0, LICE_FONT_BOLD = 1, LICE_FONT_ITALIC = 2 };
enum LICE_FontQuality : int {
  LICE_FONT_QUALITY_DEFAULT = 0,
  LICE_FONT_QUALITY_NONANTIALIASED = 1,
  LICE_FONT_QUALITY_ANTIALIASED = 2,
  LICE_FONT_QUALITY_CLEARTYPE = 3,  // drawn like ANTIALIASED
};

// DrawText flags. Alignment is horizontal; text always starts at the rectangle's top.
constexpr int LICE_DT_LEFT = 0;
constexpr int LICE_DT_CENTER = 1;
constexpr int LICE_DT_RIGHT = 2;
constexpr int LICE_DT_NOCLIP = 4;      // do not clip to the rectangle (the bitmap always clips)
constexpr int LICE_DT_CALCRECT = 8;    // measure only: right = left + width, bottom = top + height
constexpr int LICE_DT_USEFGALPHA = 16; // the colour's alpha scales the text's opacity

struct LICE_FontDesc {
  char face[32] = "Verdana";
  int size = 12;         // line height in pixels
  int style = LICE_FONT_NORMAL;
  int orientation = 0;   // degrees, counter-clockwise on screen
  int quality = LICE_FONT_QUALITY_DEFAULT;

  void SetFace(const char* name);  // truncated to 31 characters
  // The cache key: size, orientation, style and the exact face name. Quality is not part of it.
  bool SameKey(const LICE_FontDesc& other) const;
};

class LICE_CachedFont {
 public:
  // nullptr when no face can be found or loaded, or the size is below 1.
  static std::unique_ptr<LICE_CachedFont> Create(const LICE_FontDesc& desc);
  ~LICE_CachedFont();
  LICE_CachedFont(const LICE_CachedFont&) = delete;
  LICE_CachedFont& operator=(const LICE_CachedFont&) = delete;

  const LICE_FontDesc& GetDesc() const { return desc_; }
  const std::string& GetFile() const { return file_; }  // the font file that was chosen
  int GetLineHeight() const { return desc_.size; }
  int GetAscent() const { return ascent_; }

  // Draws `text` (len bytes, or up to its NUL when len < 0) into rect, blended by source alpha in `color`'s
  // red, green and blue; with LICE_DT_CALCRECT only measures and updates rect. Returns the text's height
  // (lines × line height), 0 for an empty text. With `inked`, that gets the bounding box (half-open) of the
  // pixels the glyphs reach within the clipping, or an all-zero rectangle when they reach none. Safe to call from
  // several threads at once.
  int DrawText(LICE_IBitmap* dest, const char* text, int len, LICE_Rect* rect, int flags, LICE_pixel color,
               LICE_Rect* inked = nullptr);
  // Width of the widest line and the height, in pixels.
  void MeasureText(const char* text, int len, int* width, int* height);

 private:
  struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0;
    long advanceX = 0, advanceY = 0;  // 26.6, rotated with the font
    long plainAdvance = 0;            // 26.6 along the baseline
    std::vector<unsigned char> coverage;
  };
  struct Face;

  LICE_CachedFont() = default;
  const Glyph& GlyphFor(unsigned int codepoint);  // under lock_
  int LineWidth(const std::vector<unsigned int>& line);  // under lock_

  LICE_FontDesc desc_;
  std::string file_;
  int ascent_ = 0;
  bool synthBold_ = false, synthItalic_ = false, mono_ = false;
  std::unique_ptr<Face> face_;
  std::mutex lock_;
  std::unordered_map<unsigned int, Glyph> glyphs_;
  // Coverage 0 … 255 to blend weight at the text's opacity `weightsAlpha_` (0 … 255, -1 before the first
  // drawing); under lock_. Most texts are opaque, so the table is seldom made anew.
  int weights_[256] = {};
  int weightsAlpha_ = -1;
};

// The process-wide cache: the font for desc's key, created on first use and kept until the process ends.
// nullptr when no font can be made (nothing is cached then). Safe from any thread.
LICE_CachedFont* LICE_FindOrCreateFont(const LICE_FontDesc& desc);
size_t LICE_FontCacheCount();

// A text style's remembered font. Get returns the remembered font while the description's key (face, size,
// style, orientation) is the one it was found for, and looks it up again once any of them changed, so a
// style whose size or weight is edited after its first draw never keeps a stale font.
class LICE_FontSlot {
 public:
  LICE_CachedFont* Get(const LICE_FontDesc& desc);
  LICE_CachedFont* Peek() const { return font_; }

 private:
  LICE_CachedFont* font_ = nullptr;
  LICE_FontDesc key_;
};
