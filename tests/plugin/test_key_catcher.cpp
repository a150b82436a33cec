// The editor's keyboard shortcuts, pressed through the headless window of an instance whose host lets the
// editor take keys: which setting each key toggles or steps, that a key takes the road of a click (the host
// hears of it), what greyed-out controls keep, and that every other key goes back to the host untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "ProcessRig.h"
#include "analyser/OscControl.h"
#include "editor/KQFilterInfo.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQPanels.h"
#include "gui/KQSwitchControls.h"
#include "plugin/ui/VaromindelKeyCatcher.h"
#include "vocab/FreezeAllFlag.h"

namespace {

// A host whose editor windows take keys themselves, and which notes what the plug-in tells it.
struct KeyHost : IPlugHostLink {
  void InformHostOfParamChange(int idx, double) override { told.insert(idx); }
  const char* HostName() const override { return "Bitwig Studio 5"; }
  std::set<int> told;
};

class KeyCatcherTest : public ::testing::Test {
 protected:
  // A BAND to edit, selected, and a frame first, as in an editor that is on screen: the values of the preset
  // restore and the selected filter reach the controls.
  void SetUp() override {
    rig.AddFilter(kBand, 1000.0, 3.04);
    plug().ShowSelectedFilter();
    editor.Tick();
  }
  Varomindel& plug() { return *rig.plug; }
  IGraphics& gui() { return *plug().GetGUI(); }
  double Value(int param) { return plug().GetParam(param)->Value(); }
  IControl* ControlOf(int param) { return gui().FindControlByParam(param); }
  // In the parameter's own units, as if the user had set the control.
  void SetByControl(int param, double value) {
    ControlOf(param)->SetValueFromUser(plug().GetParam(param)->ToNormalized(value));
  }
  std::vector<double> AllValues() {
    std::vector<double> values;
    for (int i = 0; i < plug().NParams(); ++i) values.push_back(Value(i));
    return values;
  }
  Filter& FirstFilter() { return *plug().Engine().GetFilter(0); }
  KQFilterInfo& Info() { return *plug().FilterInfo(); }
  void ShowInfoForFirstFilter() {
    {
      IPlugBase::LockGuard lock(plug().Mutex());
      Info().ShowOwnFilter(1, FirstFilter(), "Mix");
    }
    Info().ShowBeside(Rect(200, 100, 230, 130), Rect(43, 28, 967, 437), 0.8);
  }
  // A key press the way the window gets it; true when the editor took it.
  bool Press(int32_t virtualKey) { return editor.KeyDown(virtualKey); }

  KeyHost host;
  // 96 kHz, so that a filter may stand at the top of the frequency range.
  ProcessRig rig{96000.0, kAPIVST3, &host};
  HeadlessEditor editor{[this](const VmdEditorHost* h) { return plug().GetGUI()->OpenEditor(h); }};
};

TEST_F(KeyCatcherTest, TheEditorIsBuiltWithTheCatcherAndTakesKeys) {
  ASSERT_TRUE(editor.IsOpen());
  ASSERT_NE(dynamic_cast<VaromindelKeyCatcher*>(gui().GetKeyCatcher()), nullptr);
}

TEST_F(KeyCatcherTest, ToggleKeysFlipTheirParameterLikeAClickAndTheHostHearsOfIt) {
  struct Case {
    int32_t key;
    int param;
    int follower;  // takes the toggled value too; -1 none
  };
  const Case cases[] = {
      {'A', kAllInOne, -1},      {'B', k3dMode, -1},         {'E', kCurrentEnabled, -1},
      {'F', kFilledOn, kExternFill}, {'G', kGridBack, kGridBottom}, {'I', kFilterInfoOn, -1},
      {'L', kCurrentLocked, -1}, {'M', kShowRmsMeter, -1},   {'N', kNyquistMode, -1},
      {'O', kCorrelator, -1},    {'P', kParallelOn, -1},     {'T', kTwoChannelsOn, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.key)));
    const double start = Value(c.param);
    for (const double expected : {1.0 - start, start}) {
      host.told.clear();
      EXPECT_TRUE(Press(c.key));
      EXPECT_EQ(Value(c.param), expected);
      EXPECT_EQ(ControlOf(c.param)->GetValue(), expected);
      EXPECT_EQ(host.told.count(c.param), 1u);
      if (c.follower >= 0) {
        EXPECT_EQ(Value(c.follower), expected);
      }
    }
  }
}

TEST_F(KeyCatcherTest, ArrowsStepTheSelectedFiltersGainAndFrequency) {
  struct Case {
    int32_t key;
    int param;
    double start, expected, tolerance;
  };
  const Case cases[] = {
      // Gain: a tenth of a dB, landing on the tenth-dB grid.
      {VMD_KEY_UP, kCurrentGain, 3.04, 3.1, 1e-9},
      {VMD_KEY_DOWN, kCurrentGain, 3.04, 2.9, 1e-9},
      {VMD_KEY_DOWN, kCurrentGain, 0.0, -0.1, 1e-9},
      {VMD_KEY_UP, kCurrentGain, -3.07, -3.0, 1e-9},
      {VMD_KEY_UP, kCurrentGain, 35.98, 36.0, 1e-9},
      {VMD_KEY_UP, kCurrentGain, 36.0, 36.0, 1e-9},
      {VMD_KEY_DOWN, kCurrentGain, -60.0, -60.0, 1e-9},
      // Frequency: one cent.
      {VMD_KEY_LEFT, kCurrentFrequency, 1000.0, 999.4225, 1e-3},
      {VMD_KEY_RIGHT, kCurrentFrequency, 1000.0, 1000.5778, 1e-3},
      {VMD_KEY_RIGHT, kCurrentFrequency, 47999.0, 47999.0, 1e-6},
      {VMD_KEY_LEFT, kCurrentFrequency, 10.0, 10.0, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key << " from " << c.start);
    SetByControl(c.param, c.start);
    host.told.clear();
    EXPECT_TRUE(Press(c.key));
    EXPECT_NEAR(Value(c.param), c.expected, c.tolerance);
    if (c.expected != c.start) {
      EXPECT_EQ(host.told.count(c.param), 1u);
    }
  }
}

TEST_F(KeyCatcherTest, GreyedOutControlsKeepTheirValueForStepsAndEnabled) {
  SetByControl(kCurrentGain, 2.0);
  SetByControl(kCurrentFrequency, 1000.0);
  for (const int param : {kCurrentGain, kCurrentFrequency, kCurrentEnabled}) ControlOf(param)->GreyOut(true);
  const std::vector<double> before = AllValues();
  host.told.clear();
  for (const int32_t key : {int32_t{VMD_KEY_UP}, int32_t{VMD_KEY_DOWN}, int32_t{VMD_KEY_LEFT}, int32_t{VMD_KEY_RIGHT}, int32_t{'E'}}) {
    EXPECT_TRUE(Press(key)) << key;  // still a shortcut: the host does not get it
  }
  EXPECT_EQ(AllValues(), before);
  EXPECT_TRUE(host.told.empty());
  // A plain toggle does not look at the greying.
  ControlOf(kCurrentLocked)->GreyOut(true);
  const double locked = Value(kCurrentLocked);
  EXPECT_TRUE(Press('L'));
  EXPECT_EQ(Value(kCurrentLocked), 1.0 - locked);
}

TEST_F(KeyCatcherTest, WithTheFilterInfoShownTheKeysEditItsFilter) {
  ShowInfoForFirstFilter();
  ASSERT_TRUE(Info().IsShown());

  EXPECT_TRUE(Press(VMD_KEY_UP));
  EXPECT_NEAR(FirstFilter().gain, 3.1, 1e-9);
  EXPECT_TRUE(Press(VMD_KEY_DOWN));
  EXPECT_TRUE(Press(VMD_KEY_DOWN));
  EXPECT_NEAR(FirstFilter().gain, 2.9, 1e-9);
  EXPECT_TRUE(Press(VMD_KEY_LEFT));
  EXPECT_NEAR(FirstFilter().frequency, 999.4225, 1e-3);
  EXPECT_TRUE(Press(VMD_KEY_RIGHT));
  EXPECT_TRUE(Press(VMD_KEY_RIGHT));
  EXPECT_NEAR(FirstFilter().frequency, 1000.5778, 1e-3);
  // The window's filter is the selected one here, so its row follows the window's edits.
  EXPECT_NEAR(Value(kCurrentGain), FirstFilter().gain, 1e-9);
  EXPECT_NEAR(Value(kCurrentFrequency), FirstFilter().frequency, 1e-9);

  EXPECT_TRUE(Press('E'));
  EXPECT_EQ(FirstFilter().enabled, 0);
  EXPECT_TRUE(Press('E'));
  EXPECT_EQ(FirstFilter().enabled, 1);

  // Locked: the window greys its fields, and the steps and "E" leave the filter alone; "L" unlocks.
  EXPECT_TRUE(Press('L'));
  ASSERT_EQ(FirstFilter().locked, 1);
  const double gain = FirstFilter().gain, frequency = FirstFilter().frequency;
  for (const int32_t key : {int32_t{VMD_KEY_UP}, int32_t{VMD_KEY_LEFT}, int32_t{'E'}}) EXPECT_TRUE(Press(key)) << key;
  EXPECT_EQ(FirstFilter().gain, gain);
  EXPECT_EQ(FirstFilter().frequency, frequency);
  EXPECT_EQ(FirstFilter().enabled, 1);
  EXPECT_TRUE(Press('L'));
  EXPECT_EQ(FirstFilter().locked, 0);
}

TEST_F(KeyCatcherTest, QPinsTheShownFilterInfoWithItsCloseBox) {
  EXPECT_TRUE(Press('Q'));  // closed: nothing to pin
  EXPECT_FALSE(Info().Pinned());
  rig.AddFilter(kBand, 1000.0);
  ShowInfoForFirstFilter();
  for (const bool pinned : {true, false}) {
    EXPECT_TRUE(Press('Q'));
    EXPECT_EQ(Info().Pinned(), pinned);
    EXPECT_EQ(Info().closeBoxHidden, pinned ? 0 : 1);
  }
}

TEST_F(KeyCatcherTest, DCyclesTheDisplayModeWithoutTellingTheHostAndLaysOutEachTime) {
  ASSERT_EQ(Value(kDisplayMode), 0.0);
  host.told.clear();
  for (const int expected : {1, 2, 0}) {
    EXPECT_TRUE(Press('D'));
    EXPECT_EQ(Value(kDisplayMode), expected);
    EXPECT_EQ(plug().Layout().displayMode, expected);
  }
  EXPECT_EQ(host.told.count(kDisplayMode), 0u);
}

TEST_F(KeyCatcherTest, DigitsOneToFourShowTheirPage) {
  KQMultiPanel& panel = *plug().MainPanel();
  SetByControl(kAllInOne, 0.0);
  ASSERT_FALSE(panel.ScrollMode());
  for (const int page : {3, 1, 2, 0}) {
    EXPECT_TRUE(Press('1' + page));
    EXPECT_EQ(panel.SelectedPage(), page);
    editor.Tick(2);
    EXPECT_EQ(panel.SelectedPage(), page) << "after frames";
  }
  // All in one: the page's first section comes to the front of the strip.
  SetByControl(kAllInOne, 1.0);
  ASSERT_TRUE(panel.ScrollMode());
  const MenuSectionBit firstSections[] = {kMenuCtrl, kMenuFft, kMenuGfx1, kMenuSnd};
  for (const int page : {3, 1, 2, 0}) {
    const int column = plug().Layout().headerColumn[firstSections[page]];
    if (page > 0) {
      ASSERT_GT(column, 0) << page;
    }
    EXPECT_TRUE(Press('1' + page));
    EXPECT_EQ(panel.ScrollPosition(), std::min(column, KQMultiPanel::kMaxScroll)) << page;  // the bar's end
  }
}

TEST_F(KeyCatcherTest, ZFlipsTheFreezeAllFlagOncePerPress) {
  const bool start = FreezeAllFlag::IsSet();
  EXPECT_TRUE(Press('Z'));
  EXPECT_EQ(FreezeAllFlag::IsSet(), !start);
  EXPECT_EQ(Value(kFreezeAllToggle), 0.0);  // ready for the next press
  EXPECT_TRUE(Press('Z'));
  EXPECT_EQ(FreezeAllFlag::IsSet(), start);
}

TEST_F(KeyCatcherTest, VShowsTheMainAndEveryReceiveLaneButNotTheSideChain) {
  std::vector<int> lanes = {kSendHideOn};
  for (int slot = 1; slot <= kNumReceiveSlots; ++slot) lanes.push_back(ReceiveSlotParamIndex(slot, kReceiveHideField));
  for (const int param : lanes) SetByControl(param, 1.0);
  SetByControl(kSideChainHideOn, 1.0);
  host.told.clear();
  EXPECT_TRUE(Press('V'));
  for (const int param : lanes) {
    EXPECT_EQ(Value(param), 0.0) << param;
    EXPECT_EQ(host.told.count(param), 1u) << param;
  }
  EXPECT_EQ(Value(kSideChainHideOn), 1.0);
}

TEST_F(KeyCatcherTest, EditorSwitchesFlipWithTheirKey) {
  OscControl& analyser = plug().Analyser();
  struct Case {
    int32_t key;
    std::function<bool()> read;
  };
  const Case cases[] = {
      {'C', [&] { return analyser.ShowFilterHandles(); }},
      {'R', [&] { return analyser.ShowFilterCurves(); }},
      {'H', [&] { return gui().TooltipsEnabled(); }},
      {'S', [&] { return plug().Editor().soloInvert->GetValue() != 0.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.key)));
    const bool start = c.read();
    EXPECT_TRUE(Press(c.key));
    EXPECT_EQ(c.read(), !start);
    EXPECT_TRUE(Press(c.key));
    EXPECT_EQ(c.read(), start);
  }
  EXPECT_TRUE(analyser.ShowFilterHandles());
  EXPECT_TRUE(analyser.ShowFilterCurves());
}

TEST_F(KeyCatcherTest, TooltipsOnBringMouseOverBackAndOffLeaveItOn) {
  gui().EnableTooltips(false);
  gui().EnableMouseOver(false);
  EXPECT_TRUE(Press('H'));
  EXPECT_TRUE(gui().TooltipsEnabled());
  EXPECT_TRUE(gui().MouseOverEnabled());
  EXPECT_TRUE(Press('H'));
  EXPECT_FALSE(gui().TooltipsEnabled());
  EXPECT_TRUE(gui().MouseOverEnabled());
}

TEST_F(KeyCatcherTest, EveryOtherKeyGoesBackToTheHostAndChangesNothing) {
  const std::vector<double> before = AllValues();
  host.told.clear();
  const int32_t keys[] = {VMD_KEY_SPACE, '0', '5', '9', 'J', 'K', 'U', 'W', 'X', 'Y', VMD_KEY_PLUS, VMD_KEY_MINUS};
  for (const int32_t key : keys) {
    const size_t passed = editor.passedKeys.size();
    EXPECT_FALSE(Press(key)) << key;
    ASSERT_EQ(editor.passedKeys.size(), passed + 1) << key;
    EXPECT_EQ(editor.passedKeys.back().key, key);
  }
  // Enter and Escape arrive as characters.
  for (const uint32_t character : {13u, 27u}) EXPECT_FALSE(editor.Char(character)) << character;
  EXPECT_EQ(AllValues(), before);
  EXPECT_TRUE(host.told.empty());
  EXPECT_TRUE(plug().Analyser().ShowFilterHandles());
}

TEST_F(KeyCatcherTest, CodesOutsideTheTableAreNotShortcuts) {
  auto& catcher = *static_cast<VaromindelKeyCatcher*>(gui().GetKeyCatcher());
  std::set<int32_t> shortcuts = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
  for (int d = 1; d <= 4; ++d) shortcuts.insert(kKeyDigit0 + d);
  for (const char letter : std::string("ABCDEFGHILMNOPQRSTVZ")) shortcuts.insert(kKeyA + (letter - 'A'));
  for (int32_t code = -1; code <= kKeyMinus + 1; ++code) {
    if (shortcuts.count(code)) continue;
    EXPECT_FALSE(catcher.OnKeyDown(0, 0, code)) << code;
  }
}

}  // namespace
