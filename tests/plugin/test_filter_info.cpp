// The filter info window in a plug-in's editor: what it shows of an own or a received filter, where it opens,
// editing the filter through its fields (and nothing while the filter is locked or no longer where the window
// found it), the note field, deleting, the MIDI bindings it shows and removes, pinning and closing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HoverWindowBench.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphicsWin.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"
#include "gui/KQValueControls.h"
#include "gui/NoteNames.h"
#include "tests/common/PictureChecks.h"
#include "vocab/StateChunk.h"

namespace {

using Field = KQFilterInfo::Field;

// Restores a state holding `filters` and `mappings`, the other parameters as they are, as a host restores one.
void RestoreState(Varomindel& plug, const StateFilterList& filters, const std::vector<StateMidiMapping>& mappings) {
  StateChunk state;
  state.filters = filters;
  for (size_t i = 0; i < mappings.size(); ++i) state.midiMappings[i] = mappings[i];
  std::vector<uint8_t> bytes;
  WriteStateChunk(state, bytes);
  ChunkBuffer chunk(bytes.data(), static_cast<int>(bytes.size()));
  for (int i = 0; i < kNumStoredParams; ++i) chunk.Put(plug.GetParam(i)->Value());
  ASSERT_GT(plug.HostReadState(&chunk, 0), 0);
}

StateFilterRecord InfoBand(double frequency, double gain, double quality, uint8_t idByte) {
  StateFilterRecord f;
  f.type = kBand;
  f.frequency = frequency;
  f.gain = gain;
  f.quality = quality;
  f.id.fill(idByte);
  f.hasId = true;
  return f;
}

StateMidiMapping Binding(uint8_t idByte, int property, int controller) {
  StateMidiMapping m;
  m.inUse = true;
  m.id.fill(idByte);
  m.property = property;
  m.controller = controller;
  return m;
}

class FilterInfoTest : public HoverWindowsTest {
 protected:
  void SetUp() override {
    e = &Make();
    AddFilters();
  }
  // The list afresh: a BAND at 445 Hz, then a HIGH CUT on automation channel 3.
  void AddFilters() {
    {
      IPlugBase::LockGuard lock(e->plug().Mutex());
      while (e->plug().Engine().FilterCount() > 0) e->plug().Engine().RemoveFilter(0);
    }
    e->rig.AddFilter(kBand, 445.0, 6.0, 1.5, 2);
    e->rig.AddFilter(kHighCut, 8000.0, 0.0, 1.0, 4, kChebyshev1, kLeftMid);
    IPlugBase::LockGuard lock(e->plug().Mutex());
    e->FilterAt(1).automationChannel = 3;
  }
  KQFilterInfo& Info() { return e->info(); }
  IControl* Child(Field f) { return Info().FieldControl(f); }
  double Direct(Field f) { return e->Value(Info().FirstParam() + f); }

  EditorRig* e = nullptr;
};

TEST_F(FilterInfoTest, AnOwnFilterFillsEveryFieldAndTheTitle) {
  e->ShowOwn(1, "Mix");
  ASSERT_TRUE(Info().IsShown());
  EXPECT_FALSE(Info().Received());
  EXPECT_EQ(Info().OwnFilterNumber(), 1);
  EXPECT_TRUE(Info().Identifier() == e->FilterAt(0).identifier);
  const struct {
    Field field;
    double value;
  } kBand445[] = {{KQFilterInfo::kEnabled, 1},   {KQFilterInfo::kLocked, 0},  {KQFilterInfo::kType, kBand},
                  {KQFilterInfo::kFrequency, 445}, {KQFilterInfo::kGain, 6},  {KQFilterInfo::kOrder, 2},
                  {KQFilterInfo::kQuality, 1.5}, {KQFilterInfo::kFilterChannel, kBothChannels},
                  {KQFilterInfo::kModel, kButterworth}};
  for (const auto& f : kBand445) {
    EXPECT_DOUBLE_EQ(Direct(f.field), f.value) << f.field;
    EXPECT_DOUBLE_EQ(Child(f.field)->GetValue(), e->plug().GetParam(Info().FirstParam() + f.field)->GetNormalized())
        << f.field;
  }
  EXPECT_STREQ(Info().NoteText(), "A4+20ct");
  EXPECT_EQ(Info().title, "M:Mix");

  // A HIGH CUT has neither gain nor quality: both show their lowest value, not what the filter keeps.
  e->ShowOwn(2, "Mix");
  EXPECT_EQ(Direct(KQFilterInfo::kGain), 0.0);
  EXPECT_EQ(Direct(KQFilterInfo::kQuality), 0.01);
  EXPECT_EQ(Direct(KQFilterInfo::kModel), kChebyshev1);
  EXPECT_EQ(Direct(KQFilterInfo::kFilterChannel), kLeftMid);
}

TEST_F(FilterInfoTest, TheNoteFieldNamesTheFrequency) {
  const struct {
    double hz;
    const char* note;
  } kCases[] = {{445.0, "A4+20ct"}, {440.0, "A4"}, {435.0, "A4-20ct"}, {10.0, ""}, {16.35, "C0"}, {20000.0, ""}};
  e->ShowOwn(1);
  for (const auto& c : kCases) {
    Info().SetFrequencyField(c.hz);
    Info().RefreshNoteText();
    EXPECT_STREQ(Info().NoteText(), c.note) << c.hz;
  }
}

TEST_F(FilterInfoTest, TheTitleNamesTheLane) {
  const struct {
    int lane;
    const char* text;
    const char* title;
  } kCases[] = {{0, "Mix", "M:Mix"}, {-1, "Main", "M:Main"}, {3, "Bass", "R3:Bass"}, {8, "-", "R8:-"},
                {5, nullptr, "R8:-"}};  // no text keeps the title
  e->ShowOwn(1);
  for (const auto& c : kCases) {
    Info().FillFields(e->FilterAt(0).identifier, false, true, kBand, 1000, 0, 1, 2, 0, 2, c.lane, c.text);
    EXPECT_EQ(Info().title, c.title);
    EXPECT_STREQ(Info().TitleLine()->GetText(), c.title);
  }
  // A channel name of 39 characters: the line shows the start of the title that fits the window.
  const std::string name = "\xC3\x89" + std::string(37, 'x');
  Info().FillFields(e->FilterAt(0).identifier, false, true, kBand, 1000, 0, 1, 2, 0, 2, 2, name.c_str());
  EXPECT_EQ(Info().title, "R2:" + name);
  const std::string shown = Info().TitleLine()->GetText();
  EXPECT_GT(shown.size(), 5u);
  EXPECT_LT(shown.size(), 20u);
  EXPECT_EQ(Info().title.compare(0, shown.size(), shown), 0);
}

TEST_F(FilterInfoTest, ItOpensBesideTheHandleWithinTheView) {
  // Right of the handle, vertically centred; where that overlaps the handle, left of it; else below it.
  const struct {
    const char* what;
    Rect handle;
    Rect window;
  } kCases[] = {
      {"right", Rect(200, 100, 230, 130), Rect(230, 44, 315, 185)},
      {"left at the view's right edge", Rect(900, 200, 930, 230), Rect(815, 144, 900, 285)},
      {"top clamped", Rect(200, 20, 230, 50), Rect(230, 28, 315, 169)},
  };
  for (const auto& c : kCases) {
    e->ShowOwn(1, "Mix", c.handle);
    EXPECT_EQ(Info().GetRECT(), c.window) << c.what;
    // The children travel with it.
    EXPECT_EQ(Child(KQFilterInfo::kLocked)->GetRECT(),
              Rect(c.window.left + 3, c.window.top + 3, c.window.left + 23, c.window.top + 17))
        << c.what;
  }
  EXPECT_DOUBLE_EQ(Info().opacity, 0.8);
  // In a view too narrow for either side, it goes below the handle.
  Info().ShowBeside(Rect(40, 100, 70, 130), Rect(0, 0, 100, 400), 0.4);
  EXPECT_EQ(Info().GetRECT(), Rect(12, 130, 97, 271));
}

// Edits made with the mouse in the window: each reaches the filter, marks it for a new design, writes the
// filter's automation parameter and tells the host that something changed.
TEST_F(FilterInfoTest, FieldsEditTheOwnFilter) {
  struct Case {
    const char* what;
    int property;
    std::function<void()> edit;
    std::function<void(const Filter&)> check;
  };
  const std::vector<Case> kCases = {
      {"enabled clicked off", kPropEnabled, [&] { e->Click(Child(KQFilterInfo::kEnabled)); },
       [](const Filter& f) { EXPECT_EQ(f.enabled, 0); }},
      {"frequency one notch up", kPropFrequency, [&] { e->Wheel(Child(KQFilterInfo::kFrequency), 1); },
       [](const Filter& f) { EXPECT_GT(f.frequency, 8000.0); }},
      {"frequency one fine notch: 1 Hz", kPropFrequency,
       [&] { e->Wheel(Child(KQFilterInfo::kFrequency), 1, VMD_MOD_CTRL); },
       [](const Filter& f) { EXPECT_NEAR(f.frequency, 8001.0, 1e-6); }},
      {"order: five notches make one step", kPropOrder, [&] { e->Wheel(Child(KQFilterInfo::kOrder), 5); },
       [](const Filter& f) { EXPECT_EQ(f.order, 5); }},
      {"type chosen from its list", kPropType,
       [&] {
         e->editor.menuAnswers.push_back(kNotch);
         e->Click(Child(KQFilterInfo::kType));
       },
       [](const Filter& f) { EXPECT_EQ(f.type, kNotch); }},
      {"channel: four notches step once, wrapping", kPropChannel,
       [&] { e->Wheel(Child(KQFilterInfo::kFilterChannel), -4); },
       [](const Filter& f) { EXPECT_EQ(f.channel, kBothChannels); }},
      {"model: four notches step once", kPropModel, [&] { e->Wheel(Child(KQFilterInfo::kModel), 4); },
       [](const Filter& f) { EXPECT_EQ(f.model, kChebyshev2); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    AddFilters();
    e->ShowOwn(2);
    Filter& f = e->FilterAt(1);
    f.dirty = 0;
    const int automation = AutomationParamIndex(3, c.property);
    const double automationBefore = e->Value(automation);
    const double modifiedBefore = e->Value(kModifiedParam);
    c.edit();
    c.check(f);
    EXPECT_EQ(f.dirty, 1);
    EXPECT_NE(e->Value(automation), automationBefore);
    EXPECT_NE(e->Value(kModifiedParam), modifiedBefore);
  }
}

TEST_F(FilterInfoTest, GainAndQualityAreTheFiltersOwnAndBecomeTheLearnTarget) {
  e->ShowOwn(1);
  Filter& f = e->FilterAt(0);
  e->Wheel(Child(KQFilterInfo::kGain), 2);
  EXPECT_NEAR(f.gain, 8.0, 1e-9);
  EXPECT_EQ(e->plug().LearnTargetProperty(), kPropGain);
  EXPECT_EQ(0, std::memcmp(e->plug().LearnTargetId().data(), f.identifier.bytes, 16));
  e->Wheel(Child(KQFilterInfo::kQuality), 10);
  EXPECT_GT(f.quality, 1.5);
  EXPECT_EQ(e->plug().LearnTargetProperty(), kPropQuality);
  e->Wheel(Child(KQFilterInfo::kFrequency), 1, VMD_MOD_CTRL);
  EXPECT_NEAR(f.frequency, 446.0, 1e-6);
  EXPECT_EQ(e->plug().LearnTargetProperty(), kPropFrequency);
  EXPECT_STREQ(Info().NoteText(), "A4+23ct");
  // The order is no learn target.
  e->Wheel(Child(KQFilterInfo::kOrder), 5);
  EXPECT_EQ(e->plug().LearnTargetProperty(), kPropFrequency);
}

TEST_F(FilterInfoTest, AGainReachesTheLinkedFiltersOnlyFromAFilterThatHasOne) {
  e->rig.AddFilter(kBand, 2000.0, 2.0, 1.0, 2);
  {
    IPlugBase::LockGuard lock(e->plug().Mutex());
    for (int i = 0; i < 3; ++i) e->plug().Links().groups[0].Append(e->FilterAt(i).identifier);
  }
  const struct {
    int shown;          // the filter whose gain box turns: the HIGH CUT (2) has no gain, the BAND (1) has one
    double otherBand;   // the third filter, a BAND at 2 dB, afterwards
  } cases[] = {{2, 2.0}, {1, 8.0}};
  for (const auto& c : cases) {
    e->ShowOwn(c.shown);
    e->Wheel(Child(KQFilterInfo::kGain), 2);
    EXPECT_NEAR(e->FilterAt(2).gain, c.otherBand, 1e-9) << "filter " << c.shown;
  }
  EXPECT_NEAR(e->FilterAt(0).gain, 8.0, 1e-9);
}

TEST_F(FilterInfoTest, AFrequencyAboveTheFiltersLimitIsHeldThereAndShownSo) {
  e->ShowOwn(1);
  e->plug().SetParamFromEditor(kDirectFrequency, e->plug().GetParam(kDirectFrequency)->ToNormalized(30000.0));
  EXPECT_EQ(e->FilterAt(0).frequency, 22049.0);
  EXPECT_EQ(Direct(KQFilterInfo::kFrequency), 22049.0);
  EXPECT_DOUBLE_EQ(Child(KQFilterInfo::kFrequency)->GetValue(),
                   e->plug().GetParam(kDirectFrequency)->ToNormalized(22049.0));
}

TEST_F(FilterInfoTest, ATypedNoteMovesTheFrequency) {
  const struct {
    const char* typed;
    double hz;  // 0: refused, the filter keeps 445 Hz
    const char* shown;
  } kCases[] = {
      {"a4", 440.0, "A4"},
      {"D#3+12", NoteToFrequency(3, 3, 12), "D#3+12ct"},
      {"B#4", 0, nullptr},
      {"Cb4", 0, nullptr},
      {"A10", 0, nullptr},
      {"x", 0, nullptr},
      {"A4-75", NoteToFrequency(4, 9, -49), "A4-49ct"},
      {"Bb 2", NoteToFrequency(2, 10, 0), "A#2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    AddFilters();
    e->ShowOwn(1);
    static_cast<KQNoteInputControl*>(Child(KQFilterInfo::kNote))->OnTextEntered(c.typed);
    EXPECT_DOUBLE_EQ(e->FilterAt(0).frequency, c.hz ? c.hz : 445.0);
    EXPECT_DOUBLE_EQ(Direct(KQFilterInfo::kFrequency), c.hz ? c.hz : 445.0);
    if (c.shown) {
      EXPECT_STREQ(Info().NoteText(), c.shown);
    }
  }
  // The wheel on the note steps a semitone.
  AddFilters();
  e->ShowOwn(1);
  e->Wheel(Child(KQFilterInfo::kNote), 1);
  EXPECT_STREQ(Info().NoteText(), "A#4");
  EXPECT_DOUBLE_EQ(e->FilterAt(0).frequency, NoteToFrequency(4, 10, 0));
}

TEST_F(FilterInfoTest, ALockedFilterIsGreyedAndOnlyItsLockChanges) {
  {
    IPlugBase::LockGuard lock(e->plug().Mutex());
    e->FilterAt(0).locked = 1;
  }
  e->ShowOwn(1);
  for (int i = 0; i < KQFilterInfo::kNumFields; ++i) {
    const auto field = static_cast<Field>(i);
    const IControl* c = Child(field);
    if (!c) continue;
    const bool usable = field == KQFilterInfo::kLocked || field == KQFilterInfo::kDelete;
    EXPECT_EQ(c->IsGrayed(), !usable) << i;
  }
  // Greyed fields take no mouse; a change that reaches the parameter anyway leaves the filter alone.
  e->Wheel(Child(KQFilterInfo::kGain), 3);
  e->plug().SetParamFromEditor(kDirectGain, e->plug().GetParam(kDirectGain)->ToNormalized(-12.0));
  e->Click(Child(KQFilterInfo::kDelete));
  EXPECT_EQ(e->FilterAt(0).gain, 6.0);
  EXPECT_EQ(e->plug().Engine().FilterCount(), 2);
  EXPECT_TRUE(Info().IsShown());

  // The lock still unlocks, and the fields come back.
  e->Click(Child(KQFilterInfo::kLocked));
  EXPECT_EQ(e->FilterAt(0).locked, 0);
  EXPECT_FALSE(Child(KQFilterInfo::kGain)->IsGrayed());
  e->Wheel(Child(KQFilterInfo::kGain), -1);
  EXPECT_NEAR(e->FilterAt(0).gain, 5.0, 1e-9);
}

TEST_F(FilterInfoTest, TheTrashDeletesTheFilterAndClosesTheWindow) {
  e->ShowOwn(1);
  const FilterId second = e->FilterAt(1).identifier;
  e->Click(Child(KQFilterInfo::kDelete));
  ASSERT_EQ(e->plug().Engine().FilterCount(), 1);
  EXPECT_TRUE(e->FilterAt(0).identifier == second);
  EXPECT_FALSE(Info().IsShown());
}

// The list changed under the open window (a receiving instance deleted a filter): the window's number now names
// another filter, which its fields must not edit.
TEST_F(FilterInfoTest, AFilterThatLeftTheListIsNotEditedThroughItsOldNumber) {
  e->ShowOwn(1);
  {
    IPlugBase::LockGuard lock(e->plug().Mutex());
    e->plug().Engine().RemoveFilter(0);
  }
  const double modified = e->Value(kModifiedParam);
  e->Wheel(Child(KQFilterInfo::kGain), 2);
  e->Click(Child(KQFilterInfo::kDelete));
  EXPECT_EQ(e->plug().Engine().FilterCount(), 1);
  EXPECT_EQ(e->FilterAt(0).type, kHighCut);
  EXPECT_EQ(e->Value(kModifiedParam), modified);
}

// A preset load or a host restore replaces the list under an open (even a pinned) window: the window follows its
// filter to its new place, and closes when the filter is gone, instead of showing a filter that no longer exists.
TEST_F(FilterInfoTest, AWindowFollowsItsFilterThroughARestoreAndClosesWhenItIsGone) {
  const StateFilterList before = {InfoBand(100.0, 3.0, 1.0, 0x11), InfoBand(200.0, -3.0, 1.0, 0x22)};
  const struct {
    const char* what;
    int shown;
    bool pinned;
    StateFilterList after;
    int number;  // where the window shows its filter afterwards; 0: closed
  } kCases[] = {
      {"the same list", 2, true, before, 2},
      {"its filter moved up", 2, true, {InfoBand(200.0, -3.0, 1.0, 0x22)}, 1},
      {"its filter is gone", 1, true, {InfoBand(200.0, -3.0, 1.0, 0x22)}, 0},
      {"its filter is gone, not pinned", 1, false, {InfoBand(200.0, -3.0, 1.0, 0x22)}, 0},
      {"a list of other filters", 1, true, {InfoBand(100.0, 3.0, 1.0, 0x33)}, 0},
      {"no filters", 2, true, {}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    RestoreState(e->plug(), before, {});
    e->editor.Tick();
    e->ShowOwn(c.shown);
    if (c.pinned) Info().TogglePinned();
    const FilterId id = e->FilterAt(c.shown - 1).identifier;
    RestoreState(e->plug(), c.after, {});
    e->editor.Tick();
    EXPECT_EQ(Info().IsShown(), c.number > 0);
    if (c.number > 0) {
      EXPECT_EQ(Info().OwnFilterNumber(), c.number);
      EXPECT_TRUE(Info().Identifier() == id);
      EXPECT_DOUBLE_EQ(Direct(KQFilterInfo::kFrequency), e->FilterAt(c.number - 1).frequency);
    }
    Info().Close();
  }
}

// The note field takes a typed note: a double click opens its entry box, and so does a right click where the
// host's own menu does not take the right button (it does on a bound field in VST3).
TEST_F(FilterInfoTest, ANoteIsTypedIntoTheNoteFieldsEntryBox) {
  const struct {
    const char* how;
    EAPI api;
    bool doubleClick;
    const char* typed;
    double hz;
  } kCases[] = {
      {"right click, AAX", kAPIAAX, false, "A4", 440.0},
      {"double click, VST3", kAPIVST3, true, "c5", NoteToFrequency(5, 0, 0)},
      {"double click, VST2", kAPIVST2, true, "g2", NoteToFrequency(2, 7, 0)},
      {"right click, more than the field keeps", kAPIAAX, false, "D#3+12ct and more", NoteToFrequency(3, 3, 12)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.how);
    EditorRig& r = Make(c.api);
    r.rig.AddFilter(kBand, 445.0, 6.0, 1.5, 2);
    r.ShowOwn(1);
    const IControl* note = r.info().FieldControl(KQFilterInfo::kNote);
    if (c.doubleClick) {
      r.editor.Click(MidX(note), MidY(note));
      r.editor.DoubleClick(MidX(note), MidY(note));
      r.editor.MouseUp(MidX(note), MidY(note));
    } else {
      r.editor.Click(MidX(note), MidY(note), VMD_MOUSE_RIGHT);
    }
    ASSERT_TRUE(r.plug().GetGUI()->GetWindow()->EntryOpen());
    r.editor.Type(c.typed);
    r.editor.Char(13);
    r.editor.Tick();
    EXPECT_DOUBLE_EQ(r.FilterAt(0).frequency, c.hz);
    EXPECT_LE(std::strlen(r.info().NoteText()), 8u);
  }
}

TEST_F(FilterInfoTest, ClosedItEditsNothing) {
  e->ShowOwn(1);
  Info().Close();
  e->plug().SetParamFromEditor(kDirectGain, e->plug().GetParam(kDirectGain)->ToNormalized(-12.0));
  EXPECT_EQ(e->FilterAt(0).gain, 6.0);
}

// The bindings of the shown filter's frequency, gain and quality, as the MIDI learn left them.
class FilterInfoBindingsTest : public FilterInfoTest {
 protected:
  void SetUp() override {
    FilterInfoTest::SetUp();
    RestoreState(e->plug(), {InfoBand(445.0, 6.0, 1.5, 0x11), InfoBand(2000.0, -3.0, 1.0, 0x22)},
                 {Binding(0x22, kPropGain, 9), Binding(0x11, kPropFrequency, 20), Binding(0x11, kPropGain, 7),
                  Binding(0x11, kPropGain, 8)});
    e->ShowOwn(1);
  }
  std::string Alt(Field f) { return static_cast<KQValueControl*>(Child(f))->AltText(); }
  int InUse() {
    int n = 0;
    for (const MidiMapping& m : e->plug().MidiMappings()) n += m.inUse;
    return n;
  }
};

TEST_F(FilterInfoBindingsTest, TheBoxesNameTheFirstControllerOfTheirSetting) {
  EXPECT_EQ(Alt(KQFilterInfo::kFrequency), "CC 20");
  EXPECT_EQ(Alt(KQFilterInfo::kGain), "CC 7");
  EXPECT_EQ(Alt(KQFilterInfo::kQuality), "");
  e->ShowOwn(2);
  EXPECT_EQ(Alt(KQFilterInfo::kFrequency), "");
  EXPECT_EQ(Alt(KQFilterInfo::kGain), "CC 9");
}

TEST_F(FilterInfoBindingsTest, ADoubleClickOnABindingRemovesEveryBindingOfThatSetting) {
  const IControl* gain = Child(KQFilterInfo::kGain);
  e->editor.DoubleClick(gain->GetRECT().right - 5, MidY(gain));
  EXPECT_EQ(InUse(), 2);
  EXPECT_EQ(Alt(KQFilterInfo::kGain), "");
  EXPECT_EQ(Alt(KQFilterInfo::kFrequency), "CC 20");
  // The other filter's gain binding stays; the emptied entries hold nothing.
  EXPECT_EQ(e->plug().MidiMappings()[0].controller, 9);
  EXPECT_EQ(e->plug().MidiMappings()[2].controller, 0);
  EXPECT_EQ(e->plug().MidiMappings()[2].property, 0);
}

TEST_F(FilterInfoBindingsTest, BindingsChangedElsewhereAreShownOnTheEditorsNextFrame) {
  // "Midi clear all" from the editor, and a restore on another thread.
  e->plug().SetParamFromEditor(kMidiClearAll, 1.0);
  EXPECT_EQ(InUse(), 0);
  EXPECT_EQ(Alt(KQFilterInfo::kGain), "CC 7");
  e->editor.Tick();
  EXPECT_EQ(Alt(KQFilterInfo::kGain), "");
  std::thread([this] {
    RestoreState(e->plug(), {InfoBand(445.0, 6.0, 1.5, 0x11)}, {Binding(0x11, kPropQuality, 64)});
  }).join();
  EXPECT_EQ(Alt(KQFilterInfo::kQuality), "");
  e->editor.Tick();
  EXPECT_EQ(Alt(KQFilterInfo::kQuality), "CC 64");
}

TEST_F(FilterInfoBindingsTest, AControllerLearnedThroughTheWindowShowsOnTheEditorsNextFrame) {
  // Editing the quality makes it the learn target; the controller arrives on the audio thread.
  e->plug().SetParamFromEditor(kDirectQuality, e->plug().GetParam(kDirectQuality)->ToNormalized(2.0));
  e->plug().SetParamFromEditor(kMidiLearnOn, 1.0);
  std::thread([this] {
    MidiMessage cc;
    cc.mStatus = 0xB0;
    cc.mData1 = 30;
    cc.mData2 = 64;
    e->plug().HostMidi(cc);
  }).join();
  EXPECT_EQ(Alt(KQFilterInfo::kQuality), "");
  e->editor.Tick();
  EXPECT_EQ(Alt(KQFilterInfo::kQuality), "CC 30");
  EXPECT_EQ(Alt(KQFilterInfo::kGain), "CC 7");
}

// As drawn: the pointer on a bound box's right edge shows the box's controller in place of its value, and a lane
// name far wider than the window is cut inside the title line instead of running over the trash and the analyser.
TEST_F(FilterInfoBindingsTest, TheDrawnWindowShowsABindingUnderThePointerAndCutsALongTitle) {
  e->editor.Tick();
  const LICE_MemBitmap shortTitle = e->editor.Picture();
  e->ShowOwn(1, "A channel name of thirty-nine characters");
  e->editor.Tick();
  const LICE_MemBitmap longTitle = e->editor.Picture();
  const Rect& w = Info().GetRECT();
  const Rect& line = Info().TitleLine()->GetRECT();
  EXPECT_FALSE(SameInside(shortTitle, longTitle, line));
  const struct {
    const char* what;
    Rect beside;
  } kBesideTheLine[] = {{"left of it", Rect(w.left - 40, line.top, line.left, line.bottom)},
                        {"right of it, with the trash", Rect(line.right + 1, line.top, w.right + 40, line.bottom)}};
  for (const auto& b : kBesideTheLine) EXPECT_TRUE(SameInside(shortTitle, longTitle, b.beside)) << b.what;

  const auto* gain = static_cast<const KQValueControl*>(Child(KQFilterInfo::kGain));
  e->editor.MouseMove(MidX(gain), MidY(gain));
  e->editor.Tick();
  const LICE_MemBitmap onTheValue = e->editor.Picture();
  e->editor.MouseMove(gain->GetRECT().right - 5, MidY(gain));
  EXPECT_TRUE(gain->PointerInZone());
  EXPECT_EQ(gain->ShownText(), "CC 7");
  e->editor.Tick();
  EXPECT_FALSE(SameInside(onTheValue, e->editor.Picture(), gain->GetRECT()));
}

TEST_F(FilterInfoTest, PinningShowsTheCloseBoxAndClosingUnpins) {
  Info().TogglePinned();  // closed: nothing to pin
  EXPECT_FALSE(Info().Pinned());
  e->ShowOwn(1);
  Info().TogglePinned();
  EXPECT_TRUE(Info().Pinned());
  EXPECT_FALSE(Info().closeBoxHidden);
  Info().TogglePinned();
  EXPECT_FALSE(Info().Pinned());
  EXPECT_TRUE(Info().closeBoxHidden);
  // Pinned, its close box closes it; unpinned, the same place is the enabled switch's neighbour and does nothing.
  Info().TogglePinned();
  const Rect& r = Info().GetRECT();
  e->editor.Click(r.right - 8, r.top + 6);
  EXPECT_FALSE(Info().IsShown());
  EXPECT_FALSE(Info().Pinned());
  EXPECT_TRUE(Info().closeBoxHidden);
  e->ShowOwn(1);
  e->editor.Click(r.right - 8, r.top + 6);
  EXPECT_TRUE(Info().IsShown());
  // Closed by whoever: unpinned.
  Info().TogglePinned();
  Info().Close();
  EXPECT_FALSE(Info().Pinned());
  EXPECT_TRUE(Info().closeBoxHidden);
}

// As drawn: locking the filter through the window dims every field but the lock, which shows itself closed, and
// the trash; the close box is drawn exactly while the window is pinned.
TEST_F(FilterInfoTest, TheDrawnWindowFollowsTheLockAndThePin) {
  e->ShowOwn(1);
  e->editor.Tick();
  const LICE_MemBitmap open = e->editor.Picture();
  Info().TogglePinned();
  e->editor.Tick();
  const LICE_MemBitmap pinned = e->editor.Picture();
  e->Click(Child(KQFilterInfo::kLocked));
  e->editor.Leave();  // nothing drawn under the pointer
  ASSERT_EQ(e->FilterAt(0).locked, 1);
  ASSERT_TRUE(Info().IsShown());
  e->editor.Tick();
  const LICE_MemBitmap locked = e->editor.Picture();
  Info().TogglePinned();
  e->editor.Tick();
  const LICE_MemBitmap unpinned = e->editor.Picture();

  for (int i = 0; i < KQFilterInfo::kNumFields; ++i) {
    const auto field = static_cast<Field>(i);
    const IControl* c = Child(field);
    if (!c) continue;
    const Rect& r = c->GetRECT();
    if (field == KQFilterInfo::kLocked) {
      EXPECT_FALSE(SameInside(pinned, locked, r)) << "the lock shows itself closed";
    } else if (field == KQFilterInfo::kDelete) {
      EXPECT_TRUE(SameInside(pinned, locked, r)) << "the trash stays as it was";
    } else {
      EXPECT_LT(Ink(locked, r), Ink(pinned, r)) << "field " << i;
    }
  }
  const Rect& w = Info().GetRECT();
  const Rect closeBox(w.right - KQWindow::kCloseBoxWidth + 1, w.top + 1, w.right - 1, w.top + Info().TitleBarHeight());
  EXPECT_TRUE(SameInside(pinned, locked, closeBox));
  // Not pinned, the corner shows only the window's frame.
  for (const LICE_MemBitmap* notPinned : {&open, &unpinned}) {
    EXPECT_LT(Ink(*notPinned, closeBox), Ink(pinned, closeBox) / 10);
  }
}

// A receiving instance's window on the filters that another instance publishes on channel 5, named "Bass", which
// the receiver shows in its receive slot 3.
class ReceivedFilterInfoTest : public HoverWindowsTest {
 protected:
  void SetUp() override {
    owner = &Make();
    receiver = &Make();
    Edit(owner->plug(), kChannelSend, 5);
    ASSERT_TRUE(Channel(5).SetName("Bass"));
    Automate(receiver->plug(), ReceiveSlotParamIndex(3, kReceiveChannelField), 5);
    PublishFilters();
  }
  // The owner's list afresh, published: a LOW CUT, a BAND and a HIGH SHELF.
  void PublishFilters() {
    {
      IPlugBase::LockGuard lock(owner->plug().Mutex());
      while (owner->plug().Engine().FilterCount() > 0) owner->plug().Engine().RemoveFilter(0);
    }
    owner->rig.AddFilter(kLowCut, 40.0);
    owner->rig.AddFilter(kBand, 1000.0, -6.0, 4.0, 2);
    owner->rig.AddFilter(kHighShelf, 8000.0, 2.0);
    owner->rig.Settle();
  }
  // Published filter `index`, shown as the analyser shows it when the mouse rests on its handle.
  void ShowReceived(int index) {
    const ChannelFilter cf = Published(index);
    const Rect handle(300, 200, 330, 230);
    FilterInfoWindow& window = *receiver->plug().HoverInfo();
    window.ShowReceived(cf, 3, 5, index, "Bass");
    window.ShowBeside(handle, kViewRect, 0.8);
  }
  ChannelFilter Published(int index) {
    ChannelFilterList list;
    EXPECT_TRUE(Channel(5).ReadFilters(list));
    return list.filters[static_cast<size_t>(index)];
  }
  KQFilterInfo& Info() { return receiver->info(); }
  IControl* Child(Field f) { return Info().FieldControl(f); }
  // The owner's next block takes the requests.
  void OwnerBlock() { owner->rig.Process(64); }

  EditorRig* owner = nullptr;
  EditorRig* receiver = nullptr;
};

TEST_F(ReceivedFilterInfoTest, ItsFieldsAskTheOwnerToChangeTheFilter) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<void(const Filter&)> check;
    int learnProperty;  // 0: the learn target stays
  };
  const std::vector<Case> kCases = {
      {"gain one notch up", [&] { receiver->Wheel(Child(KQFilterInfo::kGain), 1); },
       [](const Filter& f) { EXPECT_NEAR(f.gain, -5.0, 1e-9); }, kPropGain},
      {"frequency beyond the owner's limit, which the owner applies",
       [&] {
         receiver->plug().SetParamFromEditor(kDirectFrequency,
                                            receiver->plug().GetParam(kDirectFrequency)->ToNormalized(30000.0));
       },
       [](const Filter& f) { EXPECT_EQ(f.frequency, 22049.0); }, kPropFrequency},
      {"a typed note", [&] { static_cast<KQNoteInputControl*>(Child(KQFilterInfo::kNote))->OnTextEntered("a4"); },
       [](const Filter& f) { EXPECT_DOUBLE_EQ(f.frequency, 440.0); }, kPropFrequency},
      {"enabled clicked off", [&] { receiver->Click(Child(KQFilterInfo::kEnabled)); },
       [](const Filter& f) { EXPECT_EQ(f.enabled, 0); }, 0},
      {"type chosen from its list",
       [&] {
         receiver->editor.menuAnswers.push_back(kNotch);
         receiver->Click(Child(KQFilterInfo::kType));
       },
       [](const Filter& f) { EXPECT_EQ(f.type, kNotch); }, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PublishFilters();
    ShowReceived(1);
    EXPECT_TRUE(Info().Received());
    EXPECT_EQ(Info().title, "R3:Bass");
    const double modified = receiver->Value(kModifiedParam);
    const int learnedBefore = receiver->plug().LearnTargetProperty();
    c.edit();
    // A request in the published record; the owner's filter changes only with its next block.
    EXPECT_EQ(Published(1).editRequest, 1);
    EXPECT_NE(receiver->Value(kModifiedParam), modified);
    OwnerBlock();
    c.check(owner->FilterAt(1));
    EXPECT_EQ(Published(1).editRequest, 0);
    // The receiver's own list is not touched.
    EXPECT_EQ(receiver->plug().Engine().FilterCount(), 0);
    // A received filter's frequency and gain become the learn target too.
    EXPECT_EQ(receiver->plug().LearnTargetProperty(), c.learnProperty ? c.learnProperty : learnedBefore);
    if (c.learnProperty) {
      EXPECT_EQ(0, std::memcmp(receiver->plug().LearnTargetId().data(), Published(1).identifier.bytes, 16));
    }
  }
}

TEST_F(ReceivedFilterInfoTest, AGainReachesTheLinkedFiltersOnlyFromAFilterThatHasOne) {
  receiver->rig.AddFilter(kBand, 500.0, 3.0);
  {
    IPlugBase::LockGuard lock(receiver->plug().Mutex());
    FilterLinkGroup& group = receiver->plug().Links().groups[0];
    group.Append(receiver->FilterAt(0).identifier);
    group.Append(Published(0).identifier);
    group.Append(Published(1).identifier);
  }
  const struct {
    int shown;        // the published filter whose gain box turns: the LOW CUT (0) has no gain, the BAND (1) has
    double ownBand;   // the receiver's own linked BAND (3 dB) afterwards
  } cases[] = {{0, 3.0}, {1, -5.0}};
  for (const auto& c : cases) {
    ShowReceived(c.shown);
    receiver->Wheel(Child(KQFilterInfo::kGain), 1);
    EXPECT_NEAR(receiver->FilterAt(0).gain, c.ownBand, 1e-9) << "published filter " << c.shown;
  }
}

TEST_F(ReceivedFilterInfoTest, TheTrashAsksTheOwnerToDeleteTheFilter) {
  ShowReceived(1);
  receiver->Click(Child(KQFilterInfo::kDelete));
  EXPECT_FALSE(Info().IsShown());
  EXPECT_EQ(Published(1).deleteRequest, 1);
  OwnerBlock();
  ASSERT_EQ(owner->plug().Engine().FilterCount(), 2);
  EXPECT_EQ(owner->FilterAt(1).type, kHighShelf);
}

TEST_F(ReceivedFilterInfoTest, ALockedFilterCanOnlyBeUnlocked) {
  ShowReceived(1);
  receiver->Click(Child(KQFilterInfo::kLocked));
  EXPECT_EQ(Published(1).locked, 1);
  EXPECT_TRUE(Child(KQFilterInfo::kGain)->IsGrayed());
  OwnerBlock();
  EXPECT_EQ(owner->FilterAt(1).locked, 1);
  // The trash stays usable but asks for nothing; a value that reaches the parameter asks for nothing either.
  receiver->Click(Child(KQFilterInfo::kDelete));
  receiver->plug().SetParamFromEditor(kDirectGain, receiver->plug().GetParam(kDirectGain)->ToNormalized(3.0));
  EXPECT_EQ(Published(1).deleteRequest, 0);
  EXPECT_EQ(Published(1).editRequest, 0);
  EXPECT_TRUE(Info().IsShown());
  receiver->Click(Child(KQFilterInfo::kLocked));
  OwnerBlock();
  EXPECT_EQ(owner->FilterAt(1).locked, 0);
}

// The owner's list changed since the window opened: the window's position now holds another filter, which must
// not receive the edit meant for the one shown.
TEST_F(ReceivedFilterInfoTest, APositionThatNowHoldsAnotherFilterIsLeftAlone) {
  ShowReceived(1);
  {
    IPlugBase::LockGuard lock(owner->plug().Mutex());
    owner->plug().Engine().RemoveFilter(0);
  }
  owner->rig.Settle();
  ASSERT_EQ(Published(1).type, kHighShelf);
  const double modified = receiver->Value(kModifiedParam);
  receiver->Wheel(Child(KQFilterInfo::kGain), 1);
  receiver->Click(Child(KQFilterInfo::kDelete));
  EXPECT_EQ(Published(1).editRequest, 0);
  EXPECT_EQ(Published(1).deleteRequest, 0);
  EXPECT_EQ(receiver->Value(kModifiedParam), modified);
}

TEST_F(ReceivedFilterInfoTest, ItShowsThePublishedFilterUnderTheSlotsTitle) {
  // The published BAND made to differ from the window's defaults in every field.
  {
    IPlugBase::LockGuard lock(owner->plug().Mutex());
    Filter& band = owner->FilterAt(1);
    band.enabled = 0;
    band.locked = 1;
    band.order = 6;
    band.model = kChebyshev1;
    band.channel = kLeftMid;
    band.dirty = 1;
  }
  owner->rig.Settle();
  const struct {
    Field field;
    double value;
  } kPublishedBand[] = {{KQFilterInfo::kEnabled, 0},         {KQFilterInfo::kLocked, 1},
                        {KQFilterInfo::kType, kBand},         {KQFilterInfo::kFrequency, 1000},
                        {KQFilterInfo::kGain, -6},            {KQFilterInfo::kOrder, 6},
                        {KQFilterInfo::kQuality, 4},          {KQFilterInfo::kFilterChannel, kLeftMid},
                        {KQFilterInfo::kModel, kChebyshev1}};
  ShowReceived(1);
  EXPECT_TRUE(Info().Received());
  EXPECT_EQ(Info().ReceivedFilter().index, 1);
  for (const auto& f : kPublishedBand) {
    const int index = Info().FirstParam() + f.field;
    EXPECT_DOUBLE_EQ(receiver->Value(index), f.value) << f.field;
    EXPECT_DOUBLE_EQ(Child(f.field)->GetValue(), receiver->plug().GetParam(index)->GetNormalized()) << f.field;
  }
  EXPECT_STREQ(Info().NoteText(), "B5+21ct");
  EXPECT_STREQ(Info().TitleLine()->GetText(), "R3:Bass");
  // The LOW CUT has neither gain nor quality.
  ShowReceived(0);
  EXPECT_EQ(receiver->Value(Info().FirstParam() + KQFilterInfo::kGain), 0.0);
  EXPECT_EQ(receiver->Value(Info().FirstParam() + KQFilterInfo::kQuality), 0.01);
}

}  // namespace
