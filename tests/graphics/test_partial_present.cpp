// Drawing and showing only what changed: the dirty rectangles kept apart and merged, the controls drawn for
// them, and a host that copies only the changed rectangles ending up with the same pixels as a full repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <tuple>

#include "GraphicsFixture.h"

namespace {

// ---- The rectangle list -----------------------------------------------------------------------------------

std::set<std::tuple<int, int, int, int>> RectSet(const DirtyRects& rects) {
  std::set<std::tuple<int, int, int, int>> out;
  for (const Rect& r : rects) out.emplace(r.left, r.top, r.right, r.bottom);
  return out;
}

TEST(ChangedRectangles, OverlappingAndNearOnesMergeFarOnesStayApart) {
  const struct {
    const char* what;
    std::vector<Rect> added;
    std::vector<Rect> expected;
  } cases[] = {
      {"far apart", {Rect(0, 0, 10, 10), Rect(300, 200, 320, 230)}, {Rect(0, 0, 10, 10), Rect(300, 200, 320, 230)}},
      {"overlapping", {Rect(0, 0, 100, 100), Rect(50, 50, 150, 150)}, {Rect(0, 0, 150, 150)}},
      {"one inside the other", {Rect(10, 10, 20, 20), Rect(0, 0, 100, 100)}, {Rect(0, 0, 100, 100)}},
      {"a few pixels apart", {Rect(0, 0, 100, 20), Rect(0, 23, 100, 40)}, {Rect(0, 0, 100, 40)}},
      // Crossing strips waste much of their bounding box, but overlapping rectangles are never kept apart.
      {"crossing strips", {Rect(0, 200, 1000, 210), Rect(500, 0, 510, 1000)}, {Rect(0, 0, 1000, 1000)}},
      // A merge that grows a rectangle over a third one takes that in too.
      {"a merge reaching a third",
       {Rect(0, 0, 10, 10), Rect(400, 0, 410, 10), Rect(0, 0, 410, 5)},
       {Rect(0, 0, 410, 10)}},
      {"an empty one", {Rect(), Rect(5, 5, 9, 9)}, {Rect(5, 5, 9, 9)}},
  };
  for (const auto& c : cases) {
    DirtyRects rects;
    for (const Rect& r : c.added) rects.Add(r);
    DirtyRects expected;
    for (const Rect& r : c.expected) expected.Add(r);
    EXPECT_EQ(RectSet(rects), RectSet(expected)) << c.what;
  }
}

TEST(ChangedRectangles, ManyChangesStayFewCoverEverythingAndNeverOverlap) {
  DirtyRects rects;
  std::vector<Rect> added;
  // A grid of small changes, each far from the next, in an order that is not the grid's.
  for (int i = 0; i < 40; ++i) {
    const int cell = (i * 17) % 40;
    added.emplace_back((cell % 8) * 200, (cell / 8) * 150, (cell % 8) * 200 + 7, (cell / 8) * 150 + 5);
    rects.Add(added.back());
    ASSERT_LE(rects.Count(), DirtyRects::kMaxRects) << i;
  }
  for (const Rect& a : added) {
    bool covered = false;
    for (const Rect& r : rects) covered = covered || (r.left <= a.left && r.top <= a.top && r.right >= a.right && r.bottom >= a.bottom);
    EXPECT_TRUE(covered) << a.left << "," << a.top;
  }
  for (int i = 0; i < rects.Count(); ++i) {
    for (int j = i + 1; j < rects.Count(); ++j) EXPECT_FALSE(rects[i].Overlaps(rects[j])) << i << " " << j;
  }
}

// A control's rectangle counts with its right column and bottom row, which outlines and bevels draw; ink is what was
// drawn and has none beyond its box. The rectangles are cleared with theirs.
TEST(ChangedRectangles, ARectangleTouchesThemAndInkMeetsWhatTheyClear) {
  DirtyRects rects;
  rects.Add(Rect(100, 100, 200, 150));
  rects.Add(Rect(400, 300, 450, 320));
  const struct {
    const char* what;
    Rect r;
    bool touches, meets;
  } cases[] = {
      {"inside the second", Rect(410, 305, 420, 310), true, true},
      {"covering both", Rect(0, 0, 500, 400), true, true},
      {"starting on the right edge", Rect(200, 110, 220, 120), true, true},
      {"starting past the right edge", Rect(201, 110, 220, 120), false, false},
      {"starting on the bottom edge", Rect(110, 150, 120, 160), true, true},
      {"starting below the bottom edge", Rect(110, 151, 120, 160), false, false},
      {"ending on the left edge", Rect(80, 110, 100, 120), true, false},
      {"ending on the top edge", Rect(110, 80, 120, 100), true, false},
      {"ending a pixel past the left edge", Rect(80, 110, 101, 120), true, true},
      {"ending one pixel before the left edge", Rect(80, 110, 99, 120), false, false},
      {"between the two", Rect(250, 200, 300, 250), false, false},
      {"without pixels, inside the first", Rect(120, 110, 120, 120), true, false},
      {"empty", Rect(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rects.Touch(c.r), c.touches) << c.what;
    EXPECT_EQ(rects.Meets(c.r), c.meets) << c.what;
  }
}

TEST(ChangedRectangles, TheyCoverWhatLiesWithinThemTogether) {
  // An L of two strips that touch but stay apart, and a square far from them.
  DirtyRects rects;
  rects.Add(Rect(0, 0, 200, 20));
  rects.Add(Rect(0, 20, 20, 220));
  rects.Add(Rect(300, 100, 340, 140));
  ASSERT_EQ(rects.Count(), 3);
  const struct {
    const char* what;
    Rect r;
    bool covered;
  } cases[] = {
      {"inside one", Rect(310, 110, 330, 130), true},
      {"across the two strips", Rect(0, 10, 20, 30), true},
      {"across the two strips and a pixel past the lower one", Rect(0, 10, 21, 30), false},
      {"between the L and the square", Rect(190, 10, 310, 120), false},
      {"reaching out of the square", Rect(330, 130, 341, 140), false},
      {"without pixels", Rect(500, 500, 500, 510), true},
      {"empty", Rect(), true},
  };
  for (const auto& c : cases) EXPECT_EQ(rects.Covers(c.r), c.covered) << c.what;
}

TEST(ChangedRectangles, ClippingDropsWhatLiesOutside) {
  DirtyRects rects;
  rects.Add(Rect(-20, -10, 30, 40));
  rects.Add(Rect(350, 250, 450, 350));
  rects.Add(Rect(500, 10, 600, 20));
  rects.ClipTo(400, 300);
  EXPECT_EQ(RectSet(rects), (std::set<std::tuple<int, int, int, int>>{{0, 0, 30, 40}, {350, 250, 400, 300}}));
}

// What the clear before drawing leaves out: every pixel of the update that no cover holds is cleared exactly
// once; a pixel under a cover at most once (handed on whole where the pieces would grow too many), and never when
// the pieces stay few.
TEST(UpdateCoverPieces, ThePiecesHoldWhatNoCoverHolds) {
  std::vector<Rect> grid;
  for (int i = 0; i < 8; ++i) grid.emplace_back(2 + (i % 4) * 10, 2 + (i / 4) * 10, 6 + (i % 4) * 10, 7 + (i / 4) * 10);
  std::vector<Rect> ten = grid;
  ten.emplace_back(0, 0, 40, 40);
  ten.emplace_back(1, 1, 3, 3);
  const struct {
    const char* what;
    Rect area;
    std::vector<Rect> covers;
    bool exact;
  } cases[] = {
      {"no cover", Rect(0, 0, 20, 10), {}, true},
      {"a cover inside", Rect(0, 0, 20, 10), {Rect(5, 2, 12, 8)}, true},
      {"a cover over everything", Rect(3, 3, 9, 9), {Rect(0, 0, 20, 20)}, true},
      {"a cover beside", Rect(0, 0, 10, 10), {Rect(10, 0, 20, 10)}, true},
      {"two covers side by side, the update a pixel wider and taller",
       Rect(0, 0, 31, 11), {Rect(0, 0, 20, 10), Rect(20, 0, 30, 10)}, true},
      {"overlapping covers across the edges",
       Rect(5, 5, 25, 25), {Rect(0, 0, 10, 30), Rect(8, 8, 40, 12), Rect(15, 0, 18, 40)}, true},
      {"a grid of covers", Rect(0, 0, 40, 20), grid, false},
      {"more covers than are held: the last ones are cleared under", Rect(0, 0, 40, 20), ten, false},
      {"an area without pixels", Rect(5, 5, 5, 9), {Rect(0, 0, 10, 10)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateCover cover;
    for (size_t i = 0; i < c.covers.size(); ++i) cover.Add(static_cast<int32_t>(i), c.covers[i]);
    int count[48][48] = {};
    cover.ForEachUncovered(c.area, [&](const Rect& piece) {
      for (int y = piece.top; y < piece.bottom; ++y)
        for (int x = piece.left; x < piece.right; ++x) ++count[y][x];
    });
    const size_t held = std::min(c.covers.size(), static_cast<size_t>(UpdateCover::kMaxRects));
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        bool covered = false;
        for (size_t i = 0; i < held; ++i) covered = covered || c.covers[i].Contains(x, y);
        const bool inArea = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
        const int cleared = count[y][x];
        if (!inArea) {
          ASSERT_EQ(cleared, 0) << x << "," << y;
        } else if (!covered) {
          ASSERT_EQ(cleared, 1) << x << "," << y;
        } else {
          ASSERT_LE(cleared, c.exact ? 0 : 1) << x << "," << y;
        }
      }
    }
    for (size_t i = 0; i < c.covers.size(); ++i) EXPECT_EQ(cover.Holds(static_cast<int32_t>(i)), i < held) << i;
  }
}

// ---- The editor -------------------------------------------------------------------------------------------

// A half-transparent fill over its rectangle and its right column and bottom row, as outlines and bevels draw.
class ReachingProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  bool Draw(IGraphics* g) override {
    ++draws;
    return g->FillRect(color, Rect(mRECT.left, mRECT.top, mRECT.right + 1, mRECT.bottom + 1), &mBlend);
  }
};

// An in-editor window: drawn on every frame while shown.
class WindowProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  bool IsDirty() const override { return !IsHidden() || ProbeControl::IsDirty(); }
};

class PartialPresent : public EditorFixture {
 protected:
  void SetUp() override {
    Open();
    left = Add(Rect(10, 10, 60, 40), -1, Color(255, 200, 40, 40));
    right = Add(Rect(300, 200, 380, 260), -1, Color(255, 40, 200, 40));
    // Drawn after its neighbours, so what it draws into them lies on top.
    below = Add(Rect(100, 130, 150, 160), -1, Color(255, 90, 90, 0));
    beside = Add(Rect(150, 100, 200, 130), -1, Color(255, 0, 90, 90));
    reaching = new ReachingProbe(plug.get(), Rect(100, 100, 150, 130), -1, Color(128, 0, 0, 255));
    g->AttachControl(reaching);
    knob = Add(Rect(20, 200, 80, 240), kGain, Color(255, 60, 60, 60));
    knob->SetEntryDisabled(false);
    window = new WindowProbe(plug.get(), Rect(120, 60, 280, 220), -1, Color(255, 240, 240, 240));
    window->Hide(true);
    g->AttachControl(window);
    editor->Tick(2);
  }

  // A control shows another colour from the next frame on.
  static void Recolour(ProbeControl* c, Color colour) {
    c->color = colour;
    c->MarkDirty(false);
  }

  // What the host copied together is the editor's whole picture and what drawing everything anew gives.
  void ExpectAsAFullRepaint(const std::string& step) {
    LICE_MemBitmap shown;
    LICE_Copy(&shown, &editor->Picture());
    int32_t w = 0, h = 0, stride = 0;
    const uint8_t* whole = editor->Editor()->ops->getPicture(editor->Editor(), &w, &h, &stride);
    ASSERT_NE(whole, nullptr) << step;
    ASSERT_EQ(w, shown.getWidth()) << step;
    ASSERT_EQ(h, shown.getHeight()) << step;
    EXPECT_EQ(FirstDifference(shown, [&](int x, int y) {
                return reinterpret_cast<const LICE_pixel*>(whole + static_cast<size_t>(y) * stride)[x];
              }),
              "")
        << step << ": the host's copy against the editor's picture";
    g->SetAllDirty();
    editor->Tick();
    const LICE_MemBitmap& repainted = editor->Picture();
    EXPECT_EQ(FirstDifference(shown, [&](int x, int y) { return LICE_GetPixel(&repainted, x, y); }), "")
        << step << ": against a full repaint";
  }

  // "" when every pixel of `a` equals the other picture's; else where the first difference is.
  template <class Pixel>
  static std::string FirstDifference(const LICE_IBitmap& a, const Pixel& other) {
    for (int y = 0; y < a.getHeight(); ++y) {
      for (int x = 0; x < a.getWidth(); ++x) {
        if (LICE_GetPixel(&a, x, y) != other(x, y)) return std::to_string(x) + "," + std::to_string(y);
      }
    }
    return "";
  }

  ProbeControl *left = nullptr, *right = nullptr, *below = nullptr, *beside = nullptr, *knob = nullptr;
  ReachingProbe* reaching = nullptr;
  WindowProbe* window = nullptr;
};

TEST_F(PartialPresent, AHostCopyingOnlyTheChangesShowsWhatAFullRepaintShows) {
  const struct {
    const char* what;
    std::function<void()> step;
  } steps[] = {
      {"two controls far apart change",
       [&] {
         Recolour(left, Color(255, 1, 2, 3));
         Recolour(right, Color(255, 4, 5, 6));
       }},
      {"the control below a reaching one changes", [&] { Recolour(below, Color(255, 7, 8, 9)); }},
      {"the control beside a reaching one changes", [&] { Recolour(beside, Color(255, 10, 11, 12)); }},
      {"a control is hidden", [&] { left->Hide(true); }},
      {"a window opens", [&] {
         window->Hide(false);
         g->SetSoloControl(window);
       }},
      {"a control under the greyed part changes", [&] { Recolour(right, Color(255, 250, 0, 0)); }},
      {"the window closes", [&] {
         window->Hide(true);
         g->SetSoloControl(nullptr);
       }},
      {"the editor grows", [&] { editor->SetSize(480, 360); }},
      {"the editor shrinks past a control", [&] { editor->SetSize(340, 250); }},
      {"a tooltip shows", [&] {
         g->EnableTooltips(true);
         below->SetHelpText("Below\nThe control under the reaching one, with a long help text to wrap.");
         editor->MouseMove(120, 140);
         editor->Hover();
         ASSERT_TRUE(Win()->TooltipShown());
       }},
      {"the control under the tooltip changes", [&] { Recolour(below, Color(255, 20, 200, 20)); }},
      {"the tooltip goes", [&] {
         editor->MouseMove(330, 245);
         ASSERT_FALSE(Win()->TooltipShown());
       }},
      {"an entry box opens", [&] {
         editor->Click(25, 205, VMD_MOUSE_RIGHT);
         ASSERT_TRUE(Win()->EntryOpen());
       }},
      {"text is typed", [&] { editor->Type("12"); }},
      {"a double click selects it all", [&] {
         const Rect box = Win()->EntryRect();
         editor->DoubleClick(box.left + 5, box.top + 5);
         editor->MouseUp(box.left + 5, box.top + 5);
       }},
      {"the focus goes", [&] { editor->FocusLost(); }},
      {"the box is settled", [&] { ASSERT_FALSE(Win()->EntryOpen()); }},
  };
  for (const auto& s : steps) {
    s.step();
    editor->Tick();
    ExpectAsAFullRepaint(s.what);
  }
}

// A fill reaching `reach` pixels past its rectangle on the left and the right, as a caption wider than its
// switch does.
class SpillingProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  bool Draw(IGraphics* g) override {
    ++draws;
    return g->FillRect(color, Rect(mRECT.left - reach, mRECT.top, mRECT.right + reach, mRECT.bottom), &mBlend);
  }
  int reach = 15;
};

// What a control draws past its rectangle is repainted with it, drawn again over a neighbour's change beneath it, and
// taken in whole when it reaches farther than before.
TEST_F(PartialPresent, DrawingPastAControlsRectangleShowsAsAFullRepaintShowsIt) {
  // Drawn before the spilling control, so the spill lies over its left part.
  ProbeControl* under = Add(Rect(245, 20, 290, 40), -1, Color(255, 20, 90, 160));
  auto* spill = new SpillingProbe(plug.get(), Rect(220, 20, 240, 40), -1, Color(255, 230, 200, 40));
  g->AttachControl(spill);
  editor->Tick();
  const struct {
    const char* what;
    std::function<void()> step;
  } steps[] = {
      {"the control under the spill changes", [&] { Recolour(under, Color(255, 21, 91, 161)); }},
      {"the spilling control changes", [&] { Recolour(spill, Color(255, 231, 201, 41)); }},
      {"the spill reaches farther", [&] {
         spill->reach = 30;
         Recolour(spill, Color(255, 232, 202, 42));
       }},
      {"the spilling control is hidden", [&] { spill->Hide(true); }},
      {"and shown again", [&] { spill->Hide(false); }},
  };
  for (const auto& s : steps) {
    s.step();
    editor->Tick();
    ExpectAsAFullRepaint(s.what);
  }
}

// The entry box lives in the picture only, so each change of its own must reach the host: a selection shows
// while the box has the focus, in the selection's blue.
TEST_F(PartialPresent, TheEntryBoxShowsEveryChangeOfItsSelection) {
  const auto selectionShown = [&] {
    const LICE_IBitmap& picture = editor->Picture();
    const Rect box = Win()->EntryRect();
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        if (LICE_GetPixel(&picture, x, y) == LICE_RGBA(0, 120, 215, 255)) return true;
      }
    }
    return false;
  };
  const struct {
    const char* what;
    std::function<void()> step;
    bool selected;
  } steps[] = {
      {"opened with its text selected", [&] { editor->Click(25, 205, VMD_MOUSE_RIGHT); }, true},
      {"typed over", [&] { editor->Type("12"); }, false},
      {"a double click selects it all", [&] {
         const Rect box = Win()->EntryRect();
         editor->DoubleClick(box.left + 5, box.top + 5);
         editor->MouseUp(box.left + 5, box.top + 5);
       }, true},
      {"Home drops the selection", [&] { editor->KeyDown(VMD_KEY_HOME); }, false},
      {"Shift+End selects again", [&] { editor->KeyDown(VMD_KEY_END, VMD_MOD_SHIFT); }, true},
      {"without the focus nothing shows selected", [&] { editor->FocusLost(); }, false},
  };
  for (const auto& s : steps) {
    s.step();
    ASSERT_TRUE(Win()->EntryOpen()) << s.what;
    EXPECT_EQ(selectionShown(), s.selected) << s.what;
  }
}

// Paints its rectangle opaque before anything else, and says so while `claims`.
class PaintingOverProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  bool PaintsOver() const override { return claims; }
  bool claims = true;
};

// Hides `target` while it draws, once armed.
class HidingProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  bool Draw(IGraphics* g) override {
    if (target && armed) target->Hide(true);
    return ProbeControl::Draw(g);
  }
  IControl* target = nullptr;
  bool armed = false;
};

// Controls that paint over their rectangles are not cleared under: the picture is still the one a cleared update
// gives, at the update's right column and bottom row, under a control hidden since, and when a control drawn
// earlier hides one of them.
TEST_F(PartialPresent, WhatControlsPaintOverIsNotClearedAndThePictureStaysTheSame) {
  // Without the opaque background, the clear shows wherever nothing draws.
  background->Hide(true);
  auto* hider = new HidingProbe(plug.get(), Rect(190, 60, 215, 90), -1, Color(255, 30, 60, 90));
  g->AttachControl(hider);
  auto* first = new PaintingOverProbe(plug.get(), Rect(200, 20, 260, 80), -1, Color(255, 120, 0, 0));
  g->AttachControl(first);
  auto* second = new PaintingOverProbe(plug.get(), Rect(260, 20, 300, 80), -1, Color(255, 0, 120, 0));
  g->AttachControl(second);
  ProbeControl* marker = Add(Rect(290, 70, 310, 90), -1, Color(255, 250, 250, 0));
  editor->Tick();
  const struct {
    const char* what;
    std::function<void()> step;
  } steps[] = {
      {"both change", [&] {
         Recolour(first, Color(255, 121, 0, 0));
         Recolour(second, Color(255, 0, 121, 0));
       }},
      {"a control reaching past one is hidden", [&] {
         marker->Hide(true);
         Recolour(second, Color(255, 0, 122, 0));
       }},
      {"a control drawn before one hides it", [&] {
         hider->target = first;
         hider->armed = true;
         Recolour(hider, Color(255, 31, 60, 90));
         Recolour(first, Color(255, 122, 0, 0));
       }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.step();
    editor->Tick();
    LICE_MemBitmap drawn;
    LICE_Copy(&drawn, &editor->Picture());
    // The same state repainted whole with every update cleared first.
    hider->armed = false;
    first->claims = second->claims = false;
    g->SetAllDirty();
    editor->Tick();
    const LICE_MemBitmap& cleared = editor->Picture();
    EXPECT_EQ(FirstDifference(drawn, [&](int x, int y) { return LICE_GetPixel(&cleared, x, y); }), "");
    first->claims = second->claims = true;
  }
}

TEST_F(PartialPresent, OnlyTheChangedRectanglesAreCopiedAndNothingWhenNothingChanged) {
  editor->Picture();
  editor->Tick();
  editor->Picture();
  EXPECT_TRUE(editor->copied.empty());
  const int reachingDraws = reaching->draws;
  Recolour(left, Color(255, 1, 2, 3));
  Recolour(right, Color(255, 4, 5, 6));
  editor->Tick();
  editor->Picture();
  std::set<std::tuple<int, int, int, int>> copied;
  for (const VmdEditorRect& r : editor->copied) copied.emplace(r.left, r.top, r.right, r.bottom);
  EXPECT_EQ(copied, (std::set<std::tuple<int, int, int, int>>{{10, 10, 60, 40}, {300, 200, 380, 260}}));
  // Between the two, nothing was drawn.
  EXPECT_EQ(g->LastUpdateRects().Count(), 2);
  EXPECT_EQ(reaching->draws, reachingDraws);
}

TEST_F(PartialPresent, AnOlderPluginWithoutPaintChangedIsPaintedWholeEveryTime) {
  editor.reset();
  std::unique_ptr<OlderEditorTable> older;
  editor = std::make_unique<HeadlessEditor>([&](const VmdEditorHost* h) {
    older = std::make_unique<OlderEditorTable>(g->OpenEditor(h));
    return &older->editor;
  });
  OlderEditorTable::callsPastTheEnd = 0;
  for (int frame = 0; frame < 3; ++frame) {
    Recolour(left, Color(255, frame, 2, 3));
    editor->Tick();
    editor->Picture();
    ASSERT_EQ(editor->copied.size(), 1u) << frame;
    EXPECT_EQ(std::make_tuple(editor->copied[0].right, editor->copied[0].bottom), std::make_tuple(400, 300)) << frame;
    EXPECT_EQ(editor->PixelAt(20, 20), LICE_RGBA(frame, 2, 3, 255)) << frame;
  }
  EXPECT_EQ(OlderEditorTable::callsPastTheEnd, 0);
  // Closed through the older table while it still exists.
  editor.reset();
}

TEST_F(PartialPresent, PaintChangedAnswersForBadArgumentsAndNewBuffers) {
  VmdEditor* ed = editor->Editor();
  const VmdEditorOps* ops = ed->ops;
  ASSERT_GE(ops->structSize, offsetof(VmdEditorOps, paintChanged) + sizeof ops->paintChanged);
  LICE_MemBitmap buffer(400, 300);
  auto* px = reinterpret_cast<uint8_t*>(buffer.getBits());
  const int32_t stride = buffer.getRowSpan() * 4;
  VmdEditorRect rects[VMD_EDITOR_MAX_CHANGED_RECTS];
  const struct {
    const char* what;
    uint8_t* pixels;
    int32_t width, height, stride;
    VmdEditorRect* rects;
    int32_t maxRects;
  } bad[] = {
      {"no size", px, 0, 300, stride, rects, 4},
      {"a short stride", px, 400, 300, 400, rects, 4},
      {"no room for rectangles", px, 400, 300, stride, rects, 0},
      {"no rectangles", px, 400, 300, stride, nullptr, 4},
  };
  for (const auto& b : bad) EXPECT_EQ(ops->paintChanged(ed, b.pixels, b.width, b.height, b.stride, b.rects, b.maxRects), -1) << b.what;

  // A buffer of another size gets what both have, whole.
  LICE_MemBitmap small(200, 100);
  ASSERT_EQ(ops->paintChanged(ed, reinterpret_cast<uint8_t*>(small.getBits()), 200, 100, small.getRowSpan() * 4, rects, 4), 1);
  EXPECT_EQ(std::make_tuple(rects[0].left, rects[0].top, rects[0].right, rects[0].bottom), std::make_tuple(0, 0, 200, 100));
  EXPECT_EQ(LICE_GetPixel(&small, 20, 20), LICE_RGBA(200, 40, 40, 255));

  // The old whole-picture paint leaves nothing unsent; changes after it come one by one, or as their bounding
  // box when the host has room for fewer.
  ASSERT_EQ(ops->paint(ed, px, 400, 300, stride), 1);
  EXPECT_EQ(ops->paintChanged(ed, px, 400, 300, stride, rects, 4), 0);
  Recolour(left, Color(255, 1, 2, 3));
  Recolour(right, Color(255, 4, 5, 6));
  editor->Tick();
  ASSERT_EQ(ops->paintChanged(ed, px, 400, 300, stride, rects, 1), 1);
  EXPECT_EQ(std::make_tuple(rects[0].left, rects[0].top, rects[0].right, rects[0].bottom), std::make_tuple(10, 10, 380, 260));
  EXPECT_EQ(LICE_GetPixel(&buffer, 20, 20), LICE_RGBA(1, 2, 3, 255));
  EXPECT_EQ(LICE_GetPixel(&buffer, 310, 210), LICE_RGBA(4, 5, 6, 255));
  // Without pixels, only where to read the picture.
  Recolour(left, Color(255, 7, 8, 9));
  editor->Tick();
  ASSERT_EQ(ops->paintChanged(ed, nullptr, 400, 300, 0, rects, 4), 1);
  EXPECT_EQ(std::make_tuple(rects[0].left, rects[0].top, rects[0].right, rects[0].bottom), std::make_tuple(10, 10, 60, 40));
  EXPECT_EQ(LICE_GetPixel(&buffer, 20, 20), LICE_RGBA(1, 2, 3, 255));
}

// ---- Which controls an update draws -----------------------------------------------------------------------

// Draws one shape through the graphics object, whatever its rectangle is.
class ShapeProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  bool Draw(IGraphics* g) override {
    ++draws;
    shape(g);
    return true;
  }
  std::function<void(IGraphics*)> shape = [](IGraphics*) {};
};

class DrawnForAnUpdate : public EditorFixture {
 protected:
  void SetUp() override {
    Open();
    // Without the background, what the shape lights is all that is lit.
    background->Hide(true);
    shape = Attach(Rect(150, 100, 250, 200), [](IGraphics* g) { g->DrawRect(kWhite, Rect(160, 110, 170, 115)); });
    editor->Tick();
  }
  ShapeProbe* Attach(const Rect& r, std::function<void(IGraphics*)> draw) {
    auto* probe = new ShapeProbe(plug.get(), r);
    probe->shape = std::move(draw);
    g->AttachControl(probe);
    return probe;
  }
  // Whether `probe`, unchanged, is drawn for an update of one rectangle.
  bool DrawnFor(ShapeProbe* probe, const Rect& r) {
    const int before = probe->draws;
    DirtyRects update;
    update.Add(r);
    g->Draw(update);
    return probe->draws > before;
  }
  // The box of the pixels the shape lights on a clear layer.
  Rect Lit() {
    LICE_IBitmap* layer = g->DrawLayer();
    LICE_Clear(layer, 0);
    shape->shape(g);
    Rect lit;
    for (int y = 0; y < layer->getHeight(); ++y) {
      for (int x = 0; x < layer->getWidth(); ++x) {
        if (LICE_GetPixel(layer, x, y) != 0) lit = lit.Union(Rect(x, y, x + 1, y + 1));
      }
    }
    return lit;
  }

  static constexpr Color kWhite = Color(255, 255, 255, 255);
  ShapeProbe* shape = nullptr;
};

// Its ink after a drawing while dirty is the box of the pixels it lit, to the pixel: an update that clears a pixel
// of that box draws the shape again, one that stops a pixel short of it does not. Outlines light their right
// column and bottom row; a bevel's drop line lies a pixel further once the corners are rounded; a control that
// declares where it draws has that as its ink, whatever it draws there and however. A shape that lights nothing is
// drawn for no update, not even one over its rectangle.
TEST_F(DrawnForAnUpdate, AnUnchangedControlIsDrawnWhereItsInkLiesToThePixel) {
  const struct {
    const char* what;
    std::function<void(IGraphics*)> shape;
  } cases[] = {
      {"an outline", [](IGraphics* g) { g->DrawRect(kWhite, Rect(160, 110, 170, 115)); }},
      {"an outline of one pixel", [](IGraphics* g) { g->DrawRect(kWhite, Rect(160, 110, 160, 110)); }},
      {"a bevel three pixels wide: square corners",
       [](IGraphics* g) { g->DrawBevelRect(kWhite, Rect(160, 110, 163, 130)); }},
      {"a bevel four pixels wide: rounded",
       [](IGraphics* g) { g->DrawBevelRect(kWhite, Rect(160, 110, 164, 130)); }},
      {"a bevel", [](IGraphics* g) { g->DrawBevelRect(kWhite, Rect(160, 110, 200, 140)); }},
      {"a bevel of one pixel", [](IGraphics* g) { g->DrawBevelRect(kWhite, Rect(160, 110, 160, 110)); }},
      {"declared, with a line along its edges and pixels written straight into the layer",
       [](IGraphics* g) {
         g->InkWithin(Rect(170, 120, 190, 140));
         g->DrawLine(kWhite, 170, 120, 189, 120, nullptr, true);
         LICE_PutPixel(g->DrawLayer(), 189, 139, LICE_RGBA(255, 255, 255, 255));
       }},
      {"a fill of a negative width", [](IGraphics* g) { g->FillRect(kWhite, Rect(160, 110, 150, 130)); }},
      {"an outline of a negative width", [](IGraphics* g) { g->DrawRect(kWhite, Rect(160, 110, 150, 130)); }},
      {"a bevel of a negative height", [](IGraphics* g) { g->DrawBevelRect(kWhite, Rect(160, 110, 200, 100)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shape->shape = c.shape;
    shape->MarkDirty(false);
    editor->Tick();
    const Rect lit = Lit();
    if (lit == Rect()) {
      EXPECT_FALSE(DrawnFor(shape, shape->GetRECT()));
      continue;
    }
    const int mx = lit.left, my = lit.top;
    // An update of one pixel clears its right and lower neighbours too.
    const struct {
      const char* side;
      Rect update;
      bool drawn;
    } updates[] = {
        {"left edge", Rect(lit.left - 1, my, lit.left, my + 1), true},
        {"short of the left edge", Rect(lit.left - 2, my, lit.left - 1, my + 1), false},
        {"right edge", Rect(lit.right - 1, my, lit.right, my + 1), true},
        {"short of the right edge", Rect(lit.right, my, lit.right + 1, my + 1), false},
        {"top edge", Rect(mx, lit.top - 1, mx + 1, lit.top), true},
        {"short of the top edge", Rect(mx, lit.top - 2, mx + 1, lit.top - 1), false},
        {"bottom edge", Rect(mx, lit.bottom - 1, mx + 1, lit.bottom), true},
        {"short of the bottom edge", Rect(mx, lit.bottom, mx + 1, lit.bottom + 1), false},
    };
    for (const auto& u : updates) EXPECT_EQ(DrawnFor(shape, u.update), u.drawn) << u.side;
  }
}

// Its ink tells where it draws only while it is where it was drawn, and only from a drawing while dirty, which drew
// it whole: otherwise its rectangle touching the update draws it.
TEST_F(DrawnForAnUpdate, AControlWhoseInkIsNotKnownThereIsDrawnWhenItsRectangleTouchesTheUpdate) {
  // Inside the rectangle, far from the outline the shape draws.
  const Rect far(230, 180, 240, 190);
  const struct {
    const char* what;
    std::function<ShapeProbe*()> make;
    bool drawn;
  } cases[] = {
      {"unchanged where it was drawn", [&] { return shape; }, false},
      {"moved since", [&] {
         shape->SetRECT(Rect(151, 100, 250, 200));
         return shape;
       }, true},
      {"added, then drawn only for an update that did not ask for it", [&] {
         ShapeProbe* added = Attach(Rect(150, 100, 250, 200), shape->shape);
         added->MarkDrawn();
         EXPECT_TRUE(DrawnFor(added, Rect(160, 110, 161, 111)));
         return added;
       }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DrawnFor(c.make(), far), c.drawn);
  }
}

}  // namespace
