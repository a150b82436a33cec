// The preset row of the editor through the headless window: quick presets (a click loads, a hold saves) and
// the A/B memory, the four navigation arrows (held: to the ends, never wrapping), the preset name after loads
// and host restores, and the logo's about box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PresetBench.h"
#include "analyser/OscControl.h"
#include "tests/common/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class PresetRowTest : public PresetBench {
 protected:
  IControl* Quick(char letter) const { return Tagged(kTagQuickPresetA + (letter - 'A')); }
  // Held past the hold time and released at once, while the confirmation is still open.
  void HoldQuick(char letter) {
    HoldOn(Quick(letter), 1.0);
    ASSERT_EQ(TakeMessage(), "Saved successfully.");
  }
  void ClickQuick(char letter) { ClickOn(Quick(letter)); }
  void ChooseCompare(int entry) {
    auto* ab = static_cast<KQMultiTextControl*>(Tagged(kTagCompareAB));
    const Rect r = ab->SegmentRect(entry);
    editor->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::string Memory() const {
    return std::string(1, plug->CompareOlder() ? plug->CompareOlder() : '-') +
           (plug->CompareNewer() ? plug->CompareNewer() : '-');
  }
  fs::path QuickFile(char letter) const { return Presets() / (std::string("Q") + letter + ".pre"); }
};

TEST_F(PresetRowTest, AHeldButtonSavesTheBareStateAndAClickLoadsIt) {
  SetGain(-9.0);
  const Bytes state = State();
  HoldQuick('D');
  EXPECT_EQ(ReadFileBytes(QuickFile('D')), state);
  EXPECT_EQ(Memory(), "DD") << "the release reached the button under the confirmation and loaded D again";

  SetGain(2.0);
  ClickQuick('D');
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(Gain(), -9.0);
  EXPECT_EQ(Memory(), "DD");
  // Held until the confirmation closed itself: the release loads what was just saved.
  HoldOn(Quick('F'), 1.0 + 1.6);
  EXPECT_TRUE(fs::exists(QuickFile('F')));
  EXPECT_EQ(Memory(), "FF");
}

// Moving off a held button stops its timing: the press dragged away saves nothing and goes to no end of the list;
// its release is still a click.
TEST_F(PresetRowTest, AHoldDraggedOffItsButtonIsOnlyAClick) {
  ASSERT_EQ(pm->CurrentCode(), "FAA");
  const struct {
    const char* what;
    int32_t tag;
    const char* code;  // the current code afterwards: a click steps one preset, a hold goes to the last
    const char* message;
  } kCases[] = {{"quick preset A", kTagQuickPresetA, "FAA", "Preset not found !"},
                {"next preset", kTagNextPreset, "FAB", ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const IControl* button = Tagged(c.tag);
    editor->MouseDown(CentreX(button), CentreY(button));
    editor->MouseMove(CentreX(button) + 40, CentreY(button) + 60);
    const int fps = plug->GetGUI()->FPS();
    for (int i = 0; i < 40 * fps / 25; ++i) {
      editor->AdvanceMs(1000.0 / fps);
      editor->Tick();
    }
    editor->MouseUp(CentreX(button) + 40, CentreY(button) + 60);
    EXPECT_FALSE(fs::exists(QuickFile('A')));
    EXPECT_EQ(pm->CurrentCode(), c.code);
    EXPECT_EQ(TakeMessage(), c.message) << "the click on A loads, and finds nothing";
  }
}

TEST_F(PresetRowTest, AMiddleClickNeverSavesOrLoads) {
  HoldOn(Quick('B'), 1.5, VMD_MOUSE_MIDDLE);
  EXPECT_FALSE(fs::exists(QuickFile('B')));
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(Memory(), "--");
}

TEST_F(PresetRowTest, CompareLoadsTheOlderOrNewerOfTheLastTwoAndKeepsTheMemory) {
  // Before two quick presets, A/B does nothing.
  SetGain(-1.0);
  ChooseCompare(1);
  ChooseCompare(0);
  EXPECT_EQ(Gain(), -1.0);
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(Memory(), "--");

  // A hold saves and its release loads the letter again: holding C, then E, leaves E twice.
  HoldQuick('C');
  EXPECT_EQ(Memory(), "CC");
  SetGain(-5.0);
  HoldQuick('E');
  EXPECT_EQ(Memory(), "EE");
  SetGain(0.0);
  ClickQuick('C');
  ClickQuick('E');
  EXPECT_EQ(Memory(), "CE");
  const struct {
    int entry;
    double gain;
  } steps[] = {{0, -1.0}, {1, -5.0}, {0, -1.0}, {0, -1.0}};
  for (const auto& step : steps) {
    SetGain(0.0);
    ChooseCompare(step.entry);
    EXPECT_EQ(Gain(), step.gain) << step.entry;
    EXPECT_EQ(Memory(), "CE");
  }
}

TEST_F(PresetRowTest, QuickPresetFailuresKeepTheMemoryAndTheState) {
  HoldQuick('A');
  ClickQuick('A');
  ASSERT_EQ(Memory(), "AA");
  WriteFile(QuickFile('B'), {'Z', 'M', 'S', 'R'});
  WriteFile(QuickFile('D'), {'Z', 'M', 'S', 'R', 1});  // the magic, then a cut version
  WriteFile(QuickFile('E'), Bytes(64, 'x'));
  const struct {
    char letter;
    const char* message;
  } cases[] = {
      {'C', "Preset not found !"},
      {'B', "Error reading preset (file too small) !"},
      {'D', "Error reading preset !"},
      {'E', "Error reading preset !"},
  };
  SetGain(-30.0);
  const Bytes before = State();
  for (const auto& c : cases) {
    ClickQuick(c.letter);
    ASSERT_TRUE(popup->IsShown()) << c.letter;
    // Centred in the editor, waiting for OK.
    EXPECT_EQ(CentreX(popup), plug->GetGUI()->Width() / 2) << c.letter;
    EXPECT_FALSE(popup->AutoClosePending()) << c.letter;
    EXPECT_EQ(TakeMessage(), c.message) << c.letter;
    EXPECT_EQ(State(), before) << c.letter;
    EXPECT_EQ(Memory(), "AA") << c.letter;
  }
  EXPECT_EQ(pm->CurrentCode(), "FAA");
}

TEST_F(PresetRowTest, AQuickPresetLeavesTheCurrentCodeWhateverItsChunkSays) {
  ClickOn(Tagged(kTagNextSlot));
  ASSERT_EQ(pm->CurrentCode(), "FBA");
  HoldQuick('G');
  ClickOn(Tagged(kTagPreviousSlot));
  ASSERT_EQ(pm->CurrentCode(), "FAA");
  ClickQuick('G');
  editor->Tick();
  EXPECT_EQ(pm->CurrentCode(), "FAA");
  EXPECT_EQ(StateCode(), "FAA");
  EXPECT_EQ(PresetName(), "FAA Default settings");
}

TEST_F(PresetRowTest, ArrowsStepThroughCodesAndHeldArrowsGoToTheEndsWithoutWrapping) {
  const double fftDefault = plug->GetParam(kFftSize)->Value();
  const struct {
    int32_t tag;
    bool held;
    const char* code;
    const char* name;
  } steps[] = {
      {kTagNextSlot, false, "FBA", "Bass 10-250Hz"},
      {kTagNextPreset, false, "FBB", "Lower Bass 10-60Hz"},
      {kTagPreviousPreset, false, "FBA", "Bass 10-250Hz"},
      {kTagPreviousPreset, false, "FBA", "Bass 10-250Hz"},  // before 'A': nothing
      {kTagNextPreset, true, "FBZ", "(empty)"},             // held: the last preset, which has no file
      {kTagNextPreset, false, "FBZ", "(empty)"},            // no wrap
      {kTagPreviousSlot, true, "FAZ", "(empty)"},           // the slot moves, the preset letter stays
      {kTagPreviousPreset, true, "FAA", "Default settings"},
      {kTagNextSlot, true, "FZA", "(empty)"},
      {kTagNextSlot, false, "FZA", "(empty)"},
  };
  for (const auto& s : steps) {
    const std::string label = std::string(s.code) + (s.held ? " held" : "");
    if (s.held) {
      HoldOn(Tagged(s.tag), 1.0);
    } else {
      ClickOn(Tagged(s.tag));
    }
    EXPECT_FALSE(popup->IsShown()) << label;
    EXPECT_EQ(pm->CurrentCode(), s.code) << label;
    EXPECT_EQ(StateCode(), s.code) << label;
    EXPECT_EQ(PresetName(), std::string(s.code) + " " + s.name) << label;
  }
  // FBA changed the FFT size; the empty positions since left it; "Default settings" brought it back.
  EXPECT_EQ(plug->GetParam(kFftSize)->Value(), fftDefault);
}

TEST_F(PresetRowTest, AnArrowOntoAnEmptyPositionChangesOnlyTheCodeAndName) {
  // UAC holds a preset, UAD none: the step shows "(empty)" and leaves every setting.
  OpenManager();
  ClickOn(pm->PresetRow(2));
  ClickOn(pm->SaveButton());
  ASSERT_EQ(TakeMessage(), "Saved successfully.");
  SetGain(-40.0);
  const Bytes before = State();
  ClickOn(Tagged(kTagNextPreset));
  EXPECT_EQ(PresetName(), "UAD (empty)");
  Bytes after = State();
  // Only the code in the chunk's header differs.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::string(after.begin() + 8, after.begin() + 11), "UAD");
  std::copy(before.begin() + 8, before.begin() + 12, after.begin() + 8);
  EXPECT_EQ(after, before);
  // A code whose file does not read stays where it is.
  WriteFile(Presets() / "UAE.pre", Bytes(300, 'x'));
  ClickOn(Tagged(kTagNextPreset));
  EXPECT_EQ(TakeMessage(), "Error reading preset !");
  EXPECT_EQ(pm->CurrentCode(), "UAD");
}

TEST_F(PresetRowTest, AHostRestoreShowsItsPresetOnTheEditorsNextFrame) {
  std::vector<uint8_t> chunk;
  ASSERT_EQ(ReadPresetChunk(PresetFilePathFromCode("FBC"), chunk), PresetFileStatus::kOk);
  const ChunkBuffer buffer(chunk.data(), static_cast<int>(chunk.size()));
  ASSERT_EQ(plug->HostReadState(&buffer, 0), buffer.Size());
  // The state carries the code at once; the window and the name wait for the frame.
  EXPECT_EQ(StateCode(), "FBC");
  EXPECT_TRUE(plug->PresetHeaderPending());
  EXPECT_EQ(pm->CurrentCode(), "FAA");
  EXPECT_EQ(PresetName(), "---");
  editor->Tick();
  EXPECT_EQ(pm->CurrentCode(), "FBC");
  EXPECT_EQ(PresetName(), "FBC Mid Bass 60-120Hz");
  ClickOn(Tagged(kTagNextPreset));
  EXPECT_EQ(PresetName(), "FBD Upper Bass 120-250Hz");

  // A chunk with a code that names no preset keeps the current one.
  ChunkBuffer foreign(chunk.data(), static_cast<int>(chunk.size()));
  std::memcpy(foreign.Data() + 8, "XYZ", 3);
  ASSERT_EQ(plug->HostReadState(&foreign, 0), foreign.Size());
  editor->Tick();
  EXPECT_EQ(StateCode(), "FBD");
  EXPECT_EQ(PresetName(), "FBD Upper Bass 120-250Hz");
}

TEST_F(PresetRowTest, TheLogoShowsTheAboutBoxAndOtherPairsDoNothing) {
  plug->HandleControlEvent(kTagLogo, IControl::kClicked, 0, 0);
  plug->HandleControlEvent(kTagAnalyser, IControl::kClicked, 0, 0);
  plug->HandleControlEvent(kTagQuickPresetA, IControl::kPressed, 0, 0);
  EXPECT_FALSE(plug->AboutBox()->IsShown());
  EXPECT_FALSE(popup->IsShown());
  plug->HandleControlEvent(kTagLogo, IControl::kPressed, 0, 0);
  EXPECT_TRUE(plug->AboutBox()->IsShown());
}

}  // namespace
