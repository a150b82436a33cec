// The selected filter's buttons clicked from outside: render-editor plays clicks on ADD, the arrows, DELETE and
// the solo switch, found through the control list, and the saved state shows which filters are left.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "EditorControlList.h"
#include "HostProgram.h"

namespace {

class HostFilterButtonsTest : public HostProgramTest {
 protected:
  HostFilterButtonsTest() : HostProgramTest("host_filter_buttons") {}

  // Events that click the middle of the control with `tag`, then run a frame.
  static std::string Click(const std::vector<EditorControl>& controls, int tag) {
    for (const EditorControl& c : controls) {
      if (c.tag != tag) continue;
      const std::string at = std::to_string((c.left + c.right) / 2) + " " + std::to_string((c.top + c.bottom) / 2);
      return "press " + at + "\nrelease " + at + "\nframes 1\n";
    }
    ADD_FAILURE() << "no control with tag " << tag;
    return std::string();
  }

  // The filters of a saved state as presets show --json gives them, without their identifiers.
  std::string FiltersWithoutIds(const std::string& state) const {
    const HostRun show = Host("presets show --json '" + Path(state) + "'");
    EXPECT_EQ(show.status, 0) << show.out;
    const size_t from = show.out.find("\"filters\":"), to = show.out.find("\"channelNames\":");
    if (from == std::string::npos || to == std::string::npos) return "";
    std::string filters = show.out.substr(from, to - from);
    for (size_t at = filters.find("\"id\":\""); at != std::string::npos; at = filters.find("\"id\":\"", at + 1)) {
      filters.erase(at, filters.find('"', at + 6) + 1 - at);
    }
    return filters;
  }
};

TEST_F(HostFilterButtonsTest, AddStepBackAndDeleteTheShownFilter) {
  const std::string setUp =
      " --filter type=BAND,freq=100,gain=6 --filter type=BAND,freq=200,gain=-6 --filter type=BAND,freq=300,gain=6";
  const HostRun list = Host("render-editor --out '" + Path("before.png") + "' --controls '" + Path("controls.json") +
                            "'" + setUp);
  ASSERT_EQ(list.status, 0) << list.out;
  const std::vector<EditorControl> controls = ReadControls(Path("controls.json"));
  const auto click = [&controls](int tag) { return Click(controls, tag); };
  // ADD (440 Hz, number 4), back twice (number 2), DELETE: the 200 Hz filter goes.
  std::ofstream(Path("events.txt")) << click(17) << click(15) << click(15) << click(18);
  const HostRun run = Host("render-editor --out '" + Path("after.png") + "' --events '" + Path("events.txt") +
                           "' --save-state '" + Path("after.bin") + "'" + setUp);
  ASSERT_EQ(run.status, 0) << run.out;

  const HostRun show = Host("presets show '" + Path("after.bin") + "'");
  ASSERT_EQ(show.status, 0) << show.out;
  EXPECT_NE(show.out.find("Filters:      3\n"), std::string::npos) << show.out;
  const size_t first = show.out.find("1  BAND 100 Hz");
  const size_t second = show.out.find("2  BAND 300 Hz");
  const size_t third = show.out.find("3  BAND 440 Hz");
  EXPECT_TRUE(first != std::string::npos && second != std::string::npos && third != std::string::npos) << show.out;
  EXPECT_EQ(show.out.find("200 Hz"), std::string::npos) << show.out;
}

// A --filter that names only the type and the frequency places what ADD places in the editor, so a description
// sounds the same from the command line and from the editor.
TEST_F(HostFilterButtonsTest, AFilterDescriptionTakesWhatItLeavesOutFromTheEditorsAdd) {
  ASSERT_EQ(Host("render-editor --out '" + Path("editor.png") + "' --controls '" + Path("controls.json") + "'").status, 0);
  std::ofstream(Path("add.txt")) << Click(ReadControls(Path("controls.json")), 17);
  const HostRun added = Host("render-editor --out '" + Path("added.png") + "' --events '" + Path("add.txt") +
                             "' --save-state '" + Path("added.bin") + "'");
  ASSERT_EQ(added.status, 0) << added.out;
  const HostRun placed = Host("save-state --filter type=BAND,freq=440 --out '" + Path("placed.bin") + "'");
  ASSERT_EQ(placed.status, 0) << placed.out;
  const std::string fromEditor = FiltersWithoutIds("added.bin");
  EXPECT_NE(fromEditor.find("\"type\":5,"), std::string::npos) << fromEditor;
  EXPECT_EQ(FiltersWithoutIds("placed.bin"), fromEditor);
}

}  // namespace
