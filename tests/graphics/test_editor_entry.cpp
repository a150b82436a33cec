// The editor as a host reaches it: through the plug-in interface's openEditor and the VmdEditor calls.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "framework/IPlugVST3.h"

namespace {

IPlugBase* MakeTestPlug(const PlugInstanceInfo& info) {
  auto* plug = new FakePlug(info, 400, 300);
  plug->GetGUI()->AttachControl(new ProbeControl(plug, Rect(0, 0, 400, 300), -1, Color(255, 10, 20, 30)));
  plug->GetGUI()->AttachControl(new ProbeControl(plug, Rect(50, 50, 100, 100), kGain));
  return plug;
}

struct HostSide {
  std::vector<std::pair<int, int>> resizes;
  static int32_t Resize(void* ctx, int32_t w, int32_t h) {
    static_cast<HostSide*>(ctx)->resizes.emplace_back(w, h);
    return 1;
  }
};

TEST(EditorEntry, AHostOpensDrivesAndClosesTheEditorThroughThePluginInterface) {
  HostSide side;
  VmdHostCallbacks callbacks{};
  callbacks.structSize = sizeof callbacks;
  callbacks.context = &side;
  callbacks.resizeEditor = HostSide::Resize;
  IPlugWrapper* wrapper = IPlugVST3::Make(&callbacks, MakeTestPlug);
  ASSERT_NE(wrapper, nullptr);
  VmdPlugin* plugin = wrapper->AsPlugin();
  ASSERT_GE(plugin->ops->structSize, offsetof(VmdPluginOps, openEditor) + sizeof(void*));
  {
    HeadlessEditor editor([&](const VmdEditorHost* h) { return plugin->ops->openEditor(plugin, h); });
    ASSERT_TRUE(editor.IsOpen());
    // One editor at a time.
    VmdEditorHost other{};
    other.structSize = sizeof other;
    EXPECT_EQ(plugin->ops->openEditor(plugin, &other), nullptr);

    const VmdEditorInfo info = editor.Info();
    EXPECT_EQ(info.width, 400);
    EXPECT_EQ(info.height, 300);
    EXPECT_EQ(info.timerMs, 40);
    EXPECT_EQ(info.minWidth, 320);
    EXPECT_EQ(info.minHeight, 240);
    EXPECT_EQ(info.maxWidth, 5120);
    EXPECT_EQ(info.maxHeight, 2880);

    editor.Tick();
    EXPECT_EQ(editor.PixelAt(60, 60), LICE_RGBA(200, 100, 50, 255));
    EXPECT_EQ(editor.PixelAt(5, 5), LICE_RGBA(10, 20, 30, 255));
    int32_t w = 0, h = 0, stride = 0;
    const uint8_t* pic = editor.Editor()->ops->getPicture(editor.Editor(), &w, &h, &stride);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(stride, w * 4);
    // Bytes B, G, R, A.
    const uint8_t* px = pic + 60 * stride + 60 * 4;
    EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{50, 100, 200, 255}));

    // The user resizes the window below the minimum: the editor takes the smallest size it allows and the
    // host is asked for that frame.
    EXPECT_TRUE(editor.SetSize(100, 100));
    EXPECT_EQ(editor.Info().width, 320);
    ASSERT_FALSE(side.resizes.empty());
    EXPECT_EQ(side.resizes.back(), std::make_pair(320, 240));
  }
  plugin->ops->destroy(plugin);
}

}  // namespace
