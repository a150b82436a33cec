// What an edited editor shows against what an editor restored from its saved state shows: the same settings give
// the same pixels, however they were made (a click, a drag, a picker, a page opened and closed). The meter, which
// moves on its own, is left out; between frames the plug-in processes silence, as in a workstation whose transport
// is stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "ChannelSupport.h"
#include "ProcessRig.h"
#include "analyser/OscControl.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/ChunkBuffer.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQPanels.h"
#include "gui/KQPickers.h"
#include "gui/KQRmsMeterControl.h"
#include "tests/common/EditorControls.h"
#include "vocab/EditorTags.h"

namespace {

// One instance with its editor open on the headless back-end.
struct EditedEditorRig {
  ProcessRig rig;
  std::unique_ptr<HeadlessEditor> editor;
  // The selected handle's dots turn with the frames: pictures to compare are taken after as many of them.
  int frames = 0;

  Varomindel& plug() { return *rig.plug; }
  IGraphics& gui() { return *rig.plug->GetGUI(); }
  void Open() {
    editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return gui().OpenEditor(h); });
    ASSERT_TRUE(editor->IsOpen());
  }
  // Frames of the editor's timer with its period of silence before each, as render-editor runs them.
  void Frames(int count) {
    const int32_t period = std::max(1, editor->Info().timerMs);
    for (int i = 0; i < count; ++i) {
      rig.Process(static_cast<int>(44.1 * period));
      editor->AdvanceMs(period);
      editor->Tick();
    }
    frames += count;
  }
  // The first control of class T in the editor's list.
  template <class T>
  T* First() {
    for (int i = 0; i < gui().NControls(); ++i) {
      if (auto* c = dynamic_cast<T*>(gui().GetControl(i))) return c;
    }
    return nullptr;
  }
  IControl* Bound(int param) { return gui().FindControlByParam(param); }
  // Press and release without a move before, as render-editor's press and release lines do.
  void Click(const IControl* c, int dx, int dy, int button = VMD_MOUSE_LEFT) {
    editor->Click(c->GetRECT().left + dx, c->GetRECT().top + dy, button);
  }
  void ClickMiddle(const Rect& r, int button = VMD_MOUSE_LEFT) {
    editor->Click(MidX(r), MidY(r), button);
  }
  void ClickMiddle(const IControl* c, int button = VMD_MOUSE_LEFT) { ClickMiddle(c->GetRECT(), button); }
  // The selected filter's type chosen as a user does: the type selector opens the picker, a cell picks the type,
  // the check mark closes it.
  void ChooseType(int type) {
    Click(Bound(kCurrentType), 2, 37);
    const KQBitmapPickerControl* picker = First<KQBitmapPickerControl>();
    ASSERT_TRUE(picker && !picker->IsHidden());
    const Rect& p = picker->GetRECT();
    constexpr int columns = KQBitmapPickerControl::kColumns;
    // The picker is columns frames and 50 px wide, its cells a frame and a 5 px gap apart.
    const int cell = (p.right - p.left - 50) / columns + 5;
    const int cellsRight = p.left + 5 + columns * cell;
    editor->Click(p.left + 5 + (type % columns) * cell + cell / 2, p.top + 5 + (type / columns) * cell + cell / 2);
    editor->Click((cellsRight + p.right - 5) / 2, p.bottom - 20);
    ASSERT_TRUE(picker->IsHidden());
  }
};

class EditorPictures : public ::testing::Test {
 protected:
  struct Case {
    const char* what;
    // Before the editor opens (filters, layout parameters), as --filter and --set come before it.
    std::function<void(EditedEditorRig&)> setUp;
    // What the user does once the editor has shown its first frame.
    std::function<void(EditedEditorRig&)> edit;
  };

  // The edited editor's picture and the picture of a fresh editor restored from its state agree outside the meter.
  static void ExpectSameAsRestored(const Case& c) {
    SCOPED_TRACE(c.what);
    ChunkBuffer state;
    LICE_MemBitmap edited;
    Rect meter;
    int frames = 0;
    {
      EditedEditorRig rig;
      if (c.setUp) c.setUp(rig);
      rig.Open();
      rig.Frames(1);
      c.edit(rig);
      rig.Frames(2);
      LICE_Copy(&edited, &rig.editor->Picture());
      const KQRmsMeterControl* m = rig.First<KQRmsMeterControl>();
      ASSERT_NE(m, nullptr);
      meter = m->GetRECT();
      frames = rig.frames;
      ASSERT_TRUE(rig.plug().HostWriteState(&state));
    }
    EditedEditorRig fresh;
    ASSERT_GT(fresh.plug().HostReadState(&state, 0), 0);
    fresh.Open();
    fresh.Frames(frames);
    const LICE_MemBitmap& restored = fresh.editor->Picture();
    ASSERT_EQ(restored.getWidth(), edited.getWidth());
    ASSERT_EQ(restored.getHeight(), edited.getHeight());
    int differing = 0;
    std::string first;
    for (int y = 0; y < edited.getHeight(); ++y) {
      for (int x = 0; x < edited.getWidth(); ++x) {
        if (meter.Contains(x, y) || LICE_GetPixel(&edited, x, y) == LICE_GetPixel(&restored, x, y)) continue;
        if (differing++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
    EXPECT_EQ(differing, 0) << "first at " << first;
  }

  void TearDown() override { ExpectEveryChannelFree(); }
};

// A control whose drawing reaches past its rectangle (a caption wider than its switch) is drawn again with whatever
// is drawn over that reach, and repaints it as it changes.
TEST_F(EditorPictures, DrawingPastAControlsRectangleIsKeptUpToDate) {
  const auto band = [](EditedEditorRig& r) {
    r.rig.AddFilter(kBand, 1000.0, 3.0);
    r.plug().SelectFilter(1);
  };
  const Case cases[] = {
      // The picker opens at the pointer: from the type selector's left edge, its own left edge later cuts through
      // the caption of "AVG SUM", which the CTRL page brings there. Closing it uncovers the caption's end.
      {"a picker closed over the end of a caption", band,
       [](EditedEditorRig& r) {
         r.Click(r.Bound(kCurrentType), 2, 37);
         ASSERT_TRUE(r.First<KQBitmapPickerControl>() && !r.First<KQBitmapPickerControl>()->IsHidden());
         r.Frames(1);
         r.ClickMiddle(r.First<KQMenuSplitter>());
         r.Frames(1);
         r.ClickMiddle(r.First<KQBitmapPickerControl>(), VMD_MOUSE_RIGHT);
       }},
      // A press on a received filter's handle greys the filter row; "Previous filter" shows an own filter again,
      // and "ENABLE" must lose its greyed colour past its switch too.
      {"a caption greyed and shown again",
       [](EditedEditorRig& r) {
         // Sent on channel 5 and received from it in two slots: two received lanes above the instance's own.
         Edit(r.plug(), kChannelSend, 5);
         Automate(r.plug(), ReceiveSlotParamIndex(1, kReceiveChannelField), 5);
         Automate(r.plug(), ReceiveSlotParamIndex(2, kReceiveChannelField), 5);
         Automate(r.plug(), kParallelOn, 1);
         // No filter info window beside the pressed handle.
         Automate(r.plug(), kFilterInfoOn, 0);
         r.rig.AddFilter(kLowCut, 80.0, 0.0, 1.0, 4);
         r.rig.AddFilter(kBand, 1000.0, -9.0, 2.0);
         r.rig.AddFilter(kHighShelf, 8000.0, 4.0);
         r.plug().SelectFilter(1);
       },
       [](EditedEditorRig& r) {
         const OscControl* view = r.First<OscControl>();
         ASSERT_TRUE(view && view->ReceivedHandleCount() > 0);
         r.ClickMiddle(view->ReceivedHandles()[0].rect);
         ASSERT_TRUE(r.Bound(kCurrentEnabled)->IsGrayed());
         r.Frames(1);
         r.ClickMiddle(ControlByTag(r.gui(), kTagPreviousFilter));
         ASSERT_FALSE(r.Bound(kCurrentEnabled)->IsGrayed());
       }},
  };
  for (const Case& c : cases) ExpectSameAsRestored(c);
}

// The filter row shows the filter it edits, whatever the row showed before: greyed values of another type, or of
// a filter since deleted.
TEST_F(EditorPictures, TheFilterRowShowsWhatItsFilterHolds) {
  const Case cases[] = {
      // A LOW CUT shows no gain or quality; back to BAND with the filter selected again in between, the knobs show
      // the filter's -9 dB and Q 2 again.
      {"a type round trip through LOW CUT",
       [](EditedEditorRig& r) {
         r.rig.AddFilter(kBand, 1000.0, -9.0, 2.0);
         r.rig.AddFilter(kBand, 200.0, 3.0, 2.0);
         r.plug().SelectFilter(1);
       },
       [](EditedEditorRig& r) {
         r.ChooseType(kLowCut);
         r.Frames(1);
         r.ClickMiddle(ControlByTag(r.gui(), kTagNextFilter));
         r.ClickMiddle(ControlByTag(r.gui(), kTagPreviousFilter));
         r.Frames(1);
         r.ChooseType(kBand);
       }},
      {"the last filter deleted",
       [](EditedEditorRig& r) {
         r.rig.AddFilter(kBand, 3000.0, -7.0, 5.0, 4, kChebyshev1, kLeftMid);
         r.plug().SelectFilter(1);
       },
       [](EditedEditorRig& r) { r.ClickMiddle(ControlByTag(r.gui(), kTagDeleteFilter)); }},
  };
  for (const Case& c : cases) ExpectSameAsRestored(c);
}

// A position computed from the pointer and the same value handed over by a restore give the same pixel.
TEST_F(EditorPictures, AValueSetWithTheMouseIsDrawnAsItsRestoreIs) {
  const Case cases[] = {
      // Positions where the value from the pointer and the stored one lie a last bit apart across a whole pixel.
      {"a vertical zoom fader clicked", nullptr, [](EditedEditorRig& r) { r.Click(r.Bound(kVerticalTop), 10, 13); }},
      {"a horizontal zoom fader clicked", nullptr, [](EditedEditorRig& r) { r.Click(r.Bound(kSpectrumLeft), 15, 6); }},
      // "Smooth width" holds whole numbers: two pixels up turn the knob less than a step, which the parameter
      // rounds up to a whole one.
      {"a knob dragged by less than a step",
       [](EditedEditorRig& r) { Automate(r.plug(), kMenuMask, 1 << 16); },
       [](EditedEditorRig& r) {
         const Rect& k = r.Bound(kSmoothWidth)->GetRECT();
         const int x = (k.left + k.right) / 2, y = (k.top + k.bottom) / 2;
         r.editor->MouseDown(x, y);
         r.editor->MouseMove(x, y - 2);
         r.editor->MouseUp(x, y - 2);
       }},
  };
  for (const Case& c : cases) ExpectSameAsRestored(c);
}

// The analyser's grid stays inside the view, where each frame repaints it.
TEST_F(EditorPictures, NothingIsLeftAboveTheAnalysersView) {
  const auto lowerZoomClick = [](EditedEditorRig& r) { r.editor->Click(15, 203); };
  const Case cases[] = {
      // The range's top end then falls on a dB grid line at the view's top row.
      {"a click on the lower zoom fader", nullptr, lowerZoomClick},
      {"that click, then the grip dragged 2 px down and back", nullptr,
       [&](EditedEditorRig& r) {
         lowerZoomClick(r);
         r.Frames(1);
         r.editor->MouseDown(1020, 596);
         r.editor->MouseMove(1020, 598);
         r.editor->MouseMove(1020, 596);
         r.editor->MouseUp(1020, 596);
       }},
  };
  for (const Case& c : cases) ExpectSameAsRestored(c);
}

}  // namespace
