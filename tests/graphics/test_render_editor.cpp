// The host program's render-editor: the plug-in file's editor opened without a window, written as a PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lice/lice_png.h"
#include "tests/common/HostRunner.h"

namespace {

namespace fs = std::filesystem;

// Each test builds a command line, hands it to the host binary through RunHost, and judges the run
// by its exit status, its printed text and the files it leaves in the scratch directory.
class RenderEditor : public ::testing::Test {
 protected:
  void SetUp() override { scratch = HostScratch("render_editor"); }
  static HostRun Host(const std::string& args) { return RunHost(VAROMINDEL_HOST_BIN, args); }
  // Callers wrap the result in single quotes, so that a space in the scratch path does not split
  // the argument.
  std::string Path(const char* name) const { return (scratch / name).string(); }
  // A file that can't be opened gives an empty string, not an error, so a list that was never
  // written shows up as a failed search in the caller.
  std::string Read(const char* name) const {
    std::ifstream file(Path(name));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the host is started to read it.
  void Write(const char* name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  fs::path scratch;
};

TEST_F(RenderEditor, WritesThePictureAtTheEditorsSize) {
  const struct {
    const char* args;
    // With no --size the expected picture is 1024 by 600. A size out of range is pulled to the
    // nearest limit on each axis, not refused: 100x9000 gives 320 by 2880.
    int width, height;
  } cases[] = {{"", 1024, 600}, {"--size 800x500 --frames 3", 800, 500}, {"--size 100x9000", 320, 2880}};
  for (const auto& c : cases) {
    // Without this, a run that wrote nothing could pass on the picture left by the case before.
    fs::remove(Path("editor.png"));
    const HostRun run = Host("render-editor --out '" + Path("editor.png") + "' " + c.args);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto picture = LICE_LoadPNG(Path("editor.png"));
    ASSERT_TRUE(picture) << c.args;
    EXPECT_EQ(picture->getWidth(), c.width) << c.args;
    EXPECT_EQ(picture->getHeight(), c.height) << c.args;
  }
}

TEST_F(RenderEditor, AMoveOverAControlShowsItsHelpTextAsTooltip) {
  // Where the controls are, from the list; each is named by what it is bound to.
  const HostRun still = Host("render-editor --out '" + Path("editor.png") + "' --controls '" + Path("controls.json") + "'");
  ASSERT_EQ(still.status, 0) << still.out;
  const std::string controls = Read("controls.json");
  struct Case {
    const char* name;
    // Matched as plain text. The comma at the end keeps param 121 from also matching a longer
    // number such as 1215.
    const char* binding;  // as the list writes it
    const char* title;
  };
  const Case cases[] = {
      {"the gain knob of the meter", "\"tag\":-1,\"param\":121,", "RMS, peak, peak hold & gain"},
      {"a page-bound filter arrow, by its tag", "\"tag\":16,\"param\":265,", "Next filter"},
  };
  for (const Case& c : cases) {
    // The object that holds the binding: its index and rectangle come just before it.
    const size_t at = controls.find(c.binding);
    ASSERT_NE(at, std::string::npos) << c.name;
    // Searching backwards from the binding finds the nearest object start, which is the control
    // that holds it and not an earlier one.
    const size_t begin = controls.rfind("{\"index\":", at);
    ASSERT_NE(begin, std::string::npos) << c.name;
    int index = -1, left = 0, top = 0, right = 0, bottom = 0;
    // The starred conversion skips the class name and is not counted, so 5 means the index and all
    // four edges were read.
    ASSERT_EQ(std::sscanf(controls.c_str() + begin, "{\"index\":%d,\"class\":\"%*[^\"]\",\"rect\":[%d,%d,%d,%d]", &index,
                          &left, &top, &right, &bottom),
              5)
        << c.name;
    const int x = (left + right) / 2, y = (top + bottom) / 2;
    Write("events.txt", "move " + std::to_string(x) + " " + std::to_string(y) + "\n");
    const HostRun run = Host("render-editor --events '" + Path("events.txt") + "' --out '" + Path("hover.png") +
                             "' --controls '" + Path("hover.json") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    // The printed tooltip has the title on its first line and more text after a two-space indent;
    // the JSON list below writes that line break as a backslash and an n.
    EXPECT_NE(run.out.find("Tooltip of control " + std::to_string(index) + ":\n  " + c.title + "\n  "), std::string::npos)
        << c.name << "\n" << run.out;
    EXPECT_NE(Read("hover.json").find("\"tooltip\":{\"control\":" + std::to_string(index) + ",\"text\":\"" + c.title + "\\n"),
              std::string::npos)
        << c.name;
    // Drawn into the picture: the tooltip's pale box lies beside the mouse.
    const auto picture = LICE_LoadPNG(Path("hover.png"));
    ASSERT_TRUE(picture);
    int pale = 0;
    for (int dy = -90; dy <= 90; ++dy) {
      for (int dx = -250; dx <= 250; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= picture->getWidth() || py >= picture->getHeight()) continue;
        const LICE_pixel p = LICE_GetPixel(picture.get(), px, py);
        pale += LICE_GETR(p) == 255 && LICE_GETG(p) == 255 && LICE_GETB(p) == 225 ? 1 : 0;
      }
    }
    // The scan covers up to 501 by 181 pixels around the mouse. Asking for more than 1000 of the
    // exact colour keeps a few stray matches from passing as a tooltip.
    EXPECT_GT(pale, 1000) << c.name;
  }
  // Without a move nothing shows, and the list says so.
  EXPECT_EQ(still.out.find("Tooltip"), std::string::npos);
  EXPECT_NE(controls.find("{\"tooltip\":null,"), std::string::npos);
}

// Status 2 stands for a command line that is wrong in itself, status 1 for a well-formed one whose
// files can't be read or written.
TEST_F(RenderEditor, WrongUseAndUnreadableFilesFail) {
  EXPECT_EQ(Host("render-editor").status, 2);
  EXPECT_EQ(Host("render-editor --out x.png --size 12").status, 2);
  EXPECT_EQ(Host("render-editor --out x.png --frames -1").status, 2);
  EXPECT_EQ(Host("run --out x.png").status, 2);
  EXPECT_EQ(Host("render-editor --out '" + Path("x.png") + "' --state '" + Path("missing.bin") + "'").status, 1);
  EXPECT_EQ(Host("render-editor --out '" + Path("no/such/dir/x.png") + "'").status, 1);
}

}  // namespace
