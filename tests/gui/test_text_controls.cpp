// Labels, captions and segmented texts driven through the headless editor: the caption's wheel with its
// hysteresis and wrap, its value list and channel list, and the multi-text control's segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorParamsFixture.h"
#include "gui/KQTextControls.h"

namespace {

class TextControls : public EditorParamsFixture {
 protected:
  void SetUp() override { OpenEditor(); }
  template <class T>
  T* Tagged(T* control, int tag = 7) {
    // Sets a tag other than the default -1, so that recorded events can be traced to this control.
    control->SetTag(tag);
    return Record(control);
  }
  TextStyle style{"Tahoma", 12, Color(255, 0, 0, 0), kStyleBold};
};

TEST_F(TextControls, ALabelReportsEveryPressWithItsPosition) {
  auto* label = Tagged(new KQTextControl(plug.get(), Rect(10, 10, 110, 30), Look(), style, "VERT", kTab1));
  editor->Click(20, 15);
  editor->Click(30, 25, VMD_MOUSE_RIGHT);
  EXPECT_EQ(events, (std::vector<ControlEvent>{{7, IControl::kPressed, 20, 15}, {7, IControl::kPressed, 30, 25}}));
  // The parameter only gives page membership: no value, no default to reset to.
  EXPECT_EQ(label->ParamIdx(), kTab1);
  EXPECT_LT(label->GetDefaultValue(), 0.0);
}

TEST_F(TextControls, CaptionWheelNeedsFourNotchesThenThreePerStep) {
  // The cases follow one rule: notches add up, and while the sum is beyond 3 either way, the value
  // steps once and the sum moves 3 towards zero. 4 steps once and leaves 1; a further -4 makes -3,
  // not enough, while -5 makes -4 and steps back. 31 gives 10 steps with 1 left, and 10 modulo 4
  // entries is 2.
  const struct {
    const char* name;
    double start;
    std::vector<int> notches;
    double expected;
  } cases[] = {
      {"three notches change nothing", 0, {3}, 0},
      {"four notches step once", 0, {4}, 1},
      {"single notches add up", 0, {1, 1, 1, 1}, 1},
      {"every three more step again", 0, {4, 3}, 2},
      {"the remainder holds back a turn back", 1, {4, -4}, 2},
      {"one more turns it back", 1, {4, -5}, 1},
      {"past the last entry wraps to the first", 3, {4}, 0},
      {"below the first wraps to the last", 0, {-4}, 3},
      {"a long turn wraps all the way round", 0, {31}, 2},
  };
  for (const auto& c : cases) {
    plug->GetParam(kGuiType)->Set(c.start);
    // A new caption per case starts without a remainder from the last one. It is hidden at the
    // end, as the next case puts its own in the same place.
    auto* caption = Add(new KQCaptionControl(plug.get(), Rect(10, 10, 110, 30), kGuiType, style, Look()));
    caption->EnableWheel();
    for (int n : c.notches) editor->Wheel(20, 20, 120 * n);
    EXPECT_EQ(Value(kGuiType), c.expected) << c.name;
    caption->Hide(true);
  }
}

TEST_F(TextControls, CaptionWheelIsOffUnlessEnabledAndSendsNoEvent) {
  auto* caption = Tagged(new KQCaptionControl(plug.get(), Rect(10, 10, 110, 30), kGuiType, style, Look()));
  editor->Wheel(20, 20, 120 * 8);
  EXPECT_EQ(Value(kGuiType), 0.0);
  caption->EnableWheel();
  // The eight notches sent while the wheel was off were not kept: added to these four they would
  // make 12, and three steps instead of one.
  editor->Wheel(20, 20, 120 * 4);
  EXPECT_EQ(Value(kGuiType), 1.0);
  EXPECT_EQ(plug->changes.back(), kGuiType);
  EXPECT_TRUE(events.empty());
}

TEST_F(TextControls, CaptionClickOpensTheValueListOnlyWhenEntryIsEnabled) {
  auto* caption = Add(new KQCaptionControl(plug.get(), Rect(10, 10, 110, 30), kGuiType, style, Look(), "TYPE"));
  // The caption sits above the box, which grows by the text size + 4.
  EXPECT_EQ(caption->GetRECT(), Rect(10, 10, 110, 46));
  EXPECT_EQ(caption->GetTargetRECT(), caption->GetRECT());
  editor->Click(20, 40);
  EXPECT_TRUE(editor->menus.empty());

  caption->SetEntryDisabled(false);
  // The answer is queued before the click, because the menu is answered while the click is
  // handled. Entry 2 counts from 0 and is BAND.
  editor->menuAnswers.push_back(2);
  editor->Click(20, 40);
  ASSERT_EQ(editor->menus.size(), 1u);
  EXPECT_EQ(editor->menus[0].items, (std::vector<std::string>{"LOW CUT", "HIGH CUT", "BAND", "NOTCH"}));
  EXPECT_EQ(Value(kGuiType), 2.0);
}

TEST_F(TextControls, ChannelListNamesTheChannelsInUseAsTheyAreAtEachClick) {
  auto* caption = Add(new KQCaptionControl(plug.get(), Rect(10, 10, 60, 30), kChannelSend, style, Look(), "", true));
  channels.inUse[3] = {"Bass", 0};
  SetParam(kChannelSend, 3);
  editor->menuAnswers.push_back(7);
  editor->Click(20, 20);
  ASSERT_EQ(editor->menus.size(), 1u);
  const auto& menu = editor->menus[0];
  // NONE and the channels 1 to 255, so an entry's index is its channel number. The test stops here
  // on another size, as the lines below index into the list.
  ASSERT_EQ(menu.items.size(), 256u);
  EXPECT_EQ(menu.items[0], "NONE");
  EXPECT_EQ(menu.items[1], "1");
  EXPECT_EQ(menu.items[3], "3 * Bass");
  EXPECT_EQ(menu.items[4], "4");
  EXPECT_EQ(menu.items[255], "255");
  EXPECT_EQ(menu.checked, 3);
  EXPECT_EQ(Value(kChannelSend), 7.0);
  EXPECT_EQ(plug->changes.back(), kChannelSend);
  // Opened without value entry: the channel list does not depend on it.
  EXPECT_TRUE(caption->EntryDisabled());

  channels.inUse.erase(3);
  // The list is built anew: channel 3 has lost its name, and the check mark has moved to 7, the
  // value chosen before. No answer is queued, so the value stays.
  editor->Click(20, 20);  // nothing chosen
  ASSERT_EQ(editor->menus.size(), 2u);
  EXPECT_EQ(editor->menus[1].items[3], "3");
  EXPECT_EQ(editor->menus[1].checked, 7);
  EXPECT_EQ(Value(kChannelSend), 7.0);
}

TEST_F(TextControls, SegmentsSplitTheWidthAndSelectTheOneClicked) {
  auto* unbound = Tagged(new KQMultiTextControl(plug.get(), Rect(10, 10, 110, 30), -1, style, Look()), 9);
  for (const char* t : {"A", "B", "C"}) unbound->SetDisplayText(static_cast<int>(t[0] - 'A'), t);
  // 100 / 3 gives 33 whole pixels, so the segments start at 10, 43 and 76. The pixel left over,
  // 109, belongs to the last one.
  EXPECT_EQ(unbound->SegmentRect(1), Rect(43, 10, 76, 30));
  const struct {
    int x;
    double value;
  } clicks[] = {{10, 0}, {42, 0}, {43, 1}, {75, 1}, {76, 2}, {109, 2}};
  for (const auto& c : clicks) {
    editor->Click(c.x, 20);
    EXPECT_EQ(unbound->GetValue(), c.value) << c.x;
    EXPECT_EQ(events.back(), (ControlEvent{9, IControl::kValueChanged, c.x, 20}));
  }
  EXPECT_EQ(events.size(), std::size(clicks));

  // Bound: the parameter's display texts are the entries and its value is set.
  Add(new KQMultiTextControl(plug.get(), Rect(10, 50, 110, 70), kGuiType, style, Look()));
  // Four entries of 25 pixels each: x = 100 lies in the last, 85 to 110, which is value 3.
  editor->Click(100, 60);
  EXPECT_EQ(Value(kGuiType), 3.0);
  EXPECT_EQ(plug->changes.back(), kGuiType);
}

}  // namespace
