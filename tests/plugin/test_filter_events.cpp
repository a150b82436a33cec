// The selected filter's buttons: previous, next, ADD, DELETE and the solo switch, clicked in the headless editor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RedirectAppData.h"
#include "dsp/Filter.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQButtonControls.h"
#include "gui/KQSwitchControls.h"
#include "plugin/Varomindel.h"
#include "vocab/EditorTags.h"

namespace {

// Remembers the host's last word on "Filter nr.".
class FilterNumberHost : public IPlugHostLink {
 public:
  int reports = 0;
  double last = -1.0;
  void InformHostOfParamChange(int index, double normalized) override {
    if (index != kFilterNr) return;
    ++reports;
    last = normalized;
  }
};

class FilterEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    editor.reset();
    plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, &host});
    editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
    ASSERT_TRUE(editor->IsOpen());
  }
  void TearDown() override {
    editor.reset();
    plug.reset();
  }

  // Filters at 100, 200, 300 .. Hz, so each is known by its frequency.
  void MakeFilters(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_GE(Engine().AddFilter(true, 2, kButterworth, kLowCut, kBothChannels, 100.0 * (i + 1), 1.0, 0.0, 1.0,
                                   false, 0),
                0);
    }
    // As after a restore or a receiver's add: the row and its greying follow on the next frame.
    plug->ShowSelectedFilter();
    editor->Tick();
  }
  AudioProcessor& Engine() { return plug->Engine(); }
  // "Filter nr." set as a host's change, which the dispatch ignores: it may stand beyond the list.
  void SetRawNumber(int n) { plug->GetParam(kFilterNr)->Set(n); }
  int Number() const { return static_cast<int>(plug->GetParam(kFilterNr)->Value()); }
  std::vector<double> Frequencies() {
    std::vector<double> out;
    for (const auto& f : Engine().Filters()) out.push_back(f->frequency);
    return out;
  }
  // The 1-based positions whose selected flag is set.
  std::vector<int> Flagged() {
    std::vector<int> out;
    for (int i = 0; i < Engine().FilterCount(); ++i) {
      if (Engine().GetFilter(i)->selected) out.push_back(i + 1);
    }
    return out;
  }
  IControl* Button(int32_t tag) const {
    const EditorControls& e = plug->Editor();
    switch (tag) {
      case kTagPreviousFilter: return e.previousFilter;
      case kTagNextFilter: return e.nextFilter;
      case kTagAddFilter: return e.addButton;
      case kTagDeleteFilter: return e.deleteButton;
      default: return e.soloInvert;
    }
  }
  // A press and release at the button's centre, then a frame.
  void Click(int32_t tag) {
    const Rect& r = Button(tag)->GetRECT();
    editor->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    editor->Tick();
  }
  void PressSolo() { Click(kTagSoloInvertFilter); }
  double SoloValue() const { return plug->Editor().soloInvert->GetValue(); }

  FilterNumberHost host;
  std::unique_ptr<Varomindel> plug;
  std::unique_ptr<HeadlessEditor> editor;
};

struct EventCase {
  const char* name;
  int filters;
  int rawNumber;  // "Filter nr." before the click
  int32_t tag;
  std::vector<double> frequencies;  // the list afterwards
  int number;                       // "Filter nr." afterwards
  std::vector<int> flagged;         // selected positions afterwards
};

TEST_F(FilterEvents, ButtonsStepAddAndDeleteFromTheNumberTheRowShows) {
  const std::vector<EventCase> cases = {
      {"previous at the first stays", 3, 1, kTagPreviousFilter, {100, 200, 300}, 1, {1}},
      {"previous", 3, 3, kTagPreviousFilter, {100, 200, 300}, 2, {2}},
      {"next", 3, 1, kTagNextFilter, {100, 200, 300}, 2, {2}},
      {"next at the last stays", 3, 3, kTagNextFilter, {100, 200, 300}, 3, {3}},
      {"previous from a number beyond the list", 3, 7, kTagPreviousFilter, {100, 200, 300}, 2, {2}},
      {"next from a number beyond the list", 3, 7, kTagNextFilter, {100, 200, 300}, 3, {3}},
      {"arrows on an empty list", 0, 4, kTagNextFilter, {}, 1, {}},
      {"ADD selects the new last filter", 3, 1, kTagAddFilter, {100, 200, 300, 440}, 4, {4}},
      {"ADD on an empty list", 0, 1, kTagAddFilter, {440}, 1, {1}},
      {"DELETE: the next filter takes the number", 3, 2, kTagDeleteFilter, {100, 300}, 2, {2}},
      {"DELETE of the last selects the new last", 3, 3, kTagDeleteFilter, {100, 200}, 2, {2}},
      {"DELETE of the shown filter when the number is beyond the list", 3, 7, kTagDeleteFilter, {100, 200}, 2, {2}},
      {"DELETE of the only filter", 1, 1, kTagDeleteFilter, {}, 1, {}},
      {"DELETE on an empty list", 0, 1, kTagDeleteFilter, {}, 1, {}},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MakeFilters(c.filters);
    SetRawNumber(c.rawNumber);
    Click(c.tag);
    EXPECT_EQ(Frequencies(), c.frequencies);
    EXPECT_EQ(Number(), c.number);
    EXPECT_EQ(Flagged(), c.flagged);
  }
}

TEST_F(FilterEvents, AddedFilterIsTheDefaultBandWithAFreshIdentifier) {
  MakeFilters(1);
  Click(kTagAddFilter);
  ASSERT_EQ(Engine().FilterCount(), 2);
  const Filter& f = *Engine().GetFilter(1);
  EXPECT_TRUE(f.enabled);
  EXPECT_FALSE(f.locked);
  EXPECT_EQ(f.order, 1);
  EXPECT_EQ(f.model, kButterworth);
  EXPECT_EQ(f.type, kBand);
  EXPECT_EQ(f.channel, kBothChannels);
  EXPECT_EQ(f.frequency, 440.0);
  EXPECT_EQ(f.quality, 2.0);
  EXPECT_EQ(f.gain, 0.0);
  EXPECT_EQ(f.automationChannel, 0);
  EXPECT_NE(f.identifier, FilterId{});
  EXPECT_NE(f.identifier, Engine().GetFilter(0)->identifier);
  // The host hears of the new number.
  EXPECT_EQ(host.last, 1.0 / (kMaxFilters - 1));
}

TEST_F(FilterEvents, RefusalsChangeNothing) {
  // A full list refuses ADD; a locked filter refuses DELETE. Neither moves the selection or tells the host.
  MakeFilters(kMaxFilters);
  SetRawNumber(50);
  Click(kTagAddFilter);
  EXPECT_EQ(Engine().FilterCount(), kMaxFilters);
  EXPECT_EQ(Number(), 50);

  Engine().GetFilter(49)->locked = 1;
  Click(kTagDeleteFilter);
  EXPECT_EQ(Engine().FilterCount(), kMaxFilters);
  EXPECT_EQ(Engine().GetFilter(49)->frequency, 5000.0);
  EXPECT_EQ(host.reports, 0);
}

TEST_F(FilterEvents, OnlyTheirOwnEventsMoveTheFilters) {
  // A press, a hold or a value change of the filter buttons, and the identifying tags (20 the analyser), do
  // nothing.
  MakeFilters(2);
  const struct {
    int32_t tag;
    IControl::ECallbackEvent event;
  } others[] = {{kTagAddFilter, IControl::kPressed},        {kTagAddFilter, IControl::kHeld},
                {kTagDeleteFilter, IControl::kValueChanged}, {kTagNextFilter, IControl::kHeld},
                {20, IControl::kClicked},                    {kTagFilterInfo, IControl::kClicked}};
  for (const auto& o : others) plug->HandleControlEvent(o.tag, o.event, 0, 0);
  EXPECT_EQ(Frequencies(), (std::vector<double>{100, 200}));
  EXPECT_EQ(Number(), 1);
}

TEST_F(FilterEvents, SoloFollowsTheSwitchAndTheSelection) {
  // The engine's solo index is 1-based; -1 and 0 are none.
  MakeFilters(3);
  SetRawNumber(7);  // beyond the list: the shown filter, 3, is the one soloed
  PressSolo();
  EXPECT_EQ(SoloValue(), 1.0);
  EXPECT_EQ(Engine().SoloIndex(), 3);
  const struct {
    const char* name;
    int32_t tag;
    int solo;
  } steps[] = {
      {"previous moves the solo along", kTagPreviousFilter, 2},
      {"ADD solos the new filter", kTagAddFilter, 4},
      {"DELETE of the last solos the new last", kTagDeleteFilter, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    Click(step.tag);
    EXPECT_EQ(Engine().SoloIndex(), step.solo);
  }
  PressSolo();
  EXPECT_EQ(Engine().SoloIndex(), -1);
  Click(kTagNextFilter);
  EXPECT_EQ(Engine().SoloIndex(), -1) << "a switched-off solo stays off while the selection moves";
}

TEST_F(FilterEvents, SoloWithNoFiltersIsNone) {
  PressSolo();
  EXPECT_EQ(Engine().SoloIndex(), 0);
  // The first filter added is soloed at once.
  Click(kTagAddFilter);
  EXPECT_EQ(Engine().SoloIndex(), 1);
}

}  // namespace
