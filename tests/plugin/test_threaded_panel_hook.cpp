// "Panel" and "All in one" reaching the editor's main tab panel: at once on the editor's thread, on the
// editor's next frame from any other.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ChannelSupport.h"
#include "RedirectAppData.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQPanels.h"
#include "gui/KQTextControls.h"

namespace {

class EditorPanelHook : public ::testing::Test {
 protected:
  // Builds four pages with one control each. Page and control name the same parameter, kTab1 + i,
  // which is how the tests can read a page's visibility from its control.
  void SetUp() override {
    plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, nullptr});
    panel = Attach(new KQMultiPanel(plug.get(), Rect(0, 0, 300, 200), TextStyle(), Color(), Color(), 100, &plug->Look()));
    for (int i = 0; i < 4; ++i) {
      auto page = std::make_unique<TabPage>();
      page->tab = Rect(0, 50 * i, 100, 50 * (i + 1));
      page->params = {kTab1 + i};
      // The page is moved into the panel, so it must be complete by now; `page` is null
      // afterwards.
      panel->AddPage(std::move(page));
      members.push_back(Attach(new KQTextControl(plug.get(), Rect(110, 10 * i, 200, 10 * (i + 1)), &plug->Look(),
                                                 TextStyle(), "x", kTab1 + i)));
    }
    plug->SetMainPanel(panel);
  }
  // Returns the pointer with its own type, so a control can be created, attached and kept in one
  // expression. The fixture never deletes it.
  template <class T>
  T* Attach(T* control) {
    plug->GetGUI()->AttachControl(control);
    return control;
  }
  // One flag for each control in page order: with only page 2 shown, the result is true, true,
  // false, true.
  std::vector<bool> Hidden() const {
    std::vector<bool> hidden;
    for (const IControl* c : members) hidden.push_back(c->IsHidden());
    return hidden;
  }

  std::unique_ptr<Varomindel> plug;
  KQMultiPanel* panel = nullptr;
  std::vector<IControl*> members;
};

TEST_F(EditorPanelHook, PanelAndAllInOneReachTheMainPanel) {
  // "All in one" starts on: every page is shown.
  Edit(*plug, kPanel, 2);
  EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, false, false}));
  Edit(*plug, kAllInOne, 0);
  EXPECT_FALSE(panel->ScrollMode());
  // The page chosen while everything was shown had no visible effect then, but it was remembered
  // and applies now.
  EXPECT_EQ(panel->SelectedPage(), 2);
  EXPECT_EQ(Hidden(), (std::vector<bool>{true, true, false, true}));

  Edit(*plug, kAllInOne, 1);
  EXPECT_TRUE(panel->ScrollMode());
  EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, false, false}));

  // Again chosen while all pages show: once "All in one" is off, page 0 must appear and not the
  // earlier page 2.
  Edit(*plug, kPanel, 0);
  Edit(*plug, kAllInOne, 0);
  EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, true, true}));
}

TEST_F(EditorPanelHook, AChangeFromAnotherThreadWaitsForTheEditorsFrame) {
  Edit(*plug, kAllInOne, 0);
  ASSERT_EQ(Hidden(), (std::vector<bool>{false, true, true, true}));
  std::thread host([this] { Automate(*plug, kPanel, 3); });
  // Joined before the check, so the change has been made in full, and the unchanged pages show
  // that it is waiting rather than late.
  host.join();
  EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, true, true}));
  plug->OnEditorFrame();
  EXPECT_EQ(panel->SelectedPage(), 3);
  EXPECT_EQ(Hidden(), (std::vector<bool>{true, true, true, false}));

  std::thread automation([this] { Automate(*plug, kAllInOne, 1); });
  automation.join();
  // The mode waits for the frame just as the page selection did.
  EXPECT_FALSE(panel->ScrollMode());
  plug->OnEditorFrame();
  EXPECT_TRUE(panel->ScrollMode());
  EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, false, false}));
}

}  // namespace
