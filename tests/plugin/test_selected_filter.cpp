// The selected filter and the editor's filter row: selection clamped to the list, what the row shows and greys, the
// row's edits written back into automation, and the filter buttons.
#include <cmath>
#include <string>
#include <thread>

#include "FilterRowBench.h"

namespace {

// The expected selection follows two clamps. A number above the list falls to its last filter, so
// 7 of 3 gives 3, and 5 of 0 gives 0, which means none. A number below 1 moves nothing, so -4
// after a selection of 2 stays at 2.
TEST_F(FilterRowBench, SelectionIsClampedToTheListAndMarksOneFilter) {
  const struct {
    int filters, asked, selected;
  } cases[] = {{0, 5, 0}, {3, 7, 3}, {3, 2, 2}, {3, -4, 2}};
  for (const auto& c : cases) {
    Restart();
    for (int i = 0; i < c.filters; ++i) AddFilter();
    if (c.asked == -4) plug->SelectFilter(2);  // below 1: "Filter nr." as it stands
    plug->SelectFilter(c.asked);
    // Starts at -1, which no case expects, so a SelectedFilter that left the number unset would
    // fail even the case whose answer is 0.
    int number = -1;
    const Filter* f = plug->SelectedFilter(&number);
    const std::string label = std::to_string(c.filters) + " filters, asked " + std::to_string(c.asked);
    EXPECT_EQ(number, c.selected) << label;
    EXPECT_EQ(f != nullptr, c.selected > 0) << label;
    EXPECT_EQ(SelectedFlagCount(), c.selected > 0 ? 1 : 0) << label;
    if (f) {
      EXPECT_EQ(f->selected, 1) << label;
    }
    // The control's position spreads filter numbers 1 to 100 over 0 to 1, so filter 3 sits at 2 /
    // 99, about 0.0202. With nothing selected the control rests at 0.0, the same place as filter
    // 1.
    EXPECT_DOUBLE_EQ(Row(kFilterNr)->GetValue(), c.selected > 0 ? (c.selected - 1) / 99.0 : 0.0) << label;
  }
}

// The frequency column stands for type and order as well, since the three are greyed together.
// Gain is off for cuts and notches, quality for cuts and shelves, and ripple for Butterworth. A
// lock greys the lot and DELETE too, but leaves the locked switch free.
TEST_F(FilterRowBench, TheRowGreysWhatDoesNotApplyToTheSelectedFilter) {
  const struct {
    const char* label;
    int filters, type, model;
    bool locked;
    // greyed: frequency, gain, quality, ripple, locked switch, DELETE
    bool frequency, gain, quality, ripple, lockedSwitch, deleteButton;
  } cases[] = {
      {"no filter", 0, kBand, kButterworth, false, true, true, true, true, true, true},
      {"BAND BUTTER", 1, kBand, kButterworth, false, false, false, false, true, false, false},
      {"HIGH CUT", 1, kHighCut, kButterworth, false, false, true, true, true, false, false},
      {"LOW SHELF CHEBY I", 1, kLowShelf, kChebyshev1, false, false, false, true, false, false, false},
      {"NOTCH CHEBY II", 1, kNotch, kChebyshev2, false, false, true, false, false, false, false},
      {"locked BAND", 1, kBand, kChebyshev1, true, true, true, true, true, false, true},
  };
  for (const auto& c : cases) {
    Restart();
    if (c.filters) {
      Filter& f = AddFilter(c.type);
      f.model = c.model;
      f.locked = c.locked;
    }
    // Model and lock are plain fields written straight into the filter, which tells the row
    // nothing, so the selection comes after them. In the case without filters the 1 is clamped to
    // 0.
    plug->SelectFilter(1);
    EXPECT_EQ(Row(kCurrentFrequency)->IsGrayed(), c.frequency) << c.label;
    EXPECT_EQ(Row(kCurrentType)->IsGrayed(), c.frequency) << c.label;
    EXPECT_EQ(Row(kCurrentOrder)->IsGrayed(), c.frequency) << c.label;
    EXPECT_EQ(Row(kCurrentGain)->IsGrayed(), c.gain) << c.label;
    EXPECT_EQ(Row(kCurrentQuality)->IsGrayed(), c.quality) << c.label;
    EXPECT_EQ(Row(kCurrentRipple)->IsGrayed(), c.ripple) << c.label;
    EXPECT_EQ(Row(kCurrentLocked)->IsGrayed(), c.lockedSwitch) << c.label;
    EXPECT_EQ(deleteButton->IsGrayed(), c.deleteButton) << c.label;
  }
}

TEST_F(FilterRowBench, TheRowShowsTheSelectedFilterWithoutGainOrQualityWhereTheTypeHasNone) {
  Filter& cut = AddFilter(kHighCut, 5000.0);
  // The cut holds a gain of its own, so the 0 expected below can only come from the type having no
  // gain and not from the filter's value.
  cut.gain = 4.0;
  AddFilter(kBand, 250.0, -6.0).automationChannel = 3;
  plug->SelectFilter(1);
  EXPECT_DOUBLE_EQ(Value(kCurrentFrequency), 5000.0);
  EXPECT_EQ(Value(kCurrentGain), 0.0);
  // 0 held to the parameter's floor.
  EXPECT_EQ(Value(kCurrentQuality), plug->GetParam(kCurrentQuality)->GetMin());
  EXPECT_EQ(Value(kCurrentType), kHighCut);
  plug->SelectFilter(2);
  EXPECT_DOUBLE_EQ(Value(kCurrentFrequency), 250.0);
  EXPECT_DOUBLE_EQ(Value(kCurrentGain), -6.0);
  EXPECT_DOUBLE_EQ(Value(kCurrentQuality), 2.0);
  EXPECT_EQ(Value(kCurrentAutomationChannel), 3);
  // The control works on the normalised scale and the parameter on the plain one; both must stand
  // at the same place after a change of selection.
  EXPECT_DOUBLE_EQ(Row(kCurrentFrequency)->GetValue(), plug->GetParam(kCurrentFrequency)->GetNormalized());
}

// A type without gain or quality shows 0 for them; once the filter is back at a type that has them, one wheel notch
// on the knob steps from what the filter holds, as it does on a filter just selected.
TEST_F(FilterRowBench, AWheelNotchAfterATypeRoundTripStepsFromWhatTheFilterHolds) {
  const struct {
    const char* label;
    int via, knob;
    // A pointer to member lets one table drive both gain and quality: selected.*c.field reads
    // whichever field the case names.
    double Filter::*field;
  } cases[] = {
      {"gain, through LOW CUT", kLowCut, kCurrentGain, &Filter::gain},
      {"quality, through LOW CUT", kLowCut, kCurrentQuality, &Filter::quality},
      {"gain, through NOTCH", kNotch, kCurrentGain, &Filter::gain},
      {"quality, through HIGH SHELF", kHighShelf, kCurrentQuality, &Filter::quality},
  };
  // Looks the control up at every call, because Restart comes between the two notches of a case. A
  // delta of 120 is one wheel notch, and the pointer is at the middle of the control so that the
  // event reaches this knob.
  const auto notch = [this](int knob) {
    const IControl* c = Row(knob);
    editor->Wheel(MidX(c), MidY(c), 120);
  };
  for (const auto& c : cases) {
    // First run, the reference: a filter that was just selected gets one notch, and what it holds
    // afterwards is the value the round trip has to match.
    Restart();
    Filter& selected = AddFilter(kBand, 1000.0, -9.0);
    plug->SelectFilter(1);
    const double held = selected.*c.field;
    notch(c.knob);
    const double expected = selected.*c.field;
    // Without this check a wheel that did nothing would pass, since both runs would then end at
    // the untouched value.
    ASSERT_NE(expected, held) << c.label << ": the notch must change something";

    Restart();
    // The filter under test is now number 2 of 3, with neighbours of other frequencies and another
    // type, so an edit landing on the wrong filter would leave f short of the expected value.
    AddFilter(kBand, 200.0);
    Filter& f = AddFilter(kBand, 1000.0, -9.0);
    AddFilter(kHighCut, 5000.0);
    plug->SelectFilter(2);
    // While the type lacks the field, the row shows 0 for it. Selecting filter 1 and returning
    // makes the row load that 0 afresh before the type goes back to BAND.
    EditRow(kCurrentType, c.via);
    plug->SelectFilter(1);
    plug->SelectFilter(2);
    EditRow(kCurrentType, kBand);
    // The knob must have left the 0 before the wheel turns. In the gain cases a knob still at 0
    // would step from 0 dB, though the filter holds -9.
    EXPECT_DOUBLE_EQ(Row(c.knob)->GetValue(), plug->GetParam(c.knob)->ToNormalized(f.*c.field)) << c.label;
    notch(c.knob);
    EXPECT_DOUBLE_EQ(f.*c.field, expected) << c.label;
  }
}

TEST_F(FilterRowBench, RowEditsChangeTheSelectedFilterWithinItsLimits) {
  const struct {
    const char* label;
    int type, model, param;
    double value;
    double Filter::*field;
    double expected;  // NaN: unchanged
  } cases[] = {
      {"quality of a LOW CUT", kLowCut, kButterworth, kCurrentQuality, 7.0, &Filter::quality, NAN},
      {"quality of a BAND", kBand, kButterworth, kCurrentQuality, 7.0, &Filter::quality, 7.0},
      {"ripple 0.01 of CHEBY I", kBand, kChebyshev1, kCurrentRipple, 0.01, &Filter::ripple, 0.1},
      {"ripple of BUTTER", kBand, kButterworth, kCurrentRipple, 3.0, &Filter::ripple, NAN},
      {"gain of a NOTCH", kNotch, kButterworth, kCurrentGain, 5.0, &Filter::gain, NAN},
      {"frequency past Nyquist", kBand, kButterworth, kCurrentFrequency, 40000.0, &Filter::frequency, 22049.0},
  };
  for (const auto& c : cases) {
    Restart();
    Filter& f = AddFilter(c.type, 1000.0, 0.0);
    f.model = c.model;
    plug->SelectFilter(1);
    const double before = f.*c.field;
    EditRow(c.param, c.value);
    // NaN compares unequal even to itself, so it cannot serve as an expected number; isnan picks
    // the value read before the edit instead.
    EXPECT_NEAR(f.*c.field, std::isnan(c.expected) ? before : c.expected, 1e-9) << c.label;
  }
}

TEST_F(FilterRowBench, AChangedSettingIsWrittenIntoItsAutomationBlockAndTellsTheHostOfAModification) {
  Filter& f = AddFilter();
  f.automationChannel = 3;
  plug->SelectFilter(1);
  const double modified = Value(kModifiedParam);
  EditRow(kCurrentFrequency, 2000.0);
  EXPECT_NEAR(Value(25), 2000.0, 0.01);  // block 3, property 1
  // The test asks just for a different value, because the change itself is the signal and the
  // number carries no meaning here.
  EXPECT_NE(Value(kModifiedParam), modified);
  EditRow(kCurrentOrder, 25);
  EXPECT_EQ(f.order, 20);
  // Block 3 has its property n at index 24 + n, so frequency, property 1, is 25 above and order,
  // property 8, is 32. The block gets the limited 20 and not the 25 that was asked for.
  EXPECT_EQ(Value(24 + 8), 20);
  // Unchanged: nothing written, nothing modified.
  const double after = Value(kModifiedParam);
  EditRow(kCurrentOrder, 20);
  EXPECT_EQ(Value(kModifiedParam), after);
  // No automation channel: the blocks stay as they are.
  f.automationChannel = 0;
  EditRow(kCurrentFrequency, 300.0);
  EXPECT_NEAR(Value(25), 2000.0, 0.01);
}

// The switch has to be exempt from the lock it sets, both in greying and in taking edits;
// otherwise a locked filter could not be released from the row.
TEST_F(FilterRowBench, TheLockedSwitchStaysUsableAndUnlocks) {
  Filter& f = AddFilter();
  plug->SelectFilter(1);
  EditRow(kCurrentLocked, 1);
  EXPECT_EQ(f.locked, 1);
  EXPECT_TRUE(Row(kCurrentFrequency)->IsGrayed());
  EXPECT_FALSE(Row(kCurrentLocked)->IsGrayed());
  EditRow(kCurrentLocked, 0);
  EXPECT_EQ(f.locked, 0);
  EXPECT_FALSE(Row(kCurrentFrequency)->IsGrayed());
}

TEST_F(FilterRowBench, HostAutomationOfTheRowAndTheFilterNumberChangesNoFilter) {
  AddFilter();
  AddFilter(kBand, 3000.0);
  plug->SelectFilter(1);
  // The number names a filter that exists, so a clamp cannot be what keeps the selection at 1.
  Automate(*plug, kFilterNr, 2);
  EXPECT_EQ(plug->Engine().GetFilter(0)->selected, 1);
  Automate(*plug, kCurrentFrequency, 100.0);
  EXPECT_DOUBLE_EQ(plug->Engine().GetFilter(0)->frequency, 1000.0);
}

TEST_F(FilterRowBench, AutomationOnTheAudioThreadLeavesTheRowToTheEditorsNextFrame) {
  Filter& f = AddFilter();
  f.automationChannel = 1;
  plug->SelectFilter(1);
  // From a thread other than the editor's, as the host's audio thread is; joined before anything is read.
  std::thread audio([&] { Automate(*plug, AutomationParamIndex(1, kPropFrequency), 500.0); });
  audio.join();
  // The engine's filter has the new frequency as soon as the automation call is done, while the
  // row still shows the old one until the editor's Tick below.
  EXPECT_DOUBLE_EQ(f.frequency, 500.0);
  EXPECT_DOUBLE_EQ(Value(kCurrentFrequency), 1000.0) << "the row's controls are the editor's to change";
  editor->Tick();
  EXPECT_NEAR(Value(kCurrentFrequency), 500.0, 0.01);
}

// ---- Filter buttons ---------------------------------------------------------------------------------------------

TEST_F(FilterRowBench, ArrowsAddAndDeleteWorkOnTheClampedSelection) {
  for (int i = 0; i < 3; ++i) AddFilter(kBand, 100.0 * (i + 1));
  plug->SelectFilter(3);
  plug->HandleControlEvent(kTagPreviousFilter, IControl::kClicked, 0, 0);
  // ClampFilterNumber(0) serves as a query: a number below 1 yields the selection as it stands.
  EXPECT_EQ(plug->ClampFilterNumber(0), 2);
  plug->HandleControlEvent(kTagNextFilter, IControl::kClicked, 0, 0);
  // The second press goes past the end. From 2 the presses give 3 and then 3 again, so the arrow
  // stops at the last filter and does not wrap round to 1.
  plug->HandleControlEvent(kTagNextFilter, IControl::kClicked, 0, 0);
  EXPECT_EQ(plug->ClampFilterNumber(0), 3);
  // DELETE on the last filter selects the new last one.
  plug->HandleControlEvent(kTagDeleteFilter, IControl::kClicked, 0, 0);
  ASSERT_EQ(plug->Engine().FilterCount(), 2);
  EXPECT_EQ(plug->ClampFilterNumber(0), 2);
  EXPECT_EQ(plug->Engine().GetFilter(1)->selected, 1);
  plug->HandleControlEvent(kTagAddFilter, IControl::kClicked, 0, 0);
  ASSERT_EQ(plug->Engine().FilterCount(), 3);
  EXPECT_EQ(plug->ClampFilterNumber(0), 3);
  EXPECT_DOUBLE_EQ(plug->Engine().GetFilter(2)->frequency, 440.0);
  EXPECT_EQ(plug->Engine().GetFilter(2)->type, kBand);
}

TEST_F(FilterRowBench, DeleteAfterTheListShrankUnderTheNumberDeletesTheFilterTheRowShows) {
  for (int i = 0; i < 3; ++i) AddFilter(kBand, 100.0 * (i + 1));
  plug->SelectFilter(3);
  {
    // A receiver's delete request, taken on the audio thread, leaves "Filter nr." at 3.
    IPlugBase::LockGuard lock(plug->Mutex());
    // Engine positions count from 0, so 2 is the third filter, the one at 300 Hz. The inner scope
    // lets go of the lock before the button is pressed.
    plug->Engine().RemoveFilter(2);
  }
  // The premise of the test: the number is still 3 with two filters left. DELETE must clamp it to
  // 2 and take the 200 Hz filter, which leaves the one at 100 Hz.
  ASSERT_EQ(Value(kFilterNr), 3);
  plug->HandleControlEvent(kTagDeleteFilter, IControl::kClicked, 0, 0);
  ASSERT_EQ(plug->Engine().FilterCount(), 1);
  EXPECT_DOUBLE_EQ(plug->Engine().GetFilter(0)->frequency, 100.0);
}

TEST_F(FilterRowBench, DeleteOfALockedFilterAndAddAtOneHundredDoNothing) {
  AddFilter().locked = 1;
  plug->SelectFilter(1);
  plug->HandleControlEvent(kTagDeleteFilter, IControl::kClicked, 0, 0);
  EXPECT_EQ(plug->Engine().FilterCount(), 1);
  while (plug->Engine().FilterCount() < kMaxFilters) AddFilter();
  // A selection in the middle makes a refused ADD visible: had it gone through the motions of
  // selecting a new last filter, the number would no longer be 50.
  plug->SelectFilter(50);
  plug->HandleControlEvent(kTagAddFilter, IControl::kClicked, 0, 0);
  EXPECT_EQ(plug->Engine().FilterCount(), kMaxFilters);
  EXPECT_EQ(plug->ClampFilterNumber(0), 50);
}

TEST_F(FilterRowBench, TheSoloSwitchSolosTheSelectedFilter) {
  // The event's own values are 0 in both calls, so the handler has to take the state from the
  // switch. Off gives -1; on gives the selected filter's number, counted from 1, or 0 when the
  // list is empty.
  plug->HandleControlEvent(kTagSoloInvertFilter, IControl::kValueChanged, 0, 0);
  EXPECT_EQ(plug->Engine().SoloIndex(), -1);
  solo->SetValue(1.0);
  plug->HandleControlEvent(kTagSoloInvertFilter, IControl::kValueChanged, 0, 0);
  EXPECT_EQ(plug->Engine().SoloIndex(), 0) << "no filters: the engine's none";
  AddFilter();
  AddFilter();
  plug->SelectFilter(2);
  EXPECT_EQ(plug->Engine().SoloIndex(), 2) << "selecting moves the solo along while the switch is on";
}

}  // namespace
