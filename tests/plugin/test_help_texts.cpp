// Help texts: the two tables, the rule that gives each control the text of its parameter or else of its tag,
// and the real editor showing every control's text as a tooltip when the mouse rests on it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ChannelSupport.h"
#include "RedirectAppData.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsWin.h"
#include "plugin/ui/EditorBuild.h"
#include "plugin/ui/HelpTexts.h"
#include "vocab/EditorTags.h"

namespace {

std::string Title(const std::string& text) { return text.substr(0, text.find('\n')); }

struct PlainControl : IControl {
  using IControl::IControl;
  bool Draw(IGraphics*) override { return true; }
};

TEST(HelpTextTables, TextsByParameterAndByTag) {
  struct Case {
    const char* table;
    int32_t key;
    const char* title;  // "" for no text
  };
  const Case cases[] = {
      {"param", 0, "Function"},
      {"param", 3, "Freeze all / Global freeze"},
      {"param", 121, "RMS, peak, peak hold & gain"},
      {"param", 159, "Main RGB"},
      {"param", 170, "Background RGB"},
      {"param", 174, "Solo signal"},        // the send's
      {"param", 177, "Solo signal"},        // the side chain's
      {"param", 181, "Solo signal"},        // the first receive slot's
      {"param", 209, "Solo signal"},        // the last receive slot's
      {"param", 178, "Hide signal"},
      {"param", 210, "Hide signal"},
      {"param", 179, "Receive channel"},
      {"param", 207, "Receive channel"},
      {"param", 208, "Receive color"},
      {"param", 228, "Light 1 position"},
      {"param", 302, "MIDI clear all"},
      {"param", 4, ""},
      {"param", 115, ""},
      {"param", 130, ""},  // "Display Mode"
      {"param", 154, ""},
      {"param", 211, ""},
      {"param", 220, ""},
      {"param", 256, ""},
      {"param", 260, ""},  // "Audio solo on/off"
      {"param", 264, ""},
      {"param", 281, ""},
      {"param", 293, ""},
      {"param", 299, ""},
      {"param", -1, ""},
      {"param", 303, ""},
      {"tag", 0, "Presets"},
      {"tag", 1, "Quickly load/save preset"},
      {"tag", 8, "Quickly load/save preset"},
      {"tag", 9, "A/B comparison"},
      {"tag", 13, "Next slot"},
      {"tag", 15, "Previous filter"},
      {"tag", 19, "Solo and invert filter"},
      {"tag", 14, ""},
      {"tag", 20, ""},
      {"tag", 23, ""},
      {"tag", -1, ""},
      {"tag", 24, ""},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.table) == "param" ? ParamHelpText(c.key) : TagHelpText(c.key);
    EXPECT_EQ(Title(text), c.title) << c.table << " " << c.key;
    if (*c.title) {
      // Title, one line feed, a description.
      ASSERT_NE(text.find('\n'), std::string::npos) << c.table << " " << c.key;
      EXPECT_GT(text.size(), text.find('\n') + 1) << c.table << " " << c.key;
      EXPECT_EQ(text.find('\n', text.find('\n') + 1), std::string::npos) << c.table << " " << c.key;
    } else {
      EXPECT_EQ(text, "") << c.table << " " << c.key;
    }
  }
  // Inner quotation marks are plain quotes in the text.
  EXPECT_STREQ(ParamHelpText(3),
               "Freeze all / Global freeze\nFreezes all instances of Varomindel. The text \"Freeze All\" will be "
               "shown in the analyzation window to remind you that everything has been frozen by the user.");
  EXPECT_NE(std::string(TagHelpText(5)).find("for 2 seconds"), std::string::npos);
}

// One plug-in for the file: the rule runs over controls of its own, and its editor is swept with the mouse.
class HelpTextsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { plug = new Varomindel(PlugInstanceInfo{kAPIVST3, nullptr}); }
  static void TearDownTestSuite() {
    delete plug;
    plug = nullptr;
  }
  static Varomindel* plug;
};
Varomindel* HelpTextsTest::plug = nullptr;

TEST_F(HelpTextsTest, AControlTakesItsParametersTextElseItsTagsElseKeepsItsOwn) {
  struct Case {
    const char* name;
    int32_t param, tag;
    const char* own;    // the text the control has before the assignment
    const char* title;  // what it has afterwards
  };
  const Case cases[] = {
      {"parameter with a text", kOutputGain, -1, "", "RMS, peak, peak hold & gain"},
      {"parameter before tag", kOutputGain, kTagPresetsButton, "", "RMS, peak, peak hold & gain"},
      {"parameter text replaces the own", kSideChainSoloOn, -1, "Old\nText", "Solo signal"},
      {"parameter without a text falls back to the tag", kDisplayMode, kTagPresetsButton, "", "Presets"},
      {"page-bound arrow falls back to its tag", kTab1, kTagNextFilter, "", "Next filter"},
      {"tag alone", -1, kTagSoloInvertFilter, "", "Solo and invert filter"},
      {"neither has a text", kAudioSoloOn, kTagPresetManager, "", ""},
      {"unbound and untagged", -1, -1, "", ""},
      {"own text kept without a table text", -1, -1, "Show help", "Show help"},
      {"channel name kept", kTab2, -1, ChannelNameHelpText(), "Channel name"},
  };
  IGraphics graphics(plug, 200, 100, 25);
  std::vector<IControl*> controls;
  for (const Case& c : cases) {
    auto* control = new PlainControl(plug, Rect(0, 0, 10, 10), c.param);
    control->SetTag(c.tag);
    control->SetHelpText(c.own);
    graphics.AttachControl(control);
    controls.push_back(control);
  }
  AssignHelpTexts(graphics);
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(Title(controls[i]->GetHelpText()), cases[i].title) << cases[i].name;
  }
}

// The editor open at a size where every page shows all its sections, with a filter selected so that the
// filter row is not greyed.
class EditorTooltipsTest : public HelpTextsTest {
 protected:
  static void SetUpTestSuite() {
    HelpTextsTest::SetUpTestSuite();
    VmdFilterSettings filter{};
    filter.type = 5;   // BAND
    filter.model = 1;  // a Chebyshev model, so that the ripple box is not greyed either
    filter.order = 2;
    filter.frequency = 1000.0;
    filter.gain = 3.0;
    filter.quality = 1.0;
    filter.enabled = 1;
    plug->PlaceFilter(&filter);
    editor = new HeadlessEditor([](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
    editor->SetSize(2560, 1440);
    // Tabs, not the one scrolling strip: each page then shows all its open sections.
    Edit(*plug, kAllInOne, 0);
    Edit(*plug, kMenuMask, 0x7FFFFFFF);
    plug->UpdateEditorLayout();
    editor->Tick();
  }
  static void TearDownTestSuite() {
    delete editor;
    editor = nullptr;
    HelpTextsTest::TearDownTestSuite();
  }
  static IGraphics* G() { return plug->GetGUI(); }
  static IGraphicsWin* Win() { return G()->GetWindow(); }

  // Rests the mouse on a visible point of control `index` that no other control covers; false when there is none.
  static bool RestOn(int32_t index) {
    const IControl* c = G()->GetControl(index);
    const Rect& r = c->GetRECT();
    if (c->IsHidden() || r.Empty()) return false;
    const int32_t xs[] = {(r.left + r.right) / 2, r.left + 1, r.right - 2};
    const int32_t ys[] = {(r.top + r.bottom) / 2, r.top + 1, r.bottom - 2};
    for (int32_t y : ys) {
      for (int32_t x : xs) {
        if (x < 0 || y < 0 || x >= G()->Width() || y >= G()->Height()) continue;
        editor->Leave();
        editor->MouseMove(x, y);
        if (G()->HoveredControlIdx() != index) continue;
        editor->Hover();
        return true;
      }
    }
    return false;
  }
  // What a control with a table text has, by the rule; "" for the others.
  static std::string TableText(const IControl* c) {
    const std::string byParam = ParamHelpText(c->ParamIdx());
    return byParam.empty() ? TagHelpText(c->GetTag()) : byParam;
  }

  static HeadlessEditor* editor;
};
HeadlessEditor* EditorTooltipsTest::editor = nullptr;

TEST_F(EditorTooltipsTest, EveryControlWithATextShowsItWhereTheMouseRests) {
  ASSERT_TRUE(editor->IsOpen());
  std::set<int32_t> shown;
  for (int page = 0; page < 4; ++page) {
    Edit(*plug, kPanel, page);
    plug->UpdateEditorLayout();

    for (int32_t i = 0; i < G()->NControls(); ++i) {
      const IControl* c = G()->GetControl(i);
      if (!*c->GetHelpText() || !RestOn(i)) continue;
      ASSERT_TRUE(Win()->TooltipShown()) << "control " << i;
      EXPECT_EQ(Win()->TooltipControlIdx(), i);
      EXPECT_EQ(Win()->TooltipText(), c->GetHelpText()) << "control " << i;
      shown.insert(i);
    }
  }
  // Every control that the tables give a text was reached on some page, and showed that text.
  for (int32_t i = 0; i < G()->NControls(); ++i) {
    const IControl* c = G()->GetControl(i);
    const std::string text = TableText(c);
    if (text.empty()) continue;
    EXPECT_EQ(c->GetHelpText(), text) << "control " << i;
    EXPECT_TRUE(shown.count(i)) << "control " << i << " (param " << c->ParamIdx() << ", tag " << c->GetTag()
                                << ") never showed its tooltip";
  }
  editor->Leave();
}

}  // namespace
