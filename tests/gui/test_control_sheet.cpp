// Every value box, number box, knob, fader, switch and button on one sheet, in a row as they rest, a row
// under the pointer and a row greyed out, in the start theme and in the factory "Text" colour: every control
// draws in its rectangle, a greyed control dimmer than a resting one.
#include <gtest/gtest.h>

#include <vector>

#include "GuiFixture.h"
#include "gui/KQButtonControls.h"
#include "gui/KQKnobControls.h"
#include "gui/KQSwitchControls.h"
#include "gui/KQValueControls.h"
#include "tests/common/PictureChecks.h"

namespace {

constexpr int kRowHeight = 130;
enum ERow { kResting = 0, kPointerOver, kGreyed, kNumRows };

class ControlSheet : public GuiFixture {
 protected:
  // One row of every control, its top at y.
  std::vector<IControl*> AddRow(int y) {
    const GuiLook* look = Look();
    IPlugBase* p = plug.get();
    const TextStyle text("Tahoma", 12, look->main, kStyleBold);
    std::vector<IControl*> row;
    auto add = [&](IControl* c) {
      g->AttachControl(c);
      row.push_back(c);
      return c;
    };
    // Value and number boxes, as in the filter info window and the filter row.
    add(new KQValueControl(p, Rect(10, y + 10, 90, y + 22), kGuiFreq, text, look, "Hz"));
    auto* gain = static_cast<KQValueControl*>(add(new KQValueControl(p, Rect(10, y + 24, 90, y + 36), kGuiGain, text, look, "dB")));
    gain->SetAltText("CC 7");
    add(new KQValueControl(p, Rect(10, y + 38, 90, y + 50), kGuiOrder, text, look, " ORD"));
    add(new KQNumberControl(p, Rect(10, y + 60, 59, y + 75), kGuiOrder, text, look));
    // Knobs of the four styles, sized as the editor sizes them.
    add(new KQKnobMultiControlText(p, Rect(110, y + 10, 142, y + 55), kGuiColor, KQKnobMultiControlText::kKnobSmall,
                                   text, look, "-", 1.0, "", false));
    add(new KQKnobMultiControlText(p, Rect(150, y + 10, 198, y + 83), kGuiOrder, KQKnobMultiControlText::kKnobMedium,
                                   text, look, "ORDER", 1.0, "", true));
    add(new KQKnobMultiControlText(p, Rect(210, y + 10, 274, y + 99), kGuiGain, KQKnobMultiControlText::kKnobBig, text,
                                   look, "GAIN", 5.0, "dB", true));
    add(new KQKnobMultiControlText(p, Rect(290, y + 10, 354, y + 99), kGuiFreq, KQKnobMultiControlText::kKnobBigFat,
                                   text, look, "FREQUENCY", 5.0, "Hz", true));
    // Faders.
    const BitmapRef& handle = look->Bitmap(kLookFader);
    add(new KQFaderControl(p, 370, y + 10, 100, kGuiQuality, handle, look, KQFaderControl::kVertical));
    add(new KQFaderControl(p, 400, y + 10, 120, kGuiMask, handle, look, KQFaderControl::kHorizontal));
    // Switches: captioned on and off, a contact, the solo and hide strips, the filter row's solo switch.
    add(new KQSwitchControl(p, 412, y + 40, kGuiSwitch, look->Bitmap(kLookSwitch), &text, look, "FRZ A"));
    add(new KQContactControl(p, 460, y + 40, -1, look->Bitmap(kLookSwitch), &text, look, "CLALL"));
    add(new KQSwitchControl(p, 412, y + 84, -1, look->Bitmap(kLookSwitchSolo), &text, look, ""));
    add(new KQSwitchControl(p, 440, y + 84, kGuiSwitch, look->Bitmap(kLookSwitchHide), &text, look, ""));
    IControl* solo = add(new KQSoloSwitchControl(p, look));
    const Rect soloRect(470, y + 84, 470 + solo->GetRECT().W(), y + 84 + solo->GetRECT().H());
    solo->SetRECT(soloRect);
    solo->SetTargetRECT(soloRect);
    // Buttons: the preset row and the filter row.
    auto* presets = static_cast<KQButtonControl*>(add(new KQTextButtonControl(p, Rect(540, y + 10, 604, y + 25), look, &text, "PRESETS")));
    presets->SetCornerTick(true);
    for (int d = 0; d < 4; ++d) {
      add(new KQArrowButtonControl(p, Rect(540 + 25 * d, y + 30, 561 + 25 * d, y + 45), look, d));
    }
    for (int i = 0; i < 3; ++i) {
      const char letter[2] = {static_cast<char>('A' + i), 0};
      add(new KQTextButtonControl(p, Rect(540 + 34 * i, y + 50, 572 + 34 * i, y + 65), look, &text, letter));
    }
    add(new KQTextButtonControl(p, Rect(540, y + 70, 588, y + 85), look, &text, "ADD"));
    add(new KQTextButtonControl(p, Rect(592, y + 70, 640, y + 85), look, &text, "DELETE"));
    add(new KQButtonControl(p, Rect(540, y + 90, 570, y + 105), look));
    return row;
  }

  long long Ink(const Rect& r) { return ::Ink(editor->Picture(), r); }
};

TEST_F(ControlSheet, EveryControlInBothLooksRestingUnderThePointerAndGreyed) {
  Open(660, kNumRows * kRowHeight);
  HostSets(kGuiFreq, 440.0);
  HostSets(kGuiGain, -3.5);
  HostSets(kGuiOrder, 4);
  HostSets(kGuiQuality, 2.0);
  HostSets(kGuiSwitch, 1.0);
  HostSets(kGuiMask, 0x40000000);
  HostSets(kGuiColor, 0x800000);
  std::vector<IControl*> rows[kNumRows];
  for (int r = 0; r < kNumRows; ++r) rows[r] = AddRow(r * kRowHeight);
  for (IControl* c : rows[kPointerOver]) {
    const Rect& rect = c->GetRECT();
    c->OnMouseOver(rect.right - 2, rect.top + 2, MouseMod());
  }
  for (IControl* c : rows[kGreyed]) c->GreyOut(true);

  const struct {
    const char* name;
    int r, g, b;
  } looks[] = {{"start", 110, 145, 130}, {"text_175_175_155", 175, 175, 155}};
  for (const auto& l : looks) {
    Look()->SetMainColor(l.r, l.g, l.b);
    g->SetAllDirty();
    editor->Tick();
    SCOPED_TRACE(l.name);
    for (size_t i = 0; i < rows[kResting].size(); ++i) {
      const long long resting = Ink(rows[kResting][i]->GetRECT());
      const long long greyed = Ink(rows[kGreyed][i]->GetRECT());
      EXPECT_GT(resting, 0) << "control " << i << " drew nothing";
      EXPECT_GT(greyed, 0) << "greyed control " << i << " drew nothing";
      EXPECT_LT(greyed, resting) << "greyed control " << i << " is not dimmer";
      EXPECT_GE(Ink(rows[kPointerOver][i]->GetRECT()), resting) << "control " << i << " under the pointer";
    }
  }
}

}  // namespace
