// The host program's render-editor: the plug-in file's editor opened without a window, written as a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lice/lice_png.h"
#include "tests/common/HostRunner.h"

namespace {

namespace fs = std::filesystem;

class RenderEditor : public ::testing::Test {
 protected:
  void SetUp() override { scratch = HostScratch("render_editor"); }
  static HostRun Host(const std::string& args) { return RunHost(VAROMINDEL_HOST_BIN, args); }
  std::string Path(const char* name) const { return (scratch / name).string(); }
  fs::path scratch;
};

TEST_F(RenderEditor, WritesThePictureAtTheEditorsSize) {
  const struct {
    const char* args;
    int width, height;
  } cases[] = {{"", 1024, 600}, {"--size 800x500 --frames 3", 800, 500}, {"--size 100x9000", 320, 2880}};
  for (const auto& c : cases) {
    fs::remove(Path("editor.png"));
    const HostRun run = Host("render-editor --out '" + Path("editor.png") + "' " + c.args);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto picture = LICE_LoadPNG(Path("editor.png"));
    ASSERT_TRUE(picture) << c.args;
    EXPECT_EQ(picture->getWidth(), c.width) << c.args;
    EXPECT_EQ(picture->getHeight(), c.height) << c.args;
  }
}

TEST_F(RenderEditor, WrongUseAndUnreadableFilesFail) {
  EXPECT_EQ(Host("render-editor").status, 2);
  EXPECT_EQ(Host("render-editor --out x.png --size 12").status, 2);
  EXPECT_EQ(Host("render-editor --out x.png --frames -1").status, 2);
  EXPECT_EQ(Host("run --out x.png").status, 2);
  EXPECT_EQ(Host("render-editor --out '" + Path("x.png") + "' --state '" + Path("missing.bin") + "'").status, 1);
  EXPECT_EQ(Host("render-editor --out '" + Path("no/such/dir/x.png") + "'").status, 1);
}

}  // namespace
