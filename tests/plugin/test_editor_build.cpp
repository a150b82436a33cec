// The editor as the plug-in's constructor builds it: which controls report to the plug-in and with which tag,
// the order of the list (drawing and hit order), the page each control comes and goes with, the key catcher,
// and the places of the constructor's own layout. One plug-in serves the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ChannelSupport.h"
#include "RedirectAppData.h"
#include "analyser/OscControl.h"
#include "editor/KQFilterInfo.h"
#include "editor/KQPresetManager.h"
#include "editor/KQTrackControl.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQButtonControls.h"
#include "gui/KQKnobControls.h"
#include "gui/KQPanels.h"
#include "gui/KQPickers.h"
#include "gui/KQPopup.h"
#include "gui/KQRmsMeterControl.h"
#include "gui/KQSmallControls.h"
#include "gui/KQSwitchControls.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"
#include "gui/KQValueControls.h"
#include "plugin/ui/EditorBuild.h"
#include "vocab/EditorTags.h"
#include "plugin/ui/VaromindelKeyCatcher.h"

namespace {

// Builds one plug-in for the whole suite and checks its editor through two views: the flat control
// list of the graphics object, where position means drawing and hit order, and the named pointers
// of EditorControls. Before the first test runs, the rectangles of the list are copied, so that
// positions can be checked against the constructor's layout even after a test has changed page.
// The page test edits parameters on the shared plug-in and leaves it in all-in-one mode. Tests
// that read live state must therefore not depend on which page is showing.
class EditorBuildTest : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the suite's first test, so the rectangles are taken before a
  // test can edit a parameter and move controls.
  static void SetUpTestSuite() {
    plug = new Varomindel(PlugInstanceInfo{kAPIVST3, nullptr});
    IGraphics* g = plug->GetGUI();
    // Entry i belongs to control i of the list. Built() relies on this match, so the list must not
    // be reordered or shortened while the tests run.
    for (int i = 0; i < g->NControls(); ++i) built.push_back(g->GetControl(i)->GetRECT());
  }
  static void TearDownTestSuite() {
    delete plug;
    // When the suite is repeated in one process, setup appends to this vector again. Entries left
    // from the last round would sit at the front and be read as the new plug-in's rectangles.
    built.clear();
  }
  static IGraphics* G() { return plug->GetGUI(); }
  static const EditorControls& E() { return plug->Editor(); }
  // Gives the position in the control list, or -1 for a control outside it, as the key catcher
  // test expects. Built() uses the result as an index, so it may be handed listed controls only.
  static int IndexOf(const IControl* control) { return G()->GetControlIdx(control); }
  // Takes the first match in list order, which matters where controls share a parameter: the CTRL,
  // EQ and MIDI headers all carry kTab1. The result is null when nothing matches.
  static IControl* ByParam(int param) {
    for (int i = 0; i < G()->NControls(); ++i) {
      if (G()->GetControl(i)->ParamIdx() == param) return G()->GetControl(i);
    }
    return nullptr;
  }
  // The rectangle a control had right after construction.
  static const Rect& Built(const IControl* control) { return built[static_cast<size_t>(IndexOf(control))]; }

  // Static because GoogleTest makes a new fixture object for each test, while the plug-in has to
  // outlive them.
  static Varomindel* plug;
  static std::vector<Rect> built;
};

Varomindel* EditorBuildTest::plug = nullptr;
std::vector<Rect> EditorBuildTest::built;

// Groups the controls by tag, checks callbacks and counts over the whole list, then compares the
// named pointers with their expected tags.
TEST_F(EditorBuildTest, TaggedControlsReportToThePlugin) {
  std::map<int, std::vector<const IControl*>> byTag;
  for (int i = 0; i < G()->NControls(); ++i) {
    const IControl* c = G()->GetControl(i);
    // A negative tag means the control has none, so it stays out of the groups and is expected to
    // have no callback.
    if (c->GetTag() >= 0) byTag[c->GetTag()].push_back(c);
    // Only the controls whose events the plug-in handles have a callback.
    const bool reports = c->GetTag() >= 0 && c->GetTag() != kTagAnalyser && c->GetTag() != kTagFilterInfo &&
                         c->GetTag() != kTagTrackControl;
    EXPECT_EQ(c->HasCallback(), reports) << "control " << i << " tag " << c->GetTag();
  }
  // The table below names 17 controls with 16 different tags, as the logo's appears twice. The
  // eight quick presets bring that to 24, so a newly tagged control with a new tag fails here
  // until it is added.
  ASSERT_EQ(byTag.size(), 24u);
  for (const auto& [tag, controls] : byTag) EXPECT_EQ(controls.size(), tag == kTagLogo ? 2u : 1u) << "tag " << tag;

  struct Tagged {
    const IControl* control;
    int tag;
    double holdTime;  // -1: not a button
  };
  const Tagged tagged[] = {
      {E().presetsButton, kTagPresetsButton, 0.0},     {E().compareAB, kTagCompareAB, -1},
      {E().presetArrows[0], kTagPreviousSlot, 1.0},    {E().presetArrows[1], kTagPreviousPreset, 1.0},
      {E().presetArrows[2], kTagNextPreset, 1.0},      {E().presetArrows[3], kTagNextSlot, 1.0},
      {E().presetManager, kTagPresetManager, -1},      {E().previousFilter, kTagPreviousFilter, 1.0},
      {E().nextFilter, kTagNextFilter, 1.0},           {E().addButton, kTagAddFilter, 0.0},
      {E().deleteButton, kTagDeleteFilter, 0.0},       {E().soloInvert, kTagSoloInvertFilter, -1},
      {&plug->Analyser(), kTagAnalyser, -1},           {E().filterInfo, kTagFilterInfo, -1},
      {E().trackControl, kTagTrackControl, -1},        {E().logo, kTagLogo, -1},
      {E().secondLogo, kTagLogo, -1},
  };
  for (const Tagged& t : tagged) {
    EXPECT_EQ(t.control->GetTag(), t.tag);
    // This guards the cast as well as the check: static_cast does not test the type, so a row for
    // something other than a button must keep -1. Zero is a real hold time and is compared too.
    if (t.holdTime >= 0) {
      EXPECT_EQ(static_cast<const KQButtonControl*>(t.control)->HoldTime(), t.holdTime) << t.tag;
    }
  }
  // The quick preset tags must be consecutive, starting at kTagQuickPresetA: for i = 2 the tag is
  // kTagQuickPresetA + 2 and the caption "C".
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(E().quickPresets[i]->GetTag(), kTagQuickPresetA + i);
    EXPECT_EQ(E().quickPresets[i]->Caption(), std::string(1, static_cast<char>('A' + i)));
    EXPECT_EQ(E().quickPresets[i]->HoldTime(), 1.0);
  }
}

TEST_F(EditorBuildTest, WindowsAndPickersLieAboveEverythingElse) {
  const int n = G()->NControls();
  EXPECT_NE(dynamic_cast<KQBackgroundImageControl*>(G()->GetControl(0)), nullptr);
  const IControl* last[] = {E().colorPicker, E().bitmapPicker, E().presetManager, plug->Popup(),
                            E().filterInfo,  E().trackControl, plug->AboutBox()};
  // Compares the tail of the list in order: i = 0 is control n - 7, the colour picker, and i = 6
  // is control n - 1, the about box, which lies on top.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(G()->GetControl(n - 7 + i), last[i]) << i;
  // The casts give the list one element type, which the loop needs to deduce it. The two pickers
  // are left out of the check that windows start closed.
  for (const KQWindow* window : {static_cast<const KQWindow*>(E().presetManager), static_cast<const KQWindow*>(plug->Popup()),
                                 static_cast<const KQWindow*>(E().filterInfo), static_cast<const KQWindow*>(E().trackControl),
                                 static_cast<const KQWindow*>(plug->AboutBox())}) {
    EXPECT_FALSE(window->IsShown());
  }
  EXPECT_EQ(E().presetManager->title, "PRESET MANAGER");
  EXPECT_EQ(E().presetManager->ProductName(), "Varomindel");
  EXPECT_EQ(plug->PresetManager(), E().presetManager);
  EXPECT_EQ(plug->FilterInfo(), E().filterInfo);
  EXPECT_EQ(plug->TrackControl(), E().trackControl);
  EXPECT_EQ(E().filterInfo->FirstParam(), kDirectEnabled);

  // The main panel comes before every control it hides, so none is drawn once before its page hides it.
  const int panel = IndexOf(plug->MainPanel());
  // A control counts as a page member when its parameter is in the list of at least one page. The
  // comparison is strict, so the panel's own parameter must not be in such a list.
  for (int i = 0; i < n; ++i) {
    const int param = G()->GetControl(i)->ParamIdx();
    bool member = false;
    for (const TabPage* page : E().pages) member = member || std::count(page->params.begin(), page->params.end(), param) > 0;
    if (member) {
      EXPECT_GT(i, panel) << "control " << i << " of parameter " << param;
    }
  }
  // A later place in the list is drawn later, so the meter goes over the analyser, and the
  // vertical top fader over the analyser's frame.
  EXPECT_LT(IndexOf(&plug->Analyser()), IndexOf(plug->LevelMeter()));
  EXPECT_LT(IndexOf(E().analyserFrame), IndexOf(E().verticalTopFader));
}

TEST_F(EditorBuildTest, TheKeyCatcherComesLastWithTheControlsItActsOn) {
  // The cast gives null for a missing catcher as well as for one of another type, and the
  // assertion then stops the test before the pointer is used.
  const auto* catcher = dynamic_cast<const VaromindelKeyCatcher*>(G()->GetKeyCatcher());
  ASSERT_NE(catcher, nullptr);
  EXPECT_EQ(G()->GetControlIdx(catcher), -1);  // not in the list: it only takes the keys nothing else takes
  EXPECT_EQ(catcher->GetRECT(), Rect(0, 0, 1024, 600));
  EXPECT_EQ(catcher->ParamIdx(), -1);
  EXPECT_EQ(catcher->Analyser(), &plug->Analyser());
  EXPECT_EQ(catcher->MainPanel(), plug->MainPanel());
  EXPECT_EQ(catcher->Layout(), &plug->Layout());
  EXPECT_EQ(catcher->SoloSwitch(), E().soloInvert);
  EXPECT_EQ(catcher->FilterInfo(), E().filterInfo);
}

TEST_F(EditorBuildTest, ControlsComeAndGoWithTheirPage) {
  struct Member {
    std::string name;
    const IControl* control;
    // Counts from 0 like the value of kPanel, in the order MAIN, CHANNELS, TOOLS, GFX.
    int page;  // -1: on every page
  };
  const Member members[] = {
      {"NUMBER", E().numberText, 0},          {"ADD", E().addButton, 0},
      {"solo invert", E().soloInvert, 0},     {"filter number", E().filterNumber, 0},
      {"AIO", ByParam(kAllInOne), 0},         {"EQ header", E().headers[kMenuEq], 0},
      {"MIDI LEARN", E().midiLearn, 0},       {"MIDI CLALL", E().midiClearAll, 0},
      {"SEND", E().send.text, 1},             {"receive 8 name", E().receives[7].name, 1},
      {"receive 8 hide", E().receives[7].hide, 1}, {"side-chain name", E().sideChain.name, 1},
      {"RCV2 header", E().headers[kMenuRcv2], 1}, {"FFT TYPE", E().fftTypeText, 2},
      {"window", E().windowCaption, 2},       {"PAN", E().pan, 2},
      {"MOD header", E().headers[kMenuMod], 2}, {"Text R", ByParam(kTextR), 3},
      {"INFO", E().filterInfoSwitch, 3},      {"COL header", E().headers[kMenuCol], 3},
      {"PRESETS", E().presetsButton, -1},     {"meter", plug->LevelMeter(), -1},
      {"left fader", E().spectrumLeftFader, -1}, {"size box", E().widthBox, -1},
  };
  // All-in-one must be off first, because in that mode the members of all four pages show together
  // and the page checks would fail.
  Edit(*plug, kAllInOne, 0);
  for (int page = 0; page < 4; ++page) {
    Edit(*plug, kPanel, page);
    for (const Member& m : members) {
      // ByParam() returns null when no control has the parameter. Stopping here also protects the
      // all-in-one loop below, which uses the pointers unchecked.
      ASSERT_NE(m.control, nullptr) << m.name;
      // The SEND text has page 1, so it is expected visible at page 1 and hidden at 0, 2 and 3.
      // The meter has -1 and is expected visible throughout.
      EXPECT_EQ(m.control->IsHidden(), m.page >= 0 && m.page != page) << m.name << " on page " << page;
    }
  }
  Edit(*plug, kAllInOne, 1);
  for (const Member& m : members) EXPECT_FALSE(m.control->IsHidden()) << m.name << " in all in one";
}

TEST_F(EditorBuildTest, ControlsAreBuiltAtTheConstructorsLayout) {
  // 1024 x 600, tabs, display mode 0, the meter, every section of 0xFFFF open.
  EXPECT_EQ(Built(E().background), Rect(0, 0, 1023, 599));
  EXPECT_EQ(Built(E().helpButton), Rect(40, 5, 75, 20));
  // The analyser's right edge, 967, is the meter's left edge, and both run from 28 to 437, so the
  // two meet without a gap.
  EXPECT_EQ(Built(&plug->Analyser()), Rect(43, 28, 967, 437));
  EXPECT_EQ(Built(plug->LevelMeter()), Rect(967, 28, 1011, 437));
  EXPECT_EQ(Built(E().resize), Rect(1004, 580, 1024, 600));
  // CTRL is open, so the EQ section runs out of room at GAIN: the 154-px filter-mode caption does not fit,
  // and ORDER, narrower than what is left, is parked with everything after it.
  EXPECT_LT(Built(ByParam(kBypass)).left, 1024);
  EXPECT_LT(Built(E().gain).left, 1024);
  for (const IControl* parked : {static_cast<const IControl*>(E().filterMode), static_cast<const IControl*>(E().order),
                                 static_cast<const IControl*>(E().ripple), static_cast<const IControl*>(E().model),
                                 static_cast<const IControl*>(E().headers[kMenuMidi])}) {
    // Parked means moved out of sight to the right: 1074 is 50 px beyond the 1024-px window.
    EXPECT_GE(Built(parked).left, 1074) << parked->ParamIdx();
  }

  // Sizes: headers, knobs by style and value line, a switch with its caption, the channel fields.
  struct Size {
    std::string name;
    const IControl* control;
    int w, h;
  };
  const Size sizes[] = {
      {"header", E().headers[kMenuCtrl], 25, 83},   {"FREQUENCY", E().frequency, 64, 89},
      {"ORDER", E().order, 48, 73},                 {"BLEND", ByParam(kBlend), 48, 61},
      {"SHIFT", ByParam(kMixShift), 32, 45},        {"3D", E().mode3d, 24, 36},
      {"send name", E().send.name, 43, 15},         {"send colour", E().send.color, 43, 20},
      {"ambient colour", ByParam(kAmbientColor), 32, 20}, {"TYPE", E().typeSelector, 64, 77},
      {"CHANNEL", E().filterChannel, 64, 31},       {"width box", E().widthBox, 35, 15},
  };
  for (const Size& s : sizes) {
    // Uses the current rectangle, not the recorded one, so a size has to hold after page changes
    // too. ORDER is measured here although it was built outside the window.
    EXPECT_EQ(s.control->GetRECT().W(), s.w) << s.name;
    EXPECT_EQ(s.control->GetRECT().H(), s.h) << s.name;
  }
}

TEST_F(EditorBuildTest, FifteenMenuSectionsOnTheirPages) {
  struct Section {
    // Also serves as the index into the header array.
    MenuSectionBit bit;
    int tab;
  };
  const Section sections[] = {{kMenuCtrl, kTab1}, {kMenuEq, kTab1},    {kMenuMidi, kTab1}, {kMenuFft, kTab3},
                              {kMenuTools, kTab3}, {kMenuMod, kTab3},  {kMenuGfx1, kTab4}, {kMenuGfx2, kTab4},
                              {kMenu3d, kTab4},   {kMenuLgt1, kTab4},  {kMenuLgt2, kTab4}, {kMenuCol, kTab4},
                              {kMenuSnd, kTab2},  {kMenuRcv1, kTab2},  {kMenuRcv2, kTab2}};
  int headers = 0;
  // Slots of the array may be null and add 0. With 15 counted and each of the 15 table rows found
  // non-null below, no header can exist that the table lacks.
  for (const KQMenuSplitter* header : E().headers) headers += header != nullptr;
  EXPECT_EQ(headers, 15);
  for (const Section& s : sections) {
    ASSERT_NE(E().headers[s.bit], nullptr) << s.bit;
    EXPECT_EQ(E().headers[s.bit]->Bit(), s.bit);
    // A header carries the parameter of its tab, so sections on one page share it; six of them
    // have kTab4.
    EXPECT_EQ(E().headers[s.bit]->ParamIdx(), s.tab) << s.bit;
  }
  // The default mask opens EQ, TOOLS, GFX1, SND and RCV1.
  for (const Section& s : sections) {
    const bool open = s.bit == kMenuEq || s.bit == kMenuTools || s.bit == kMenuGfx1 || s.bit == kMenuSnd || s.bit == kMenuRcv1;
    EXPECT_EQ(E().headers[s.bit]->IsOpen(), open) << s.bit;
  }
}

TEST_F(EditorBuildTest, TextsOfTheBuild) {
  // The whole string is compared, so a new version number or build target needs a change here.
  EXPECT_STREQ(E().versionText->GetText(), "VS3 x86-64 V1.6.0");
  EXPECT_STREQ(E().presetName->GetText(), "---");
  // Receives are indexed from 0 but labelled from 1, so index 4 reads "RCV 5".
  EXPECT_STREQ(E().receives[4].text->GetText(), "RCV 5");
  // Compared with the shared function instead of a literal, so the wording can change without
  // breaking the test.
  EXPECT_STREQ(E().send.name->GetHelpText(), ChannelNameHelpText());
  EXPECT_STREQ(E().receives[7].name->GetHelpText(), ChannelNameHelpText());
  EXPECT_EQ(E().send.name->MaxLength(), 40);
  const char* pageTitles[] = {"MAIN", "CHANNELS", "TOOLS", "GFX"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(E().pages[i]->title, pageTitles[i]);
}

}  // namespace
