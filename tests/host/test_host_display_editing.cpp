// Filters placed, dragged, tuned and deleted with the mouse in the editor of the host program (render-editor
// --events), checked through the state it saves afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "HostProgram.h"

namespace {

class HostDisplayEditingTest : public HostProgramTest {
protected:
  HostDisplayEditingTest() : HostProgramTest("host_display_editing") {}
  void WriteText(const std::string& name, const std::string& text) const {
    WriteBytes(Path(name), std::vector<uint8_t>(text.begin(), text.end()));
  }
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

}  // namespace
