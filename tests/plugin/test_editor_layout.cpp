// The editor laid out through the real plug-in: an open editor resized and switched between its layouts, the
// controls' rectangles read back. One plug-in serves every test; each starts from the same layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelSupport.h"
#include "RedirectAppData.h"
#include "analyser/OscControl.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQButtonControls.h"
#include "gui/KQKnobControls.h"
#include "gui/KQPanels.h"
#include "gui/KQRmsMeterControl.h"
#include "gui/KQSmallControls.h"
#include "gui/KQSwitchControls.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"
#include "gui/KQValueControls.h"

namespace {

// Checks where the editor puts its controls by driving one open headless editor and comparing
// rectangles with numbers worked out for given window sizes. Layout brings the shared plug-in and
// editor into a known state, through parameter edits, a window size and a layout pass, and SetUp
// calls it before each test. Tests then change the size, page, scroll or sections and read the
// controls back through E() or ByParam, mostly as tables handed to ExpectCorners. Since the
// instance outlives each test, a setting that Layout does not reset carries over into the next
// one.
class EditorLayoutTest : public ::testing::Test {
 protected:
  // The editor opens on the plug-in's graphics through the static pointer, so the plug-in has to
  // exist first; tear-down goes in the opposite order.
  static void SetUpTestSuite() {
    plug = new Varomindel(PlugInstanceInfo{kAPIVST3, nullptr});
    editor = new HeadlessEditor([](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
  }
  static void TearDownTestSuite() {
    delete editor;
    delete plug;
  }
  // Every test starts at 1024 x 600, tabs, display mode 0, the default sections, the meter shown, MAIN page.
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test reads controls of an
    // editor that did not open.
    ASSERT_TRUE(editor->IsOpen());
    Layout(1024, 600, 0, false, kDefaultMenuMask, true);
  }
  static void Layout(int width, int height, int mode, bool allInOne, MenuMask mask, bool meter) {
    Edit(*plug, kDisplayMode, mode);
    Edit(*plug, kMenuMask, mask);
    Edit(*plug, kShowRmsMeter, meter ? 1 : 0);
    Edit(*plug, kPanel, 0);
    if (allInOne) Edit(*plug, kAllInOne, 1);
    // The scroll goes back to 0 before the final all-in-one value is written. A strip left
    // scrolled by an earlier case is therefore reset while it is still a strip, even when the next
    // layout uses tabs.
    plug->MainPanel()->SetScroll(0);
    Edit(*plug, kAllInOne, allInOne ? 1 : 0);
    editor->SetSize(width, height);
    // The tests read rectangles straight after this call, so the layout is run here and not left
    // to a later frame.
    plug->UpdateEditorLayout();
  }
  static const EditorControls& E() { return plug->Editor(); }
  // The first control bound to the parameter.
  static IControl* ByParam(int param) {
    IGraphics* g = plug->GetGUI();
    for (int i = 0; i < g->NControls(); ++i) {
      if (g->GetControl(i)->ParamIdx() == param) return g->GetControl(i);
    }
    // ExpectCorners reports a null by the name of its table entry; a caller that uses the result
    // directly must know that the parameter has a control.
    return nullptr;
  }
  struct Corner {
    std::string name;
    // The table holds the control and not its rectangle, so the position is read when
    // ExpectCorners runs.
    const IControl* control;
    int left, top;
  };
  static void ExpectCorners(const std::vector<Corner>& cases, const std::string& layout) {
    for (const Corner& c : cases) {
      // The assertion leaves this function at the first missing control: the rest of the table
      // goes unchecked, but the calling test carries on.
      ASSERT_NE(c.control, nullptr) << c.name;
      EXPECT_EQ(c.control->GetRECT().left, c.left) << layout << ": " << c.name;
      EXPECT_EQ(c.control->GetRECT().top, c.top) << layout << ": " << c.name;
      // A layout has to move both of a control's rectangles; checking GetRECT alone would miss one
      // left behind at the old place.
      EXPECT_EQ(c.control->GetTargetRECT(), c.control->GetRECT()) << layout << ": " << c.name;
    }
  }

  static Varomindel* plug;
  static HeadlessEditor* editor;
};

Varomindel* EditorLayoutTest::plug = nullptr;
HeadlessEditor* EditorLayoutTest::editor = nullptr;

TEST_F(EditorLayoutTest, RegionsOfTheDefaultWindowWithTheMeter) {
  struct Region {
    std::string name;
    const IControl* control;
    Rect rect;
  };
  // The inner regions follow from the frame, inset by 3 px: 40 + 3 = 43 on the left and 1014 - 3 =
  // 1011 on the right. The meter takes the last 44 px of that width, so the analyser ends and the
  // meter begins at 967.
  const Region regions[] = {
      {"background", E().background, Rect(0, 0, 1023, 599)},
      {"frame", E().analyserFrame, Rect(40, 25, 1014, 440)},
      {"analyser", &plug->Analyser(), Rect(43, 28, 967, 437)},
      {"meter", plug->LevelMeter(), Rect(967, 28, 1011, 437)},
      {"preset strip", E().presetStrip, Rect(10, 465, 1014, 488)},
      {"main panel", plug->MainPanel(), Rect(10, 492, 876, 595)},
      {"VERT", E().vertLabel, Rect(10, 218, 35, 232)},
      {"ZOOM", E().zoomLabel, Rect(10, 232, 35, 246)},
      {"LEFT POSITION", E().leftPositionLabel, Rect(40, 449, 497, 464)},
      {"RIGHT POSITION", E().rightPositionLabel, Rect(507, 449, 964, 464)},
      {"grip", E().resize, Rect(1004, 580, 1024, 600)},
  };
  for (const Region& r : regions) EXPECT_EQ(r.control->GetRECT(), r.rect) << r.name;
  EXPECT_FALSE(E().analyserFrame->IsHidden());
  EXPECT_FALSE(plug->LevelMeter()->IsHidden());

  // Tabs 100 px wide, the panel's 103 rows in four.
  const int tabTops[] = {492, 517, 543, 569}, tabBottoms[] = {516, 542, 568, 594};
  // A quarter of 103 is 25.75, so the tops lie 0, 25, 51 and 77 rows below 492, fractions dropped.
  // Each bottom is one less than the next top, and the last is one less than the panel's 595.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(E().pages[i]->tab, Rect(10, tabTops[i], 110, tabBottoms[i])) << "tab " << i;

  struct Fader {
    const KQFaderControl* fader;
    int left, top, length;
  };
  // Each vertical pair stands end to end: 25 + 98 = 123 and 241 + 98 = 339. The horizontal pair
  // leaves a 10 px gap, 40 + 457 = 497 and then 507, and spans the same columns as the two
  // POSITION labels.
  const Fader faders[] = {{E().verticalTopFader, 10, 25, 98},      {E().verticalBottomFader, 10, 123, 98},
                          {E().signalTopFader, 10, 241, 98},       {E().signalBottomFader, 10, 339, 98},
                          {E().spectrumLeftFader, 40, 442, 457},   {E().spectrumRightFader, 507, 442, 457}};
  for (const Fader& f : faders) {
    EXPECT_EQ(f.fader->GetRECT().left, f.left) << f.fader->ParamIdx();
    EXPECT_EQ(f.fader->GetRECT().top, f.top) << f.fader->ParamIdx();
    EXPECT_EQ(f.fader->Length(), f.length) << f.fader->ParamIdx();
  }

  std::vector<Corner> corners = {
      {"help", E().helpButton, 40, 5},      {"width box", E().widthBox, 85, 5},   {"x", E().timesText, 125, 5},
      {"height box", E().heightBox, 140, 5}, {"logo", E().logo, 888, 493},       {"second logo", E().secondLogo, 894, 508},
      {"version", E().versionText, 884, 576}, {"PRESETS", E().presetsButton, 161, 469},
      {"up", E().presetArrows[0], 230, 469}, {"left", E().presetArrows[1], 256, 469},
      {"name", E().presetName, 282, 470},    {"right", E().presetArrows[2], 467, 469},
      {"down", E().presetArrows[3], 493, 469}, {"A/B", E().compareAB, 519, 469},
  };
  // The quick presets are lettered A to H at a 37 px pitch, from 572 for A to 572 + 37 * 7 = 831
  // for H.
  for (int i = 0; i < 8; ++i) corners.push_back({std::string(1, static_cast<char>('A' + i)), E().quickPresets[i], 572 + 37 * i, 469});
  ExpectCorners(corners, "1024 x 600");

  // Without the meter the analyser takes its place.
  Edit(*plug, kShowRmsMeter, 0);
  EXPECT_EQ(plug->Analyser().GetRECT(), Rect(43, 28, 1011, 437));
  EXPECT_TRUE(plug->LevelMeter()->IsHidden());
  // Half of the meter's 44 px goes to each horizontal fader, so the right one starts 22 px further
  // on: 507 + 22 = 529.
  EXPECT_EQ(E().spectrumRightFader->GetRECT().left, 529);
}

TEST_F(EditorLayoutTest, EveryPageIsLaidOutInTheSameAreaAndCentredOnItsOwn) {
  // The upper and lower control rows, and the x of what has no place in the window: 1024 + 50.
  // Controls of a closed section keep their offset from its start, hence entries such as parked +
  // 12.
  const int u = 493, d = 537, parked = 1074;
  // The MAIN page is selected throughout, yet TOOLS and CHANNELS are checked too: pages get their
  // positions whether or not they are showing. That is why headers of different pages share an x,
  // such as 357. A closed section still takes 25 px for its header, as from CTRL at 185 to EQ at
  // 210.
  ExpectCorners(
      {
          // MAIN: the always-shown column, the closed CTRL section parked, EQ, the closed MIDI section's header.
          {"AIO", ByParam(kAllInOne), 149, u},
          {"3D", E().mode3d, 149, d},
          {"CTRL header", E().headers[kMenuCtrl], 185, 497},
          {"BYPASS", ByParam(kBypass), parked + 12, u},
          {"EQ header", E().headers[kMenuEq], 210, 497},
          {"NUMBER", E().numberText, 240, u},
          {"previous filter", E().previousFilter, 240, u + 17},
          {"solo invert", E().soloInvert, 240, 553},
          {"ADD", E().addButton, 240, 535},
          {"filter number", E().filterNumber, 266, u + 17},
          {"automation channel", E().automationChannel, 266, 558},
          {"DELETE", E().deleteButton, 293, 535},
          {"next filter", E().nextFilter, 320, u + 17},
          {"LOCK", E().lock, 358, u},
          {"ENABLE", E().enable, 358, d},
          {"TYPE", E().typeSelector, 394, u},
          {"FREQUENCY", E().frequency, 463, u},
          {"GAIN", E().gain, 532, u},
          {"ORDER", E().order, 601, u},
          {"filter mode", E().filterMode, 601, 567},
          {"QUALITY", E().quality, 654, u},
          {"RIPPLE", E().ripple, 707, u},
          {"CHANNEL", E().filterChannel, 760, u},
          {"MODEL", E().model, 760, d},
          {"MIDI header", E().headers[kMenuMidi], 829, 497},
          {"LEARN", E().midiLearn, parked + 12, u},
          // TOOLS
          {"FFT header", E().headers[kMenuFft], 357, 497},
          {"TOOLS header", E().headers[kMenuTools], 382, 497},
          {"NYQUIST", ByParam(kNyquistMode), 419, u},
          {"CORR", ByParam(kCorrelator), 419, d},
          {"METER", ByParam(kShowRmsMeter), 467, u},
          {"DB TOP", E().dbTop, 503, u},
          {"DB SIZE", E().dbSize, 503, d},
          {"TRTIME", ByParam(kTransitionTime), 572, u},
          {"TRHOLD", ByParam(kTransitionHold), 572, d},
          {"MOD header", E().headers[kMenuMod], 609, 497},
          {"window", E().windowCaption, parked, 0},
          {"FFT TYPE", E().fftTypeText, parked, u},
          {"PHASE", E().phase, parked + 12, u},
          // CHANNELS
          {"SND header", E().headers[kMenuSnd], 357, 497},
          {"SEND", E().send.text, 387, u},
          {"send channel", E().send.channel, 387, 509},
          {"send name", E().send.name, 387, 525},
          {"send colour", E().send.color, 387, 541},
          {"send solo", E().send.solo, 386, 561},
          {"send hide", E().send.hide, 407, 561},
          {"SIDE", E().sideChain.text, 440, u},
          {"CHAIN", E().sideChain.chainText, 440, 509},
          {"RCV1 header", E().headers[kMenuRcv1], 488, 497},
          {"RCV 1", E().receives[0].text, 518, u},
          {"receive 2 name", E().receives[1].name, 566, 525},
          {"RCV2 header", E().headers[kMenuRcv2], 609, 497},
          {"RCV 3", E().receives[2].text, parked + 5, u},
      },
      "tabs, default sections");
}

TEST_F(EditorLayoutTest, DisplayModesAndLowWindowsParkWhatTheyDoNotShow) {
  struct Case {
    std::string name;
    int width, height, mode;
    Rect frame, analyser;
    bool frameShown, backgroundShown;
    // The horizontal faders lie 2 px below the frame's bottom edge in each case, for example 120 +
    // 2 = 122 in the 280 px window, even where they are pushed out sideways.
    int helpX, labelX, verticalFaderX, horizontalY;
    int leftFaderX, rightFaderX;
    int stripLeft, panelLeft, logoX;
  };
  // The two low windows lie on either side of a change. At 300 px the frame keeps its margins and
  // the left column stays; at 280 px the frame starts at 0, 0 and the left column is moved out to
  // the right. The frame's bottom is 160 px above the window's in both.
  const Case cases[] = {
      {"mode 1", 1024, 600, 1, Rect(0, 0, 1024, 600), Rect(0, 0, 979, 600), false, false, 1024, 1074, 1024, 602, 1024,
       1024, 10, 10, 888},
      {"mode 2", 1024, 600, 2, Rect(0, 0, 1024, 600), Rect(0, 0, 979, 600), false, false, 1024, 1074, 1024, 602, 1024,
       1024, 1024, 1024, 1026},
      {"280 high", 1024, 280, 0, Rect(0, 0, 1024, 120), Rect(3, 3, 976, 117), true, true, 1024, 1074, 1024, 122, 0, 491,
       10, 10, 888},
      {"300 high, framed", 1024, 300, 0, Rect(40, 25, 1014, 140), Rect(43, 28, 967, 137), true, true, 40, 10, 10, 142,
       40, 507, 10, 10, 888},
  };
  for (const Case& c : cases) {
    Layout(c.width, c.height, c.mode, false, kDefaultMenuMask, true);
    EXPECT_EQ(E().analyserFrame->GetRECT(), c.frame) << c.name;
    EXPECT_EQ(E().analyserFrame->IsHidden(), !c.frameShown) << c.name;
    EXPECT_EQ(E().background->IsHidden(), !c.backgroundShown) << c.name;
    EXPECT_EQ(plug->Analyser().GetRECT(), c.analyser) << c.name;
    EXPECT_EQ(plug->LevelMeter()->GetRECT().left, c.analyser.right) << c.name;
    // Where only the column matters, the expected top is read from the control itself, so that
    // half of the check cannot fail. The strip, panel and logo hang from the window's bottom edge:
    // 600 - 135 = 465 is the strip's top in the default window too.
    ExpectCorners(
        {
            {"help", E().helpButton, c.helpX, 5},
            {"width box", E().widthBox, c.helpX == 40 ? 85 : c.width, 5},
            {"VERT", E().vertLabel, c.labelX, E().vertLabel->GetRECT().top},
            {"vertical top", E().verticalTopFader, c.verticalFaderX, E().verticalTopFader->GetRECT().top},
            {"signal bottom", E().signalBottomFader, c.verticalFaderX, E().signalBottomFader->GetRECT().top},
            {"left fader", E().spectrumLeftFader, c.leftFaderX, c.horizontalY},
            {"right fader", E().spectrumRightFader, c.rightFaderX, c.horizontalY},
            {"preset strip", E().presetStrip, c.stripLeft, c.height - 135},
            {"main panel", plug->MainPanel(), c.panelLeft, c.height - 108},
            {"logo", E().logo, c.logoX, c.height - 107},
        },
        c.name);
  }
}

TEST_F(EditorLayoutTest, TheAllInOneStripScrollsItsCountedColumns) {
  struct Case {
    std::string name;
    int width, height, scroll;
    std::vector<std::pair<MenuSectionBit, int>> headers;  // header x; parked at width + 50
  };
  // EQ keeps its width from the tabs: 829 - 210 and 707 - 88 are both 619. MOD would follow TOOLS
  // by 227 px, at 984, past the panel's right edge at 876, so it is parked. Scroll 20 counts
  // columns, not pixels: it brings FFT to 63, where CTRL stood.
  const Case cases[] = {
      {"scroll 0", 1024, 600, 0, {{kMenuCtrl, 63}, {kMenuEq, 88}, {kMenuMidi, 707}, {kMenuFft, 732}, {kMenuTools, 757},
                                  {kMenuMod, 1074}, {kMenuSnd, 1074}}},
      {"scroll 20", 1024, 600, 20, {{kMenuCtrl, 1074}, {kMenuEq, 1074}, {kMenuMidi, 1074}, {kMenuFft, 63}, {kMenuTools, 88}}},
      {"320 x 240", 320, 240, 0, {{kMenuCtrl, 63}, {kMenuEq, 88}, {kMenuMidi, 370}, {kMenuFft, 370}}},
  };
  for (const Case& c : cases) {
    Layout(c.width, c.height, 0, true, kDefaultMenuMask, true);
    // This has to follow Layout, which sets the scroll to 0. No layout call comes after it, so
    // SetScroll must move the controls by itself.
    plug->MainPanel()->SetScroll(c.scroll);
    // A header without room is moved away, not hidden: at scroll 0 SND stands at 1074, yet the
    // check below finds it not hidden.
    for (const auto& [bit, x] : c.headers) EXPECT_EQ(E().headers[bit]->GetRECT().left, x) << c.name << ", bit " << bit;
    // The AIO and 3D column never scrolls away.
    EXPECT_EQ(ByParam(kAllInOne)->GetRECT().left, 27) << c.name;
    // Every page is shown at once.
    EXPECT_FALSE(E().headers[kMenuSnd]->IsHidden()) << c.name;
  }
  // At 320 x 240 the preset row ends before the name.
  EXPECT_LT(E().presetArrows[1]->GetRECT().left, 320);
  // At 1024 px the name starts at 282, which is inside 320, but the control after it starts at
  // 467. Here it is parked whole, at 320 + 50.
  EXPECT_EQ(E().presetName->GetRECT().left, 370);
  EXPECT_EQ(E().quickPresets[7]->GetRECT().left, 370);
}

TEST_F(EditorLayoutTest, AResizeCarriesTheZoomLabelsAlongTheirFaders) {
  // SetUp has just laid out 1024 x 600, so this is a real change of size.
  Layout(1920, 1080, 0, false, kDefaultMenuMask, true);
  const KQFaderControl* faders[] = {E().spectrumLeftFader, E().spectrumRightFader};
  const KQTextControl* labels[] = {E().leftPositionLabel, E().rightPositionLabel};
  for (int i = 0; i < 2; ++i) {
    // Labels are compared with their faders and not with fixed numbers, so the check holds for
    // whatever lengths this width gives.
    EXPECT_EQ(labels[i]->GetRECT().left, faders[i]->GetRECT().left);
    EXPECT_EQ(labels[i]->GetRECT().W(), faders[i]->Length());
  }
  // The window's size is stored in its parameters.
  EXPECT_EQ(plug->GetParam(kDisplayWidth)->Value(), 1920);
  EXPECT_EQ(plug->GetParam(kDisplayHeight)->Value(), 1080);
  EXPECT_EQ(plug->Layout().width, 1920);
}

TEST_F(EditorLayoutTest, TheSizeParametersResizeTheEditor) {
  // The opposite direction to the test above: the parameters are edited and the window has to
  // follow, without a call to Layout. The two edits are separate, so the editor passes through a
  // state with only the width changed.
  Edit(*plug, kDisplayWidth, 1280);
  Edit(*plug, kDisplayHeight, 720);
  EXPECT_EQ(editor->Info().width, 1280);
  EXPECT_EQ(editor->Info().height, 720);
  EXPECT_EQ(E().resize->GetRECT(), Rect(1260, 700, 1280, 720));
  // The right and bottom edges keep their distance from the window's, 13 and 163 px as at 1024 x
  // 600, but the meter is now 50 px wide instead of 44.
  EXPECT_EQ(plug->LevelMeter()->GetRECT(), Rect(1217, 28, 1267, 557));
}

TEST_F(EditorLayoutTest, ClosingAndOpeningASectionMovesTheNextOnesOnly) {
  // The page has to be showing before its header can be clicked.
  Edit(*plug, kPanel, 2);
  const int toolsBefore = E().headers[kMenuTools]->GetRECT().left;
  const int modBefore = E().headers[kMenuMod]->GetRECT().left;
  // A click on the FFT header opens its section: the TOOLS page grows and is centred again.
  editor->Click(E().headers[kMenuFft]->GetRECT().left + 5, 520);
  EXPECT_TRUE(MenuSectionOpen(static_cast<MenuMask>(plug->GetParam(kMenuMask)->Value()), kMenuFft));
  EXPECT_LT(E().headers[kMenuFft]->GetRECT().left, 357);
  // The distance between two headers does not depend on the centring: 25 px for the FFT header and
  // 69 + 53 + 53 for its columns, 200 in all, against 25 while the section is closed.
  EXPECT_EQ(E().headers[kMenuTools]->GetRECT().left - E().headers[kMenuFft]->GetRECT().left, 25 + 69 + 53 + 53);
  // The section's first column follows its header directly; while closed it was parked at 1074.
  EXPECT_EQ(E().windowCaption->GetRECT().left, E().headers[kMenuFft]->GetRECT().left + 25);
  EXPECT_EQ(E().fftTypeText->GetRECT().left, E().windowCaption->GetRECT().left);
  // Closing it again restores the page.
  editor->Click(E().headers[kMenuFft]->GetRECT().left + 5, 520);
  EXPECT_EQ(E().headers[kMenuTools]->GetRECT().left, toolsBefore);
  EXPECT_EQ(E().headers[kMenuMod]->GetRECT().left, modBefore);
}

}  // namespace
