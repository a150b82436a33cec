// The host program's render-editor: the plug-in file's editor opened without a window, written as a PNG.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lice/lice_png.h"

namespace {

namespace fs = std::filesystem;

struct HostRun {
  int status = -1;
  std::string out;
};

class RenderEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("VAROMINDEL_TEST_TMP");
    scratch = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "render_editor";
    fs::create_directories(scratch / "appdata");
    setenv("VAROMINDEL_APPDATA", (scratch / "appdata").c_str(), 1);
  }
  static HostRun Host(const std::string& args) {
    HostRun run;
    FILE* pipe = popen(("'" VAROMINDEL_HOST_BIN "' " + args + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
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
