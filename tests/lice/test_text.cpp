// Text placement, clipping, measurement and the font cache's keys. Glyph shapes are never asserted.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "lice/lice.h"
#include "lice/lice_text.h"
#include "lice_test_util.h"

namespace {

// On a cleared bitmap a fully covered pixel becomes exactly this value, which the non-antialiased
// test compares against.
const LICE_pixel kWhite = LICE_RGBA(255, 255, 255, 255);

// Leaves orientation and quality at the descriptor's defaults, so a test that needs either sets it
// on the returned copy.
LICE_FontDesc Desc(const char* face, int size, int style = LICE_FONT_NORMAL) {
  LICE_FontDesc d;
  d.SetFace(face);
  d.size = size;
  d.style = style;
  return d;
}

// Looks the font up in the shared cache, so tests asking for the same key get the same object and
// must not delete it. The expectation here only records a failure and goes on, which is why
// callers assert on the pointer before using it.
LICE_CachedFont* Font(int size = 12, int style = LICE_FONT_NORMAL, const char* face = "Tahoma") {
  LICE_CachedFont* f = LICE_FindOrCreateFont(Desc(face, size, style));
  EXPECT_NE(f, nullptr) << "no font for " << face;
  return f;
}

TEST(Text, AbsentFacesFallBackToAnInstalledOne) {
  for (const char* face : {"Tahoma", "Verdana", "No Such Face At All"}) {
    for (int style : {LICE_FONT_NORMAL, LICE_FONT_BOLD, LICE_FONT_ITALIC}) {
      LICE_CachedFont* f = LICE_FindOrCreateFont(Desc(face, 12, style));
      ASSERT_NE(f, nullptr) << face << " style " << style;
      EXPECT_FALSE(f->GetFile().empty());
      EXPECT_GT(f->GetAscent(), 0);
      // The size is the height of the whole line, so the ascent, as one part of it, may not exceed
      // the 12 asked for.
      EXPECT_LE(f->GetAscent(), 12);
    }
  }
  // A missing face is replaced, but a size of 0 is refused with null.
  EXPECT_EQ(LICE_FindOrCreateFont(Desc("Tahoma", 0)), nullptr);
}

TEST(Text, MeasurementGivesLineHeightsAndWidestLine) {
  LICE_CachedFont* f = Font(14);
  ASSERT_TRUE(f);
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
  f->MeasureText("W", -1, &w1, &h1);
  f->MeasureText("WW", -1, &w2, &h2);
  f->MeasureText("ab\nWW\nc", -1, &w3, &h3);
  EXPECT_GT(w1, 0);
  EXPECT_EQ(h1, 14);
  // One pixel of slack, so the width of a pair need not be exactly twice the width of one letter.
  EXPECT_NEAR(w2, 2 * w1, 1);
  // The widest of the three lines is "WW", so the block is as wide as that line measured alone,
  // while its height counts all three lines: 3 * 14 = 42.
  EXPECT_EQ(w3, w2);
  EXPECT_EQ(h3, 3 * 14);
  // Starting at -1 shows that the call itself writes the zeros; an empty text has no line height
  // either.
  int we = -1, he = -1;
  f->MeasureText("", -1, &we, &he);
  EXPECT_EQ(we, 0);
  EXPECT_EQ(he, 0);
  f->MeasureText("WWWW", 2, &we, &he);  // length limits the text
  EXPECT_EQ(we, w2);

  // The rectangle starts empty at (10, 20). Measuring into it keeps that corner and moves the
  // other two sides: right to 10 plus the text width, bottom to 20 + 14 = 34. No bitmap is needed
  // because nothing is drawn.
  LICE_Rect r{10, 20, 10, 20};
  EXPECT_EQ(f->DrawText(nullptr, "WW", -1, &r, LICE_DT_CALCRECT, kWhite), 14);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 10 + w2);
  EXPECT_EQ(r.bottom, 34);
}

TEST(Text, AlignmentPlacesTheInk) {
  LICE_CachedFont* f = Font(12, LICE_FONT_BOLD);
  ASSERT_TRUE(f);
  int w = 0, h = 0;
  f->MeasureText("HELLO", -1, &w, &h);
  const LICE_Rect area{20, 10, 140, 30};
  // The area is 120 wide, so if the text measured 40, the centred box would start at 20 + 80 / 2 =
  // 60 and the right-aligned one at 140 - 40 = 100.
  struct Case {
    int flags;
    int expectedLeft;  // where the text's advance box starts
  } cases[] = {{LICE_DT_LEFT, 20}, {LICE_DT_CENTER, 20 + (120 - w) / 2}, {LICE_DT_RIGHT, 140 - w}};
  for (const Case& c : cases) {
    LICE_MemBitmap bm(160, 40);
    // DrawText takes the rectangle by pointer and can write to it, as it does when measuring, so
    // each case works on a fresh copy.
    LICE_Rect r = area;
    EXPECT_EQ(f->DrawText(&bm, "HELLO", -1, &r, c.flags, kWhite), 12);
    const InkBox ink = FindInk(bm);
    ASSERT_GT(ink.count, 0);
    // Ink sits inside the advance box, give or take the side bearings.
    EXPECT_NEAR(ink.left, c.expectedLeft, 2) << "flags " << c.flags;
    EXPECT_NEAR(ink.right, c.expectedLeft + w, 2) << "flags " << c.flags;
    EXPECT_GE(ink.top, area.top);
    // The area is 20 rows tall but the line takes only 12, so ink must end by row 22: a single
    // line sits at the top, whatever its horizontal alignment.
    EXPECT_LE(ink.bottom, area.top + 12);
    EXPECT_GT(ink.bottom - ink.top, 5) << "capitals are most of the line tall";
  }
}

TEST(Text, LinesStackByTheLineHeight) {
  LICE_CachedFont* f = Font(12);
  ASSERT_TRUE(f);
  LICE_MemBitmap one(100, 60), two(100, 60);
  LICE_Rect r{0, 0, 100, 60};
  f->DrawText(&one, "X", -1, &r, 0, kWhite);
  // The leading newline makes an empty first line and puts the same letter on the second.
  // Comparing the two pictures shows the step of 12 rows without assuming anything about the
  // letter's shape; the 60-row rectangle is tall enough that neither is clipped.
  f->DrawText(&two, "\nX", -1, &r, 0, kWhite);
  const InkBox a = FindInk(one), b = FindInk(two);
  ASSERT_GT(a.count, 0);
  EXPECT_EQ(b.top, a.top + 12);
  EXPECT_EQ(b.left, a.left);
  EXPECT_EQ(b.count, a.count);
}

TEST(Text, ClippingToTheRectangleUnlessAskedNot) {
  LICE_CachedFont* f = Font(12);
  ASSERT_TRUE(f);
  const char* text = "A long line of text";
  const LICE_Rect box{10, 10, 40, 16};  // narrower and shorter than the text
  LICE_MemBitmap clipped(120, 40), unclipped(120, 40);
  LICE_Rect r = box;
  f->DrawText(&clipped, text, -1, &r, LICE_DT_LEFT, kWhite);
  r = box;
  f->DrawText(&unclipped, text, -1, &r, LICE_DT_LEFT | LICE_DT_NOCLIP, kWhite);
  const InkBox c = FindInk(clipped), u = FindInk(unclipped);
  ASSERT_GT(c.count, 0);
  EXPECT_GE(c.left, box.left);
  EXPECT_GE(c.top, box.top);
  EXPECT_LE(c.right, box.right);
  EXPECT_LE(c.bottom, box.bottom);
  // The box is only 30 by 6, so the unclipped text has to pass column 40 and row 16. Without these
  // two checks the test would also pass if both drawings were clipped.
  EXPECT_GT(u.right, box.right);
  EXPECT_GT(u.bottom, box.bottom);
  // Inside the rectangle both drawings agree.
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) ASSERT_EQ(clipped.row(y)[x], unclipped.row(y)[x]);
}

// The box a drawing reports holds every pixel it changed and lies inside what it may change: a caption's drawing
// past its rectangle is found there.
TEST(Text, TheReportedBoxHoldsEveryPixelTheTextChanged) {
  LICE_FontDesc turned = Desc("Tahoma", 14);
  turned.orientation = 90;
  const struct {
    const char* what;
    LICE_FontDesc font;
    const char* text;
    LICE_Rect rect;
    int flags;
  } cases[] = {
      {"centred past both sides", Desc("Tahoma", 12, LICE_FONT_BOLD), "AVG SUM", {40, 10, 64, 26},
       LICE_DT_CENTER | LICE_DT_NOCLIP},
      {"left-aligned past the right side", Desc("Tahoma", 12), "A long line of text", {10, 10, 40, 16},
       LICE_DT_LEFT | LICE_DT_NOCLIP},
      {"clipped to its rectangle", Desc("Tahoma", 12), "A long line of text", {10, 10, 40, 16}, LICE_DT_LEFT},
      {"two lines past the bitmap's edges", Desc("Verdana", 20), "Wide text\nagain", {-15, -8, 200, 100},
       LICE_DT_RIGHT | LICE_DT_NOCLIP},
      {"italic", Desc("Tahoma", 16, LICE_FONT_ITALIC), "fff", {20, 10, 60, 30}, LICE_DT_LEFT},
      {"turned", turned, "TURNED", {40, 60, 80, 74}, LICE_DT_LEFT | LICE_DT_NOCLIP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LICE_CachedFont* f = LICE_FindOrCreateFont(c.font);
    ASSERT_TRUE(f);
    LICE_MemBitmap bm(120, 80);
    // The box starts with odd values, so one that the call never wrote is not mistaken for a
    // result.
    LICE_Rect r = c.rect, inked{1, 2, 3, 4};
    f->DrawText(&bm, c.text, -1, &r, c.flags, kWhite, &inked);
    const InkBox ink = FindInk(bm);
    ASSERT_GT(ink.count, 0);
    EXPECT_LE(inked.left, ink.left);
    EXPECT_LE(inked.top, ink.top);
    EXPECT_GE(inked.right, ink.right);
    EXPECT_GE(inked.bottom, ink.bottom);
    // Without clipping the limit is the bitmap, 0 to 120 by 0 to 80; otherwise it is the text's
    // own rectangle. The same long line may thus report up to column 120 in one case and no
    // further than 40 in the other.
    EXPECT_GE(inked.left, (c.flags & LICE_DT_NOCLIP) ? 0 : c.rect.left);
    EXPECT_GE(inked.top, (c.flags & LICE_DT_NOCLIP) ? 0 : c.rect.top);
    EXPECT_LE(inked.right, (c.flags & LICE_DT_NOCLIP) ? bm.getWidth() : c.rect.right);
    EXPECT_LE(inked.bottom, (c.flags & LICE_DT_NOCLIP) ? bm.getHeight() : c.rect.bottom);
  }
  // Nothing drawn, nothing reported.
  LICE_MemBitmap bm(120, 80);
  // Two ways to change no pixel: a text wholly off the bitmap and an empty text inside it. The
  // sign of the left side picks which text is drawn, and both must replace 1, 2, 3, 4 with zeros.
  for (LICE_Rect r : {LICE_Rect{-500, -500, -400, -400}, LICE_Rect{10, 10, 60, 30}}) {
    LICE_Rect inked{1, 2, 3, 4};
    Font()->DrawText(&bm, r.left < 0 ? "Far away" : "", -1, &r, LICE_DT_NOCLIP, kWhite, &inked);
    EXPECT_EQ(std::make_tuple(inked.left, inked.top, inked.right, inked.bottom), std::make_tuple(0, 0, 0, 0));
  }
}

TEST(Text, TextPastTheBitmapEdgesIsClipped) {
  LICE_CachedFont* f = Font(20);
  ASSERT_TRUE(f);
  LICE_MemBitmap bm(30, 12);
  // On a 30 by 12 bitmap the first rectangle begins left of and above it, the second begins inside
  // and runs past the far edges, and the third misses it entirely. All draws share one bitmap, so
  // the final check only needs some of them to leave ink.
  for (LICE_Rect r : {LICE_Rect{-15, -8, 200, 100}, LICE_Rect{20, 5, 300, 300}, LICE_Rect{-500, -500, -400, -400}}) {
    f->DrawText(&bm, "Wide text", -1, &r, LICE_DT_NOCLIP, kWhite);
    f->DrawText(&bm, "Wide text", -1, &r, LICE_DT_RIGHT, kWhite);
  }
  EXPECT_GT(FindInk(bm).count, 0);
}

TEST(Text, ColourAndAlpha) {
  LICE_CachedFont* f = Font(16, LICE_FONT_BOLD);
  ASSERT_TRUE(f);
  const LICE_pixel red = LICE_RGBA(255, 0, 0, 0);  // alpha 0
  LICE_MemBitmap ignoresAlpha(60, 20), usesAlpha(60, 20);
  LICE_Rect r{0, 0, 60, 20};
  f->DrawText(&ignoresAlpha, "II", -1, &r, 0, red);
  f->DrawText(&usesAlpha, "II", -1, &r, LICE_DT_USEFGALPHA, red);
  EXPECT_EQ(FindInk(usesAlpha).count, 0);
  // Fully covered pixels take the colour, opaque.
  int solid = 0;
  // Partly covered edge pixels may hold a weaker red, so only green and blue are checked on each
  // pixel: neither the text colour nor the empty bitmap contains any.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const LICE_pixel p = ignoresAlpha.row(y)[x];
      if (p == LICE_RGBA(255, 0, 0, 255)) ++solid;
      EXPECT_EQ(LICE_GETG(p), 0);
      EXPECT_EQ(LICE_GETB(p), 0);
    }
  EXPECT_GT(solid, 10);
}

// A font keeps the weights of the opacity it drew at last: each drawing still takes its own opacity.
TEST(Text, EachDrawingTakesItsOwnOpacity) {
  LICE_CachedFont* f = Font(15, LICE_FONT_BOLD);
  ASSERT_TRUE(f);
  // Each picture starts from the same opaque background, so two results can differ only through
  // the opacity and flags passed in.
  const auto draw = [&](int alpha, int flags) {
    LICE_MemBitmap bm(60, 20);
    LICE_Clear(&bm, LICE_RGBA(10, 20, 30, 255));
    LICE_Rect r{0, 0, 60, 20};
    f->DrawText(&bm, "IW", -1, &r, flags, LICE_RGBA(250, 200, 100, alpha));
    // Reads the pixels as one run, which relies on rows of this width having no padding. A
    // 1024-pixel row, whose span is 1040, would have to be copied row by row.
    return std::vector<LICE_pixel>(bm.getBits(), bm.getBits() + 60 * 20);
  };
  const std::vector<LICE_pixel> opaque = draw(255, 0), faint = draw(100, LICE_DT_USEFGALPHA);
  EXPECT_NE(faint, opaque);
  EXPECT_EQ(draw(100, 0), opaque) << "without the flag the colour's alpha is not used";
  EXPECT_EQ(draw(255, LICE_DT_USEFGALPHA), opaque);
  const std::vector<LICE_pixel> stronger = draw(200, LICE_DT_USEFGALPHA);
  EXPECT_NE(stronger, faint);
  EXPECT_NE(stronger, opaque);
  // Going back to 100 straight after 200, and then to 255, would give a different picture if
  // weights left from the previous drawing were reused.
  EXPECT_EQ(draw(100, LICE_DT_USEFGALPHA), faint);
  EXPECT_EQ(draw(255, 0), opaque);
}

TEST(Text, EmptyTextDrawsNothing) {
  LICE_CachedFont* f = Font(12);
  ASSERT_TRUE(f);
  LICE_MemBitmap bm(20, 20);
  LICE_Rect r{0, 0, 20, 20};
  EXPECT_EQ(f->DrawText(&bm, "", -1, &r, 0, kWhite), 0);
  // A length of 0 means no text, unlike -1, which reads up to the terminator.
  EXPECT_EQ(f->DrawText(&bm, "abc", 0, &r, 0, kWhite), 0);
  EXPECT_EQ(f->DrawText(&bm, nullptr, -1, &r, 0, kWhite), 0);
  EXPECT_EQ(FindInk(bm).count, 0);
}

TEST(Text, Windows1252AndUtf8BothDraw) {
  LICE_CachedFont* f = Font(12);
  ASSERT_TRUE(f);
  int wLatin = 0, wUtf = 0, wBroken = 0;
  f->MeasureText("90\xB0", -1, &wLatin, nullptr);        // degree sign as one byte
  f->MeasureText("90\xC2\xB0", -1, &wUtf, nullptr);      // the same in UTF-8
  f->MeasureText("\xE2\x82", -1, &wBroken, nullptr);     // a cut UTF-8 sequence
  // A lone 0xB0 is not valid UTF-8, so it has to be read as a single-byte character for the two
  // widths to match.
  EXPECT_EQ(wLatin, wUtf);
  EXPECT_GT(wBroken, 0);
}

TEST(Text, NonAntialiasedQualityDrawsOnlyFullPixels) {
  LICE_FontDesc d = Desc("DejaVu Sans", 15);
  d.quality = LICE_FONT_QUALITY_NONANTIALIASED;
  // Created directly instead of through the cache: quality is not part of the cache's key, so a
  // lookup could return an antialiased font of the same face and size.
  auto font = LICE_CachedFont::Create(d);
  ASSERT_TRUE(font);
  LICE_MemBitmap bm(80, 20);
  LICE_Rect r{0, 0, 80, 20};
  font->DrawText(&bm, "Sample", -1, &r, 0, kWhite);
  EXPECT_GT(FindInk(bm).count, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) EXPECT_TRUE(bm.row(y)[x] == 0 || bm.row(y)[x] == kWhite);
}

TEST(FontCache, KeyIsSizeOrientationStyleAndExactFace) {
  LICE_FontDesc a = Desc("Tahoma", 13);
  LICE_FontDesc b = a;
  b.quality = LICE_FONT_QUALITY_NONANTIALIASED;  // quality is not part of the key
  LICE_CachedFont* fa = LICE_FindOrCreateFont(a);
  ASSERT_TRUE(fa);
  EXPECT_EQ(LICE_FindOrCreateFont(b), fa);

  // Each copy differs from the first descriptor in one field. Even "tahoma" must get a font of its
  // own, because faces are compared with their case.
  LICE_FontDesc bigger = a, bold = a, turned = a, otherFace = a, otherCase = a;
  bigger.size = 14;
  bold.style = LICE_FONT_BOLD;
  turned.orientation = 90;
  otherFace.SetFace("Verdana");
  otherCase.SetFace("tahoma");
  for (const LICE_FontDesc* d : {&bigger, &bold, &turned, &otherFace, &otherCase}) {
    LICE_CachedFont* f = LICE_FindOrCreateFont(*d);
    ASSERT_TRUE(f);
    EXPECT_NE(f, fa);
    // A second lookup returns the same pointer, so the new key was stored and not merely built.
    EXPECT_EQ(LICE_FindOrCreateFont(*d), f);
  }
}

TEST(FontCache, SlotFollowsChangesOfItsStyle) {
  LICE_FontDesc d = Desc("Tahoma", 12);
  LICE_FontSlot slot;
  LICE_CachedFont* first = slot.Get(d);
  ASSERT_TRUE(first);
  EXPECT_EQ(slot.Get(d), first);
  d.quality = LICE_FONT_QUALITY_ANTIALIASED;
  // The slot goes by the cache's key, so changing the quality keeps the font it already holds.
  EXPECT_EQ(slot.Get(d), first);

  d.size = 18;  // a style whose size changes after its first draw gets the new size
  LICE_CachedFont* resized = slot.Get(d);
  ASSERT_TRUE(resized);
  EXPECT_NE(resized, first);
  EXPECT_EQ(resized->GetLineHeight(), 18);
  d.style = LICE_FONT_BOLD;
  EXPECT_EQ(slot.Get(d)->GetDesc().style, LICE_FONT_BOLD);
  d.orientation = 90;
  EXPECT_EQ(slot.Get(d)->GetDesc().orientation, 90);
  d.SetFace("Verdana");
  EXPECT_STREQ(slot.Get(d)->GetDesc().face, "Verdana");

  LICE_FontSlot copy = slot;  // a copied style keeps a valid font
  // Equal pointers show that copying a slot shares the cached font and does not make another.
  EXPECT_EQ(copy.Peek(), slot.Peek());
}

TEST(Text, TurnedTextRunsUpward) {
  LICE_FontDesc d = Desc("Tahoma", 12);
  d.orientation = 90;
  LICE_CachedFont* f = LICE_FindOrCreateFont(d);
  ASSERT_TRUE(f);
  LICE_MemBitmap bm(60, 120);
  // The reference point is (20, 100), and the text climbs from there above the rectangle's top.
  // That needs LICE_DT_NOCLIP and the 100 free rows above.
  LICE_Rect r{20, 100, 60, 120};
  f->DrawText(&bm, "Vertical", -1, &r, LICE_DT_NOCLIP, kWhite);
  const InkBox ink = FindInk(bm);
  ASSERT_GT(ink.count, 0);
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);  // taller than wide
  EXPECT_LE(ink.bottom, 101);                              // rises from the reference point
}

}  // namespace
