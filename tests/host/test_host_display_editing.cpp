// Filters placed, dragged, tuned and deleted with the mouse in the editor of the host program (render-editor
// --events), checked through the state it saves afterwards.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HostProgram.h"

namespace {

class HostDisplayEditingTest : public HostProgramTest {
protected:
  HostDisplayEditingTest() : HostProgramTest("host_display_editing") {}
  // The filter lines of `presets show` for a state file: "BAND 2770.434228 Hz, +2.7 dB, Q 2, …".
  std::vector<std::string> Filters(const std::string& state) const {
    const HostRun run = Host("presets show '" + Path(state) + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    std::string line;
    bool inFilters = false;
    while (std::getline(in, line)) {
      if (line.rfind("Filters:", 0) == 0) {
        inFilters = true;
      } else if (inFilters && line.rfind("    ", 0) == 0) {
        lines.push_back(line.substr(line.find_first_not_of(" 0123456789")));
      } else {
        inFilters = false;
      }
    }
    return lines;
  }
  static double Number(const std::string& line, const std::string& after) {
    const size_t at = after.empty() ? line.find(' ') : line.find(after);
    return std::stod(line.substr(at + (after.empty() ? 1 : after.size())));
  }
};

// The analyser covers 43 … 966 × 28 … 436 of the 1024 × 600 editor; DELETE is at 171 … 218 × 535 … 549.
TEST_F(HostDisplayEditingTest, AScriptAddsDragsTunesAndDeletesFilters) {
  WriteText("events.txt",
            "frames 2\n"
            "double 300 100        # +12 dB at most\n"
            "frames 2\n"
            "double 600 300\n"
            "frames 2\n"
            "double 800 200 alt    # at 0 dB\n"
            "frames 2\n"
            "press 600 300         # the second, dragged right and up\n"
            "drag 650 250\n"
            "drag 700 200\n"
            "release 700 200\n"
            "frames 2\n"
            "wheel 800 232 1 shift # the third's quality up by a tenth\n"
            "frames 2\n"
            "press 300 100         # the first selected, then deleted\n"
            "release 300 100\n"
            "frames 1\n"
            "press 195 542\n"
            "release 195 542\n");
  const HostRun run = Host("render-editor --events '" + Path("events.txt") + "' --save-state '" + Path("after.bin") +
                           "' --out '" + Path("editor.png") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> filters = Filters("after.bin");
  ASSERT_EQ(filters.size(), 2u);
  const std::string& dragged = filters[0];
  const std::string& tuned = filters[1];
  EXPECT_EQ(dragged.rfind("BAND ", 0), 0u) << dragged;
  EXPECT_GT(Number(dragged, ""), 2000.0) << dragged;
  EXPECT_GT(Number(dragged, "Hz, "), 1.0) << dragged;
  EXPECT_NE(tuned.find("+0.0 dB"), std::string::npos) << tuned;
  EXPECT_NE(tuned.find("Q 2.2,"), std::string::npos) << tuned;
  EXPECT_GT(Number(tuned, ""), Number(dragged, "")) << "the third filter lies right of the dragged one";
}

// The BAND below has its handle at 563 × 96 once a frame has drawn it; FILTER MODE's caption is at 479 … 633 ×
// 567 … 582.
constexpr const char* kBandAt1000 = "--filter type=BAND,freq=1000,gain=12 ";

// A workstation's mouse reports the keys held at every message of a drag: Shift keeps the frequency, Alt the gain.
TEST_F(HostDisplayEditingTest, ADragKeepsTheModifiersOfItsPressUnlessItsLineNamesOthers) {
  const struct {
    const char* press;
    const char* drag;  // and the release
    bool frequencyKept, gainKept;
  } kCases[] = {
      {"", "", false, false},
      {"shift", "", true, false},
      {"", "alt", false, true},
      {"shift", "alt", false, true},
      {"alt", "ctrl alt", false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("press ") + c.press + ", drag " + c.drag);
    WriteText("drag.txt", std::string("frames 1\npress 563 96 ") + c.press + "\ndrag 600 150 " + c.drag +
                              "\nframes 1\ndrag 620 200 " + c.drag + "\nrelease 620 200 " + c.drag + "\nframes 1\n");
    const HostRun run = Host(std::string("render-editor ") + kBandAt1000 + "--events '" + Path("drag.txt") +
                             "' --save-state '" + Path("after.bin") + "' --out '" + Path("editor.png") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> filters = Filters("after.bin");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(Number(filters[0], "") == 1000.0, c.frequencyKept) << filters[0];
    EXPECT_EQ(Number(filters[0], "Hz, ") == 12.0, c.gainKept) << filters[0];
  }
}

// "Filter mode" as the state after the events holds it: its text, or "" at its default.
std::string FilterModeOf(const HostRun& shown) {
  const size_t line = shown.out.find("Filter mode ");
  if (line == std::string::npos) return "";
  const size_t open = shown.out.find('"', line);
  return shown.out.substr(open + 1, shown.out.find('"', open + 1) - open - 1);
}

TEST_F(HostDisplayEditingTest, ChooseAnswersTheNextPopUpMenuAndEveryMenuIsPrinted) {
  const std::string click = "press 555 574\nrelease 555 574\n";
  const struct {
    std::string events;
    const char* mode;
    std::vector<std::string> printed;
  } kCases[] = {
      {"choose 4\n" + click, "LINEAR PHASE HIGH", {"    1  ZERO LATENCY  (ticked)\n", "  chosen: 4  LINEAR PHASE HIGH\n"}},
      {click, "", {"    4  LINEAR PHASE HIGH\n", "  nothing chosen: no choose was pending\n"}},
      {"choose 0\n" + click, "", {"  nothing chosen (choose 0)\n"}},
      {"choose 8\n" + click, "", {"  nothing chosen: choose 8, but the menu has 7 items\n"}},
      // One answer per menu, in order.
      {"choose 2\nchoose 7\n" + click + "frames 1\n" + click, "ZERO PHASE HIGH",
       {"  chosen: 2  LINEAR PHASE LOW\n", "    2  LINEAR PHASE LOW  (ticked)\n", "  chosen: 7  ZERO PHASE HIGH\n"}},
      {"choose 3\n", "", {"No pop-up menu took the last 1 choose line(s)"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.events);
    WriteText("menu.txt", "frames 1\n" + c.events + "frames 1\n");
    const HostRun run = Host("render-editor --events '" + Path("menu.txt") + "' --save-state '" + Path("after.bin") +
                             "' --out '" + Path("editor.png") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const std::string& line : c.printed) EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    EXPECT_EQ(FilterModeOf(Host("presets show '" + Path("after.bin") + "'")), c.mode);
  }
  WriteText("menu.txt", "choose\n");
  const HostRun bad = Host("render-editor --events '" + Path("menu.txt") + "' --out '" + Path("editor.png") + "'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.out.find("menu.txt:1: choose wants a menu item's number"), std::string::npos) << bad.out;
}

// A workstation keeps a plug-in processing while its transport stands still, so its editor shows the filters the
// audio uses at once: without audio the picture is the one after silent audio, events' edits included.
TEST_F(HostDisplayEditingTest, WithoutAudioTheCurvesAreThoseAfterSilence) {
  std::vector<double> silence(2 * 44100, 0.0);
  WriteWav(Path("silence.wav"), 44100, 2, silence);
  WriteText("drag.txt", "frames 1\npress 563 96 shift\ndrag 620 200\nframes 1\nrelease 620 200\nframes 1\n");
  const struct {
    std::string options;
  } kCases[] = {
      {kBandAt1000},
      {std::string(kBandAt1000) + "--filter 'type=LOW CUT,freq=80,order=4' --events '" + Path("drag.txt") + "' "},
      {"--state '" + Path("state.bin") + "' "},
  };
  ASSERT_EQ(Host("save-state --filter 'type=HIGH SHELF,freq=3000,gain=-9' --out '" + Path("state.bin") + "'").status, 0);
  // --meter off: the level meter's readout tells how many frames have passed, which the audio changes.
  const std::string common = "render-editor --meter off ";
  ASSERT_EQ(Host(common + "--out '" + Path("none.png") + "'").status, 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(Host(common + c.options + "--out '" + Path("quiet.png") + "'").status, 0);
    ASSERT_EQ(Host(common + c.options + "--in '" + Path("silence.wav") + "' --out '" + Path("silent.png") + "'").status, 0);
    EXPECT_EQ(ReadBytes(Path("quiet.png")), ReadBytes(Path("silent.png")));
    EXPECT_NE(ReadBytes(Path("quiet.png")), ReadBytes(Path("none.png"))) << "no curve drawn";
  }
}

}  // namespace
