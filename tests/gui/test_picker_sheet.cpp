// Both pickers open over the filter-type strip and the palette, and the on/off controls at the sizes the
// windows give them (resting, on, under the pointer, greyed), in the start theme and in the factory "Text"
// colour: every on/off control draws in its rectangle, dimmer when greyed.
#include <gtest/gtest.h>

#include <vector>

#include "GuiFixture.h"
#include "gui/KQOnOffControl.h"
#include "gui/KQPickers.h"
#include "tests/common/PictureChecks.h"

namespace {

class SheetOwner : public IControl {
 public:
  using IControl::IControl;
  bool Draw(IGraphics*) override { return true; }
};

class PickerSheet : public GuiFixture {};

TEST_F(PickerSheet, PickersAndOnOffControlsInBothLooks) {
  Open(660, 300);
  HostSets(kGuiOrder, 3);
  HostSets(kGuiColor, 0x33CC99);
  IPlugBase* p = plug.get();
  const TextStyle text("Tahoma", 12, Look()->main, kStyleBold);

  // The on/off controls as the track window (79 x 15), the preset manager (80 x 15) and the filter info
  // window (38 x 15) size them: off, on, off under the pointer, on under the pointer.
  const char* captions[][2] = {{"MUTE ON", "MUTE OFF"}, {"UI LOCK ON", "UI LOCK OFF"}, {"ON", "OFF"}};
  const int widths[] = {79, 80, 38};
  struct Placed {
    KQOnOffControl* control;
    bool greyed;
  };
  std::vector<Placed> placed;
  for (int greyed = 0; greyed < 2; ++greyed) {
    for (int kind = 0; kind < 3; ++kind) {
      for (int state = 0; state < 4; ++state) {
        const int left = kind == 2 ? 380 + state * 50 : 10 + state * 90;
        const int y = 170 + 20 * kind + 65 * greyed;
        auto* c = new KQOnOffControl(p, Rect(left, y, left + widths[kind], y + 15), -1, text, Look());
        c->SetCaptions(captions[kind][0], captions[kind][1]);
        c->SetValue(state % 2 == 1 ? 1.0 : 0.0);
        g->AttachControl(c);
        if (state >= 2) c->OnMouseOver(left + 1, y + 1, MouseMod());
        if (greyed) c->GreyOut(true);
        placed.push_back({c, greyed == 1});
      }
    }
  }

  // The pickers last, on top, opened for their owners.
  auto* typeOwner = Add(new SheetOwner(p, Rect(640, 280, 650, 290), kGuiOrder));
  auto* colourOwner = Add(new SheetOwner(p, Rect(640, 280, 650, 290), kGuiColor));
  const BitmapRef types = g->LoadBitmap(110, "resources/img/FilterTypes.png", 8);
  ASSERT_NE(types.bitmap, nullptr);
  auto* bitmapPicker = Add(new KQBitmapPickerControl(p, Rect(0, 0, 306, 143), Look(), types));
  auto* colourPicker = Add(new KQColorPickerControl(p, Rect(0, 0, 220, 140), Look()));
  bitmapPicker->OpenFor(typeOwner, 10, 10);
  colourPicker->OpenFor(colourOwner, 330, 10);
  EXPECT_EQ(bitmapPicker->GetRECT(), Rect(10, 10, 316, 153));
  EXPECT_EQ(bitmapPicker->SelectedColumn(), 3);

  const struct {
    const char* name;
    int r, g, b;
  } looks[] = {{"start", 110, 145, 130}, {"text_175_175_155", 175, 175, 155}};
  for (const auto& l : looks) {
    Look()->SetMainColor(l.r, l.g, l.b);
    g->SetAllDirty();
    editor->Tick();
    SCOPED_TRACE(l.name);
    const LICE_IBitmap& picture = editor->Picture();
    const size_t perRow = placed.size() / 2;
    for (size_t i = 0; i < perRow; ++i) {
      const Rect& r = placed[i].control->GetRECT();
      const Rect& greyedRect = placed[i + perRow].control->GetRECT();
      EXPECT_GT(Brightest(picture, r), 100) << "control " << i;
      EXPECT_LT(Brightest(picture, greyedRect), Brightest(picture, r)) << "control " << i;
    }
  }
}

}  // namespace
