// The editor's layout seen from outside: render-editor with the layout options, the scroll bar and the control
// list it writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "EditorControlList.h"
#include "HostProgram.h"
#include "lice/lice_png.h"

namespace {

class HostEditorLayoutTest : public HostProgramTest {
 protected:
  HostEditorLayoutTest() : HostProgramTest("host_editor_layout") {}
  using Control = EditorControl;

  // The first control of the class bound to the parameter.
  static const Control* Find(const std::vector<Control>& controls, const std::string& cls, int param) {
    for (const Control& c : controls) {
      if (c.cls == cls && c.param == param) return &c;
    }
    return nullptr;
  }
};

TEST_F(HostEditorLayoutTest, TheLayoutOptionsShapeTheEditorAndTheControlListShowsIt) {
  // Tab mode, every section open, on a wide window: the MAIN page shows everything up to its MIDI switches.
  const HostRun tabs = Host("render-editor --all-in-one off --menu-mask 0x7FFFFFFF --size 1920x700 --out '" +
                            Path("tabs.png") + "' --controls '" + Path("tabs.json") + "'");
  ASSERT_EQ(tabs.status, 0) << tabs.out;
  const std::vector<Control> controls = ReadControls(Path("tabs.json"));
  ASSERT_GT(controls.size(), 200u);
  for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i].index, static_cast<int>(i));
  EXPECT_EQ(controls.front().cls, "KQBackgroundImageControl");
  EXPECT_EQ(controls.back().cls, "KQAboutBox");
  const Control* analyser = Find(controls, "OscControl", -1);
  ASSERT_NE(analyser, nullptr);
  EXPECT_EQ(analyser->tag, 20);
  // The frame's inside, 1864 px from x 43, less the meter's 1864 / 40 + 20 px.
  EXPECT_EQ(analyser->right, 43 + 1864 - 66);
  const Control* learn = Find(controls, "KQSwitchControl", 300);
  ASSERT_NE(learn, nullptr);
  EXPECT_LT(learn->right, 1920 - 148);
  EXPECT_FALSE(learn->hidden);
  // The TOOLS page's controls stand in the same area, hidden.
  const Control* pan = Find(controls, "KQKnobMultiControlText", 262);
  ASSERT_NE(pan, nullptr);
  EXPECT_TRUE(pan->hidden);
  EXPECT_LT(pan->left, 1920);
  const Control* frame = Find(controls, "KQPanelControl", -1);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->greyed);

  // All in one, scrolled by 20 columns, in the control-hover mode without the meter.
  const HostRun scrolled = Host("render-editor --display-mode 1 --meter off --scroll 20 --out '" + Path("scroll.png") +
                                "' --controls '" + Path("scroll.json") + "'");
  ASSERT_EQ(scrolled.status, 0) << scrolled.out;
  const std::vector<Control> after = ReadControls(Path("scroll.json"));
  const Control* fftHeader = Find(after, "KQMenuSplitter", 267);
  ASSERT_NE(fftHeader, nullptr);
  EXPECT_EQ(fftHeader->left, 63);
  EXPECT_EQ(Find(after, "OscControl", -1)->right, 1024);
  EXPECT_TRUE(Find(after, "KQRmsMeterControl", 121)->hidden);
  EXPECT_TRUE(Find(after, "KQPanelControl", -1)->hidden);
}

// A size outside the editor's limits is drawn at the nearest it takes, and the host says which.
TEST_F(HostEditorLayoutTest, ASizeTheEditorDoesNotTakeIsReportedWithTheSizeDrawn) {
  const struct {
    const char* size;
    const char* warning;  // empty: none
    const char* wrote;
  } kCases[] = {
      {"100x100", "--size 100x100 is outside the editor's sizes, 320x240 to 5120x2880: drew it at 320x240\n",
       "(320 x 240,"},
      {"6000x300", "--size 6000x300 is outside the editor's sizes, 320x240 to 5120x2880: drew it at 5120x300\n",
       "(5120 x 300,"},
      {"640x480", "", "(640 x 480,"},
  };
  for (const auto& c : kCases) {
    const HostRun run = Host(std::string("render-editor --size ") + c.size + " --out '" + Path("o.png") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run, c.wrote)) << run.out;
    if (*c.warning) {
      EXPECT_TRUE(Has(run, std::string("varomindel-host: warning: ") + c.warning)) << run.out;
    } else {
      EXPECT_FALSE(Has(run, "warning")) << run.out;
    }
  }
}

// The editor shows itself as it opens, as a window paints when it is shown: a value-entry box opened before the
// first frame stills the editor over what it showed then, not over an empty picture.
TEST_F(HostEditorLayoutTest, AnEditorStilledBeforeItsFirstFrameShowsWhatItOpenedWith) {
  ASSERT_EQ(Host("render-editor --frames 0 --out '" + Path("opened.png") + "'").status, 0);
  // The width box, in the top row.
  std::ofstream(Path("entry.txt")) << "press 100 12\nrelease 100 12\nframes 5\n";
  const HostRun run = Host("render-editor --events '" + Path("entry.txt") + "' --out '" + Path("stilled.png") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto opened = LICE_LoadPNG(Path("opened.png")), stilled = LICE_LoadPNG(Path("stilled.png"));
  ASSERT_TRUE(opened && stilled);
  ASSERT_EQ(stilled->getWidth(), opened->getWidth());
  ASSERT_EQ(stilled->getHeight(), opened->getHeight());
  // Below the top row, away from the entry box.
  for (int y = 40; y < opened->getHeight(); ++y) {
    for (int x = 0; x < opened->getWidth(); ++x) ASSERT_EQ(stilled->row(y)[x], opened->row(y)[x]) << x << "," << y;
  }
}

TEST_F(HostEditorLayoutTest, BadLayoutOptionsAreWrongUse) {
  const std::string out = " --out '" + Path("o.png") + "'";
  const std::string cases[] = {
      "render-editor --display-mode 3" + out,
      "render-editor --menu-mask 0x80000000" + out,
      "render-editor --meter maybe" + out,
      "render-editor --all-in-one 1" + out,
      "render-editor --scroll 61" + out,
      "run --controls x.json",
      // Without all in one the main panel has no scroll bar.
      "render-editor --all-in-one off --scroll 5" + out,
  };
  for (const std::string& args : cases) {
    const HostRun run = Host(args);
    EXPECT_EQ(run.status, 2) << args << "\n" << run.out;
  }
}

}  // namespace
