// A sheet of every control of this part of the library, in the start theme and in the factory presets'
// text colour, each set once as is and once greyed out: the greyed set is drawn dimmer, and so is each control
// that has a greyed look.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "EditorParamsFixture.h"
#include "gui/KQPanels.h"
#include "gui/KQSmallControls.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"

namespace {

// Width of one column. The left one holds the resting controls and the right one the same controls
// greyed.
constexpr int kColumn = 360;

class TextControlSheet : public EditorParamsFixture {
 protected:
  // The values are set before the controls are built. Channel 3 is the send channel as well as the
  // channel of receive 0, so the one entry in inUse serves both the channel caption and the
  // receive swatch.
  void SetUp() override {
    OpenEditor(2 * kColumn, 470);
    SetParam(kChannelSend, 3);
    SetParam(kGuiType, 2);
    SetParam(kGuiColor, 0x3080E0);
    SetParam(ReceiveChannelParamAt(0), 3);
    SetParam(kMenuMask, 1);  // EQ open, TOOLS closed
    channels.inUse[3] = {"Bass", 0x00C0FF};
    BuildColumn(0, false);
    BuildColumn(kColumn, true);
  }

  // Controls without a greyed look (the menu sections, the help button, the logo, the grip) are not kept.
  template <class T>
  T* Place(T* control, bool greyed, bool greyedLook = true) {
    Add(control);
    control->GreyOut(greyed);
    // The two lists are compared by index, so controls have to be placed in the same order in both
    // columns. BuildColumn sees to that by running the same calls for each column.
    if (greyedLook) (greyed ? greyedSet : restingSet).push_back(control);
    return control;
  }

  void BuildColumn(int x, bool greyed) {
    IPlugBase* p = plug.get();
    const GuiLook* look = Look();
    const TextStyle control("Tahoma", 12, look->main, kStyleBold);
    const TextStyle label("Tahoma", 12, look->main, kStyleNormal);
    const TextStyle title("Tahoma", 14, look->main, kStyleBold);
    const TextStyle name("Tahoma", 12, look->main, kStyleBold, kAlignNear);

    Place(new KQTextControl(p, Rect(x + 10, 10, x + 90, 26), look, label, "VERT", kTab2), greyed);
    Place(new KQCaptionControl(p, Rect(x + 100, 10, x + 200, 28), kGuiType, control, look, "TYPE"), greyed);
    Place(new KQCaptionControl(p, Rect(x + 210, 26, x + 270, 44), kChannelSend, control, look, "", true), greyed);
    auto* wheel = Place(new KQCaptionControl(p, Rect(x + 280, 26, x + 345, 44), kGuiOrder, control, look), greyed);
    wheel->EnableWheel();

    Place(new KQMultiTextControl(p, Rect(x + 10, 56, x + 250, 74), kGuiType, control, look), greyed);
    // Not bound to a parameter, so its two entries have to be given by hand.
    auto* ab = Place(new KQMultiTextControl(p, Rect(x + 260, 56, x + 345, 74), -1, control, look), greyed);
    ab->SetDisplayText(0, "A");
    ab->SetDisplayText(1, "B");

    Place(new KQTextInputControl(p, Rect(x + 10, 84, x + 90, 99), kTab2, name, look, 40, 8, "Drums"), greyed);
    Place(new KQTextInputControl(p, Rect(x + 100, 84, x + 180, 99), kTab2, name, look, 40, 8, "-", 0), greyed);
    auto* row = Place(new KQTextInputControl(p, Rect(x + 190, 84, x + 260, 99), -1, name, look, 40, -1, "Slot A"),
                      greyed);
    // Drawn as a selected row, so that greying is checked for that look as well.
    row->SetSelectable(true);
    row->SetSelected(true);
    Place(new KQNoteInputControl(p, Rect(x + 270, 84, x + 345, 99), kDirectNote, control, look, 9, 9, "D#3+12ct"),
          greyed);

    auto* tabs = Place(new KQMultiPanel(p, Rect(x + 10, 110, x + 345, 230), title, Color(255, 0, 0, 0),
                                        Color(255, 25, 25, 25), 100, look),
                       greyed);
    const char* titles[] = {"MAIN", "CHANNELS", "TOOLS", "GFX"};
    for (int i = 0; i < 4; ++i) {
      auto page = std::make_unique<TabPage>();
      // Four tabs of 30 fill the panel's 120 pixels. A tab ends one pixel early, which leaves a
      // gap before the next: 110 to 139, then 140 to 169.
      page->tab = Rect(x + 10, 110 + 30 * i, x + 110, 110 + 30 * (i + 1) - 1);
      page->title = titles[i];
      page->params = {kTab1 + i};
      tabs->AddPage(std::move(page));
    }
    tabs->SelectPage(1);
    auto* scroll = Place(new KQMultiPanel(p, Rect(x + 10, 236, x + 345, 276), title, Color(255, 0, 0, 0),
                                          Color(255, 25, 25, 25), 0, look),
                         greyed);
    scroll->SetScrollMode(true);
    scroll->SetScroll(20);

    // The indices 0 and 1 pick the bits of kMenuMask: with mask 1, section 0 is open and section 1
    // closed. Both sections pass false, so they count in the column's total but not in the
    // comparison control by control.
    Place(new KQMenuSplitter(p, Rect(x + 10, 284, x + 35, 367), kTab2, 0, control, "EQ", look), greyed, false);
    Place(new KQMenuSplitter(p, Rect(x + 40, 284, x + 65, 367), kTab2, 1, control, "TOOLS", look), greyed,
          false);
    Place(new KQPanelControl(p, Rect(x + 75, 284, x + 150, 367), Color(), look), greyed);
    Place(new KQHelpControl(p, Rect(x + 160, 284, x + 180, 304), control, look), greyed, false);
    Place(new KQColorControl(p, Rect(x + 160, 312, x + 200, 340), kGuiColor, Color(), look, {}), greyed);
    // Has no parameter of its own but receive index 0, whose channel was set to 3 in SetUp.
    Place(new KQColorControl(p, Rect(x + 160, 344, x + 200, 372), -1, Color(), look, {}, 0), greyed);
    const BitmapRef types = g->LoadBitmap(110, "resources/img/FilterTypes.png", 8);
    // The box is 77 high: 12 + 1 for the caption and 64 for the frame below it.
    auto* selector = Place(new KQBitmapControl(p, Rect(x + 210, 284, x + 274, 361), -1, types, control, look, "TYPE"),
                           greyed);
    selector->SetValue(3.0 / 7.0);
    const BitmapRef lock = g->LoadBitmap(113, "resources/img/lock.png", 2);
    Place(new KQBitmapControl(p, Rect(x + 284, 284, x + 284 + lock.FrameWidth(), 284 + lock.FrameHeight()), kGuiSwitch,
                              lock, control, look),
          greyed);
    const BitmapRef logo = g->LoadBitmap(104, "resources/img/Logo.png");
    Place(new KQLogoControl(p, Rect(x + 10, 380, x + 10 + logo.W, 380 + logo.H), logo, look), greyed, false);
    Place(new KQResizeControl(p, Rect(x + kColumn - 20, 450, x + kColumn, 470), look), greyed, false);
  }

  // How much brighter than the background one column of the picture is, summed over red, green and blue.
  long long Brightness(int x0) { return Brightness(Rect(x0, 0, x0 + kColumn, editor->Picture().getHeight())); }
  long long Brightness(const Rect& r) {
    const LICE_MemBitmap& picture = editor->Picture();
    const Color& back = Look()->background;
    long long sum = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const LICE_pixel px = LICE_GetPixel(&picture, x, y);
        // A channel darker than the background counts as 0 instead of a negative amount, so dark
        // parts cannot cancel bright ones. With a background of 25, a value of 60 adds 35 and one
        // of 10 adds nothing.
        sum += std::max(0, static_cast<int>(LICE_GETR(px)) - back.R) + std::max(0, static_cast<int>(LICE_GETG(px)) - back.G) +
               std::max(0, static_cast<int>(LICE_GETB(px)) - back.B);
      }
    }
    return sum;
  }
  // The whole greyed column is dimmer, and so is each control with a greyed look.
  void ExpectGreyedDimmer() {
    // More than a quarter dimmer: a resting sum of 1000 needs a greyed sum below 750. The controls
    // without a greyed look are in both sums, which the margin has to allow for.
    EXPECT_LT(Brightness(kColumn), Brightness(0) * 3 / 4);
    ASSERT_EQ(greyedSet.size(), restingSet.size());
    for (size_t i = 0; i < restingSet.size(); ++i) {
      // Strictly less, so a pair that draws nothing brighter than the background fails with 0
      // against 0.
      EXPECT_LT(Brightness(greyedSet[i]->GetRECT()), Brightness(restingSet[i]->GetRECT())) << "control " << i;
    }
  }

  std::vector<IControl*> restingSet, greyedSet;
};

TEST_F(TextControlSheet, GreyedControlsDrawDimmerInBothThemes) {
  // Brightness reads the last drawn picture, so a tick has to come before each comparison.
  editor->Tick();
  ExpectGreyedDimmer();

  Look()->SetMainColor(175, 175, 155);
  Look()->SetBackgroundColor(15, 15, 0);
  // Makes controls redraw that have no change of their own to show. Brightness reads the
  // background afresh, so the second comparison measures against 15, 15, 0.
  g->SetAllDirty();
  editor->Tick();
  ExpectGreyedDimmer();
}

}  // namespace
