// The frame cycle: which controls are drawn on which tick, what area is repainted, the solo control's
// grey-out, and resizing.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"

namespace {

// Drives an editor with an opaque background and two probe controls through explicit ticks, then
// checks draw counts, update rectangles and single pixels. Changes only set marks on the controls;
// the tick that follows gathers the marked rectangles, repaints the controls touching them and
// settles the marks, so a check made before a tick sees the old picture. Some tests write into the
// draw layer directly to tell a repaint from leftover pixels. The rest cover greying around a solo
// control, clamped resizing with its notices to window, plug-in and host, and closing and
// reopening the editor.
class FrameCycle : public EditorFixture {
 protected:
  void SetUp() override {
    Open();
    a = Add(Rect(10, 10, 40, 30), kGain);
    // Attached last, b has index 2 in the control list, which the solo control cases expect. It is
    // bound to no parameter, unlike a.
    b = Add(Rect(100, 50, 150, 80));
    editor->Tick();  // the first frame draws everything the editor opened with
  }
  ProbeControl* a = nullptr;
  ProbeControl* b = nullptr;
};

TEST_F(FrameCycle, OpeningDrawsEveryControlOnce) {
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 1);
  EXPECT_EQ(background->draws, 1);
  EXPECT_EQ(g->LastUpdateRect(), Rect(0, 0, 400, 300));
  EXPECT_EQ(editor->PixelAt(20, 20), LICE_RGBA(200, 100, 50, 255));
}

// The rows share one control and run in order. Each ends on a tick without a draw, which proves
// the marks have settled before the next row begins.
TEST_F(FrameCycle, AChangeMarkedPendingIsDrawnOnTwoFramesAPlainMarkOnOne) {
  const struct {
    const char* what;
    std::function<void(ProbeControl*)> change;
    std::vector<int> drawsPerTick;
  } cases[] = {
      {"pushed from the plug-in", [](ProbeControl* c) { c->SetValueFromParam(0.75); }, {1, 1, 0}},
      {"greyed out", [](ProbeControl* c) { c->GreyOut(true); }, {1, 1, 0}},
      {"plain dirty mark", [](ProbeControl* c) { c->MarkDirty(false); }, {1, 0, 0}},
      {"same value pushed again", [](ProbeControl* c) { c->SetValueFromParam(c->GetValue()); }, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    c.change(a);
    for (size_t t = 0; t < c.drawsPerTick.size(); ++t) {
      const int before = a->draws;
      editor->Tick();
      EXPECT_EQ(a->draws - before, c.drawsPerTick[t]) << c.what << ", tick " << t;
    }
  }
}

TEST_F(FrameCycle, OnlyTheDirtyAreaIsRepaintedAndOnlyControlsTouchingItAreDrawn) {
  a->MarkDirty(false);
  editor->Tick();
  EXPECT_EQ(g->LastUpdateRect(), Rect(10, 10, 40, 30));
  EXPECT_EQ(b->draws, 1);
  EXPECT_EQ(background->draws, 2);  // under everything
  // A control whose left edge is the update's right edge still counts as touching it.
  ProbeControl* edge = Add(Rect(40, 10, 60, 30));
  // Settles the mark a fresh control may carry, so the draw counted below can only come from
  // touching a's update: edge starts at x = 40, where a's rectangle ends.
  edge->MarkDrawn();
  a->MarkDirty(false);
  editor->Tick();
  EXPECT_EQ(edge->draws, 1);
}

TEST_F(FrameCycle, AHiddenDirtyControlWidensTheUpdateButIsNotDrawn) {
  b->Hide(true);
  const int drawsBefore = b->draws;
  a->MarkDirty(false);
  editor->Tick();
  // The bounding box of a (10, 10, 40, 30) and the hidden b (100, 50, 150, 80). Hiding has to
  // repaint b's old place, or its last pixels would stay.
  EXPECT_EQ(g->LastUpdateRect(), Rect(10, 10, 150, 80));
  EXPECT_EQ(b->draws, drawsBefore);
  // Its flags settle like anyone's: dirty once more from the pending mark, then quiet.
  EXPECT_TRUE(b->IsDirty());
  editor->Tick();
  EXPECT_FALSE(b->IsDirty());
  EXPECT_EQ(b->draws, drawsBefore);
  // Where it was, the background shows.
  EXPECT_EQ(editor->PixelAt(120, 60), LICE_RGBA(10, 20, 30, 255));
}

TEST_F(FrameCycle, ATickWithNothingDirtyPaintsNothing) {
  const int64_t draws = g->DrawCount();
  const LICE_MemBitmap before = [&] {
    LICE_MemBitmap copy;
    LICE_Copy(&copy, &editor->Picture());
    return copy;
  }();
  LICE_FillRect(g->DrawLayer(), 0, 0, 50, 50, LICE_RGBA(1, 2, 3, 255));  // only a repaint would show it
  editor->Tick(3);
  EXPECT_EQ(g->DrawCount(), draws);
  EXPECT_EQ(editor->PixelAt(5, 5), LICE_GetPixel(&before, 5, 5));
  // One tick from SetUp plus the three above make 4.
  EXPECT_EQ(a->ticks, 4);  // every control still gets its frame tick
}

TEST_F(FrameCycle, DrawClearsTheUpdateRectangleWithItsRightAndBottomEdges) {
  LICE_FillRect(g->DrawLayer(), 0, 0, 400, 300, LICE_RGBA(9, 9, 9, 255));
  background->Hide(true);
  // Hiding leaves a pending mark that takes two frames to settle, hence two calls.
  background->MarkDrawn();
  background->MarkDrawn();
  DirtyRects update;
  // Neither a, which ends at x = 40, nor b, which starts at x = 100, touches this rectangle, and
  // the background is hidden. What the layer holds afterwards is the clear alone: 0 through 60,
  // the old fill from 61 on.
  update.Add(Rect(50, 50, 60, 60));
  g->Draw(update);
  EXPECT_EQ(LICE_GetPixel(g->DrawLayer(), 60, 60), 0u);
  EXPECT_EQ(LICE_GetPixel(g->DrawLayer(), 50, 50), 0u);
  EXPECT_EQ(LICE_GetPixel(g->DrawLayer(), 61, 55), LICE_RGBA(9, 9, 9, 255));
}

// The rows build on each other: the third makes b solo, the fourth finds it already solo, and the
// last needs it still set to have something to clear. Index 0 stands for no solo control, which is
// why the background cannot be one.
TEST_F(FrameCycle, SoloControlChanges) {
  const struct {
    const char* what;
    IControl* solo;
    int expectedIdx;
    bool marksDirty;
  } cases[] = {
      {"the background cannot be solo", background, 0, false},
      {"none when none is set", nullptr, 0, false},
      {"a control becomes solo", b, 2, true},
      {"the same control again", b, 2, false},
      {"a control not in the list clears it", nullptr, 0, true},
  };
  // Never attached, so looking it up in the control list fails.
  ProbeControl stranger(plug.get(), Rect(0, 0, 5, 5));
  for (const auto& c : cases) {
    editor->Tick(2);  // settle every flag
    ASSERT_FALSE(a->IsDirty());
    // A row with a null control that still expects dirty marks passes the stranger; the other null
    // row passes null itself.
    g->SetSoloControl(c.solo ? c.solo : (c.marksDirty ? &stranger : nullptr));
    EXPECT_EQ(g->SoloControlIdx(), c.expectedIdx) << c.what;
    EXPECT_EQ(a->IsDirty(), c.marksDirty) << c.what;
  }
}

// The grey division drops the fraction: 350 / 8 = 43.75 gives 43, and 60 / 8 = 7.5 gives 7.
TEST_F(FrameCycle, OutsideTheSoloControlEverythingIsGreyed) {
  g->SetSoloControl(b);
  editor->Tick();
  // Opaque pixels become (r + g + b) / 8 in each channel; the solo control keeps its colours up to and
  // including its right and bottom edges.
  EXPECT_EQ(editor->PixelAt(20, 20), LICE_RGBA(43, 43, 43, 255));      // (200 + 100 + 50) / 8
  EXPECT_EQ(editor->PixelAt(5, 5), LICE_RGBA(7, 7, 7, 255));           // (10 + 20 + 30) / 8
  EXPECT_EQ(editor->PixelAt(120, 60), LICE_RGBA(200, 100, 50, 255));  // the solo control
  // b's own fill stops before column 150 and row 80, so the background shows here, but ungreyed.
  // One column further it is grey.
  EXPECT_EQ(LICE_GetPixel(g->DrawLayer(), 150, 80), LICE_RGBA(10, 20, 30, 255));
  EXPECT_EQ(LICE_GetPixel(g->DrawLayer(), 151, 80), LICE_RGBA(7, 7, 7, 255));
  // Outside, nothing gets a press.
  editor->Click(20, 20);
  EXPECT_TRUE(a->log.empty());
  editor->Click(120, 60);
  EXPECT_FALSE(b->log.empty());
  // Without the solo control the next frame is in full colour again.
  g->SetSoloControl(nullptr);
  editor->Tick();
  EXPECT_EQ(editor->PixelAt(20, 20), LICE_RGBA(200, 100, 50, 255));
}

TEST_F(FrameCycle, GreyOutUsesEachPixelsAlphaAsOpacity) {
  g->SetSoloControl(b);
  background->Hide(true);
  // Both ticks must pass before the test pixels are written: hiding the background causes repaints
  // on two frames, and a later one would clear them.
  editor->Tick(2);
  LICE_IBitmap* layer = g->DrawLayer();
  LICE_PutPixel(layer, 300, 10, LICE_RGBA(200, 100, 60, 0));
  LICE_PutPixel(layer, 301, 10, LICE_RGBA(200, 100, 60, 128));
  // A frame that only repaints the solo control still greys the whole layer outside it.
  b->MarkDirty(false);
  editor->Tick();
  EXPECT_EQ(LICE_GetPixel(layer, 300, 10), LICE_RGBA(200, 100, 60, 0));
  const LICE_pixel half = LICE_GetPixel(layer, 301, 10);
  EXPECT_EQ(LICE_GETA(half), 128);
  // Full grey would be (200 + 100 + 60) / 8 = 45, so a half-opaque pixel must end strictly between
  // that and its original 200.
  EXPECT_GT(LICE_GETR(half), 45);
  EXPECT_LT(LICE_GETR(half), 200);
}

TEST_F(FrameCycle, FindControlByParamReturnsTheLastBoundControl) {
  EXPECT_EQ(g->FindControlByParam(kGain), a);
  ProbeControl* later = Add(Rect(0, 0, 5, 5), kGain);
  EXPECT_EQ(g->FindControlByParam(kGain), later);
  EXPECT_EQ(g->FindControlByParam(kOrder), nullptr);
}

TEST_F(FrameCycle, SetControlsFromParamPushesIntoTheBoundControlsAlone) {
  ProbeControl* other = Add(Rect(0, 0, 5, 5), kOrder);
  g->SetControlsFromParam(kGain, 0.25);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.25);
  EXPECT_NE(other->GetValue(), 0.25);
}

TEST_F(FrameCycle, ResizeIsClampedAndNeverEmpty) {
  const struct {
    int w, h;
    int expectW, expectH;
  } cases[] = {{800, 500, 800, 500}, {9000, 4000, 5120, 2880}, {0, 0, 320, 240}, {-5, 300, 320, 300}};
  for (const auto& c : cases) {
    // Each row starts from the size the row before left, so the growth is measured against that:
    // 400 to 800 is +400, then 800 to the clamped 5120 is +4320, and shrinking gives negative
    // values.
    const int oldW = g->Width(), oldH = g->Height();
    editor->windowResizes.clear();
    g->Resize(c.w, c.h);
    EXPECT_EQ(g->Width(), c.expectW);
    EXPECT_EQ(g->Height(), c.expectH);
    EXPECT_EQ(g->DrawLayer()->getWidth(), c.expectW);
    EXPECT_EQ(g->DrawLayer()->getHeight(), c.expectH);
    // The window grows by what the editor really grew.
    ASSERT_EQ(editor->windowResizes.size(), 1u) << c.w;
    EXPECT_EQ(editor->windowResizes[0].dw, c.expectW - oldW);
    EXPECT_EQ(editor->windowResizes[0].dh, c.expectH - oldH);
    EXPECT_EQ(plug->resized.back(), std::make_pair(c.expectW, c.expectH));
    EXPECT_EQ(editor->Picture().getWidth(), c.expectW);
  }
  // One request per row. The last counts too, since its width stays 320 but its height goes from
  // 240 to 300.
  EXPECT_EQ(host.Count("resize"), 4);
}

TEST_F(FrameCycle, ResizeToTheSameSizeKeepsTheLayer) {
  const LICE_IBitmap* layer = g->DrawLayer();
  g->Resize(400, 300);
  // The same pointer shows that the layer was not replaced.
  EXPECT_EQ(g->DrawLayer(), layer);
  EXPECT_TRUE(plug->resized.empty());
}

struct ApiResize {
  // The interface to build the plug-in for, and the window levels expected to be resized, in
  // order.
  EAPI api;
  std::vector<int> levels;
};

class ResizeByInterface : public EditorFixture, public ::testing::WithParamInterface<ApiResize> {};

TEST_P(ResizeByInterface, WindowsResizedDependOnTheInterface) {
  plug = std::make_unique<FakePlug>(GetParam().api, &host);
  // The graphics object belongs to the plug-in, so g has to be fetched again once plug is
  // replaced.
  g = plug->GetGUI();
  g->AttachControl(new ProbeControl(plug.get(), Rect(0, 0, 400, 300)));
  editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return g->OpenEditor(h); }, 2);
  g->Resize(500, 350);
  std::vector<int> levels;
  for (const auto& r : editor->windowResizes) {
    // Going from 400 × 300 to 500 × 350, each resized level grows by the same 100 and 50.
    EXPECT_EQ(r.dw, 100);
    EXPECT_EQ(r.dh, 50);
    levels.push_back(r.level);
  }
  EXPECT_EQ(levels, GetParam().levels);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, ResizeByInterface,
                         ::testing::Values(ApiResize{kAPIVST2, {0, 1, 2}}, ApiResize{kAPIVST3, {0}},
                                           ApiResize{kAPIAAX, {}}, ApiResize{kAPISA, {0, 1, 2}}));

TEST_F(FrameCycle, ClosingAndReopeningRedrawsEverything) {
  // The old editor must be gone before the next is built: make_unique opens the new one before the
  // assignment would release the old, and a second window is refused.
  editor.reset();
  EXPECT_FALSE(g->WindowIsOpen());
  const int before = a->draws;
  editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return g->OpenEditor(h); });
  ASSERT_TRUE(editor->IsOpen());
  // Only one window at a time.
  HeadlessEditor second([this](const VmdEditorHost* h) { return g->OpenEditor(h); });
  EXPECT_FALSE(second.IsOpen());
  editor->Tick();
  // Nothing changed a in between, so this one draw comes from reopening, and the refused second
  // window adds none.
  EXPECT_EQ(a->draws, before + 1);
}

}  // namespace
