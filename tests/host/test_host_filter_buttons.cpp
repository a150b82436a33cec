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
};

TEST_F(HostFilterButtonsTest, AddStepBackAndDeleteTheShownFilter) {
  const std::string setUp =
      " --filter type=BAND,freq=100,gain=6 --filter type=BAND,freq=200,gain=-6 --filter type=BAND,freq=300,gain=6";
  const HostRun list = Host("render-editor --out '" + Path("before.png") + "' --controls '" + Path("controls.json") +
                            "'" + setUp);
  ASSERT_EQ(list.status, 0) << list.out;
  const std::vector<EditorControl> controls = ReadControls(Path("controls.json"));
  const auto click = [&controls](int tag) {
    for (const EditorControl& c : controls) {
      if (c.tag != tag) continue;
      const std::string at = std::to_string((c.left + c.right) / 2) + " " + std::to_string((c.top + c.bottom) / 2);
      return "press " + at + "\nrelease " + at + "\nframes 1\n";
    }
    ADD_FAILURE() << "no control with tag " << tag;
    return std::string();
  };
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

}  // namespace
