// The logo, the resize grip, the help button, the bitmap-strip control and the colour swatch, driven through
// the headless editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorParamsFixture.h"
#include "gui/KQSmallControls.h"

namespace {

// A strip of `frames` frames, 10 x 10 each, stacked downward; frame k (0-based) is flat grey 20 (k + 1).
std::unique_ptr<LICE_MemBitmap> FrameStrip(int frames) {
  // The caller owns the strip: the tests hold it in a local and give BitmapRef the raw pointer, so
  // the local has to live through the last Tick that draws it.
  auto strip = std::make_unique<LICE_MemBitmap>(10, 10 * frames);
  for (int k = 0; k < frames; ++k) {
    LICE_FillRect(strip.get(), 0, 10 * k, 10, 10, LICE_RGBA(20 * (k + 1), 20 * (k + 1), 20 * (k + 1), 255), 1.0f,
                  LICE_BLIT_MODE_COPY);
  }
  return strip;
}

class SmallControls : public EditorParamsFixture {
 protected:
  void SetUp() override { OpenEditor(1024, 600); }
  LICE_pixel Pixel(int x, int y) { return editor->PixelAt(x, y) & 0x00FFFFFFu; }
  // The returned opener only notes who asked and where. It captures the fixture itself, so a test
  // reads the result straight from pickerTarget and pickerAt.
  KQPickerOpener RecordPicker() {
    return [this](IControl* target, int x, int y) {
      pickerTarget = target;
      pickerAt = {x, y};
    };
  }

  TextStyle style{"Tahoma", 12, Color(255, 0, 0, 0), kStyleBold};
  IControl* pickerTarget = nullptr;
  std::pair<int, int> pickerAt{-1, -1};
};

TEST_F(SmallControls, TheGripResizesTheEditorWithinItsLimits) {
  Add(new KQResizeControl(plug.get(), Rect(1004, 580, 1024, 600), Look()));
  editor->MouseDown(1010, 590);
  // Travel since the press is 50 to the right and 30 down: 1024 + 50 = 1074 and 600 + 30 = 630.
  editor->MouseMove(1060, 620);
  EXPECT_EQ(g->Width(), 1074);
  EXPECT_EQ(g->Height(), 630);
  EXPECT_EQ(plug->resized.back(), std::make_pair(1074, 630));
  // The width would become negative and stops at 320, while the height keeps its own travel of 30:
  // the two axes are clamped separately.
  editor->MouseMove(-2000, 620);
  EXPECT_EQ(g->Width(), 320);
  EXPECT_EQ(g->Height(), 630);
  editor->MouseMove(-2000, -2000);
  EXPECT_EQ(g->Height(), 240);
  editor->MouseUp(-2000, -2000);
  // A move after the release resizes nothing.
  editor->MouseMove(500, 500);
  EXPECT_EQ(g->Width(), 320);
}

// The size follows the pointer's travel since the press, clamped: what went past a limit comes back, so the
// editor has its first size again where the drag began.
TEST_F(SmallControls, TheGripGivesBackTheSizeItStartedWithWhereTheDragBegan) {
  Add(new KQResizeControl(plug.get(), Rect(1004, 580, 1024, 600), Look()));
  const struct {
    const char* what;
    int farX, farY;
    int farWidth, farHeight;
  } cases[] = {
      {"past the largest size", 6000, 4000, IGraphics::kMaxWidth, IGraphics::kMaxHeight},
      {"past the smallest size", 100, 100, IGraphics::kMinWidth, IGraphics::kMinHeight},
      {"past the largest width and the smallest height", 9000, -500, IGraphics::kMaxWidth, IGraphics::kMinHeight},
  };
  // One grip serves the three cases. That works because each drag ends at 1024 x 600 again, the
  // size the next press starts from.
  for (const auto& c : cases) {
    editor->MouseDown(1014, 590);
    editor->MouseMove(c.farX, c.farY);
    EXPECT_EQ(g->Width(), c.farWidth) << c.what;
    EXPECT_EQ(g->Height(), c.farHeight) << c.what;
    // On the way back the grip is under the pointer again as soon as the size is within the limits.
    editor->MouseMove(1114, 640);
    // 100 right and 50 down of the press point. Adding single moves onto the clamped size would
    // not give this: the way back from x = 6000 to 1114 would shrink the editor by 4886.
    EXPECT_EQ(g->Width(), 1124) << c.what;
    EXPECT_EQ(g->Height(), 650) << c.what;
    editor->MouseMove(1014, 590);
    editor->MouseUp(1014, 590);
    EXPECT_EQ(g->Width(), 1024) << c.what;
    EXPECT_EQ(g->Height(), 600) << c.what;
  }
}

TEST_F(SmallControls, RightClickOrDoubleClickStepsTheDisplayModeWithoutTellingTheHost) {
  Add(new KQResizeControl(plug.get(), Rect(1004, 580, 1024, 600), Look()));
  const struct {
    double start, expected;
    bool doubleClick;
  } cases[] = {{0, 1, false}, {1, 2, false}, {2, 0, false}, {2, 0, true}, {0, 1, true}};
  for (const auto& c : cases) {
    SetParam(kDisplayMode, c.start);
    // Read after SetParam, so that only the gesture itself can account for the one layout update
    // expected below.
    const int layouts = plug->layoutUpdates;
    if (c.doubleClick) {
      // DoubleClick leaves the button down, unlike Click, so the release is sent separately.
      // Without it the button would still be held when the next case begins.
      editor->DoubleClick(1010, 590);
      editor->MouseUp(1010, 590);
    } else {
      editor->Click(1010, 590, VMD_MOUSE_RIGHT);
    }
    EXPECT_EQ(Value(kDisplayMode), c.expected) << c.start;
    EXPECT_EQ(plug->layoutUpdates, layouts + 1);
  }
  // The mode changed without a parameter change being recorded for the host, and the presses on
  // the grip left the size alone.
  EXPECT_TRUE(plug->changes.empty());
  EXPECT_EQ(g->Width(), 1024);
}

TEST_F(SmallControls, TheHelpButtonOpensTheManualAndDoesNotDim) {
  auto* help = Add(new KQHelpControl(plug.get(), Rect(10, 10, 30, 30), style, Look()));
  std::vector<std::string> opened;
  help->SetManualOpener([&](const char* product, const char* file) {
    opened.push_back(std::string(product) + "/" + file);
    return true;
  });
  EXPECT_STREQ(help->GetHelpText(), "Show help");
  editor->Click(15, 15, VMD_MOUSE_RIGHT);
  EXPECT_EQ(opened, std::vector<std::string>{"Varomindel/VaromindelManual.pdf"});

  editor->MouseMove(500, 500);
  editor->Tick();
  // One pixel inside the button and one on its left edge, so that dimming of either the face or
  // the frame would show.
  const LICE_pixel plain = Pixel(12, 12), frame = Pixel(10, 20);
  help->GreyOut(true);
  editor->Tick();
  EXPECT_EQ(Pixel(12, 12), plain);
  EXPECT_EQ(Pixel(10, 20), frame);
}

TEST_F(SmallControls, ALogoReportsPressesAndDrawsDimmed) {
  const auto logo = FrameStrip(1);
  Record(new KQLogoControl(plug.get(), Rect(100, 100, 110, 110), BitmapRef(logo.get()), Look()));
  editor->Click(105, 105);
  editor->Click(106, 107, VMD_MOUSE_RIGHT);
  EXPECT_EQ(events, (std::vector<ControlEvent>{{-1, IControl::kPressed, 105, 105}, {-1, IControl::kPressed, 106, 107}}));
  editor->Tick();
  // Frame 1 is grey 20, and 20 x 0.85 = 17 although nothing is greyed out. The tolerance of 1
  // leaves room for rounding.
  EXPECT_NEAR(static_cast<int>(LICE_GETR(editor->PixelAt(105, 105))), 20 * 0.85, 1);
}

TEST_F(SmallControls, ABitmapToggleWithoutPickerFlipsItsValue) {
  const auto lock = FrameStrip(2);
  auto* toggle = Record(new KQBitmapControl(plug.get(), Rect(100, 100, 110, 110), kGuiSwitch, BitmapRef(lock.get(), 2),
                                            style, Look()));
  EXPECT_FALSE(toggle->EntryDisabled());
  std::vector<double> seen;
  // An odd number of clicks leaves the switch on. The pixel check at the end relies on that: frame
  // 2 is grey 40, which is 0x28.
  for (int i = 0; i < 3; ++i) {
    editor->Click(105, 105);
    seen.push_back(Value(kGuiSwitch));
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 0, 1}));
  EXPECT_EQ(events.size(), 3u);
  EXPECT_EQ(events.back(), (ControlEvent{-1, IControl::kValueChanged, 105, 105}));
  editor->Tick();
  EXPECT_EQ(Pixel(105, 105), 0x282828u);  // frame 2
}

TEST_F(SmallControls, ABitmapSelectorOpensItsPickerAndShowsTheFrameOfItsValue) {
  const auto types = FrameStrip(8);
  auto* selector = Record(new KQBitmapControl(plug.get(), Rect(100, 100, 110, 123), -1, BitmapRef(types.get(), 8),
                                              style, Look(), "TYPE", RecordPicker()));
  // With 8 frames the value runs in sevenths: 3/7 is step 3 counted from 0, so frame 4, which is
  // grey 80 or 0x50.
  selector->SetValue(3.0 / 7.0);
  editor->Click(105, 115);
  EXPECT_EQ(pickerTarget, selector);
  EXPECT_EQ(pickerAt, std::make_pair(105, 115));
  // The event is kValueChanged although the value stays at 3/7: the click itself only opens the
  // picker.
  EXPECT_EQ(events, (std::vector<ControlEvent>{{-1, IControl::kValueChanged, 105, 115}}));
  EXPECT_DOUBLE_EQ(selector->GetValue(), 3.0 / 7.0);
  EXPECT_EQ(selector->Frame(), 4);
  // Below the caption: top + text size + 1.
  editor->Tick();
  EXPECT_EQ(Pixel(105, 113 + 5), 0x505050u);
  // 0.5 x 7 = 3.5 rounds up to step 4, which is frame 5. Values outside 0 to 1 show the first or
  // the last frame.
  const struct {
    double value;
    int frame;
  } frames[] = {{0, 1}, {1, 8}, {0.5, 5}, {-1, 1}, {2, 8}};
  for (const auto& f : frames) {
    selector->SetValue(f.value);
    EXPECT_EQ(selector->Frame(), f.frame) << f.value;
  }
}

TEST_F(SmallControls, TheSwatchShowsItsPackedColourAndOpensThePicker) {
  auto* swatch = Record(new KQColorControl(plug.get(), Rect(10, 10, 50, 40), kGuiColor, Color(), Look(),
                                           RecordPicker(), -1, kChannelSend));
  // The packed value holds red in its lowest byte and blue in its highest, the reverse of the
  // pixel: in 0x123456 blue is 0x12, green 0x34 and red 0x56, which gives 0x563412.
  const struct {
    int packed;
    LICE_pixel expected;
  } cases[] = {{255, 0xFF0000u}, {16711680, 0x0000FFu}, {0x00FF00, 0x00FF00u}, {0x123456, 0x563412u}};
  for (const auto& c : cases) {
    SetParam(kGuiColor, c.packed);
    swatch->MarkDirty(false);
    editor->Tick();
    EXPECT_EQ(Pixel(30, 25), c.expected) << c.packed;
  }
  editor->Click(30, 25);
  EXPECT_EQ(pickerTarget, swatch);
  // Unlike the bitmap selector above, the swatch reports no event when it opens its picker.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(swatch->LinkedSendParamIdx(), kChannelSend);
}

TEST_F(SmallControls, AnUnsetReceiveSwatchShowsTheSendersColourWhileItsChannelIsInUse) {
  auto* swatch = Add(new KQColorControl(plug.get(), Rect(10, 10, 50, 40), kGuiColor, Color(), Look(), {}, 1));
  SetParam(kGuiColor, 0);
  // The swatch was built with receive index 1, so this parameter names the channel whose colour it
  // may borrow. The packed colour 0 set just before counts as unset.
  SetParam(ReceiveChannelParamAt(1), 6);
  editor->MouseMove(500, 500);
  const struct {
    bool inUse;
    LICE_pixel swatchColour;
    int fill;  // one box fill, and one more for a sender's colour
  } cases[] = {{false, 0x000000u, 25}, {true, 0xFF0000u, 50}, {false, 0x000000u, 25}};
  // The last case repeats the first, to show that a borrowed colour goes away once channel 6 is no
  // longer in use.
  for (const auto& c : cases) {
    channels.inUse.clear();
    if (c.inUse) channels.inUse[6] = {"Snare", 0x0000FF};
    swatch->MarkDirty(false);
    editor->Tick();
    EXPECT_EQ(Pixel(30, 25), c.swatchColour) << c.inUse;
    EXPECT_EQ(static_cast<int>(LICE_GETR(editor->PixelAt(12, 12))), c.fill) << c.inUse;
  }
  // A colour of its own wins.
  channels.inUse[6] = {"Snare", 0x0000FF};
  SetParam(kGuiColor, 0x00FF00);
  swatch->MarkDirty(false);
  editor->Tick();
  EXPECT_EQ(Pixel(30, 25), 0x00FF00u);
}

}  // namespace
