// The preset manager window driven through the plug-in's headless editor with a fresh preset folder: saving,
// loading, naming, describing and deleting presets and slots, the read-only factory bank, the messages of every
// failure (which leave the plug-in's state as it was), UI LOCK, the lists and their scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PresetBench.h"
#include "gui/KQButtonControls.h"
#include "gui/KQOnOffControl.h"
#include "tests/common/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A record as the file layout has it: the magic at 0, the name at 4, the description at 68, zeros elsewhere.
Bytes Record(const char* magic, const char* name, const char* description) {
  Bytes b(256, 0);
  std::memcpy(b.data(), magic, 4);
  std::memcpy(b.data() + 4, name, std::strlen(name));
  std::memcpy(b.data() + 68, description, std::strlen(description));
  return b;
}
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::string NameIn(const Bytes& file) { return std::string(reinterpret_cast<const char*>(file.data() + 4)); }
std::string DescriptionIn(const Bytes& file) { return std::string(reinterpret_cast<const char*>(file.data() + 68)); }

constexpr const char* kSaved = "Saved successfully.";

class PresetManagerTest : public PresetBench {
 protected:
  void SetUp() override {
    PresetBench::SetUp();
    OpenManager();
  }
  fs::path User(const char* name) const { return Presets() / name; }
  // Saves the plug-in's present state into the selected position; the message shown, closed again.
  std::string Save() {
    ClickOn(pm->SaveButton());
    return TakeMessage();
  }
  void ChooseBank(int entry) {
    const Rect r = pm->BankSwitch()->SegmentRect(entry);
    editor->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
};

TEST_F(PresetManagerTest, ASavedPresetIsTheRecordBeforeTheStateAndLoadsBack) {
  SelectSlotRow(1);
  SelectPresetRow(2);
  SetGain(-12.0);
  const Bytes state = State();
  ClickOn(pm->SaveButton());
  EXPECT_EQ(popup->Message(), "Saved successfully.");
  // The confirmation closes itself after 1.5 s.
  editor->AdvanceMs(1500);
  editor->Tick();
  EXPECT_FALSE(popup->IsShown());

  EXPECT_EQ(ReadFileBytes(User("UBC.pre")), Join(Record("PRSP", "(unnamed)", "(no description)"), state));
  EXPECT_EQ(pm->CurrentCode(), "UBC");
  EXPECT_EQ(StateCode(), "UBC");
  EXPECT_EQ(PresetName(), "UBC (unnamed)");
  EXPECT_STREQ(pm->PresetRow(2)->GetText(), "(unnamed)");

  SetGain(3.0);
  host.changes = 0;
  ClickOn(pm->LoadButton());
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(Gain(), -12.0);
  EXPECT_GT(host.changes, 0) << "the host hears of the loaded values";
  // The knob or box of a parameter follows too: the editor's controls got the values.
  SetGain(3.0);
  DoubleClickOn(pm->PresetRow(2));
  EXPECT_EQ(Gain(), -12.0);
  EXPECT_TRUE(pm->IsShown()) << "the window stays open";
}

TEST_F(PresetManagerTest, SavingIntoAnEmptyPositionTakesTheLastLoadedOrTypedName) {
  // After loading "Bass 10-250Hz" from the factory bank.
  ChooseBank(1);
  SelectSlotRow(1);
  ClickOn(pm->LoadButton());
  ASSERT_EQ(PresetName(), "FBA Bass 10-250Hz");
  ChooseBank(0);
  SelectPresetRow(4);
  EXPECT_EQ(Save(), kSaved);
  Bytes file = ReadFileBytes(User("UBE.pre"));
  EXPECT_EQ(NameIn(file), "Bass 10-250Hz");
  EXPECT_EQ(DescriptionIn(file), "The FFT size is 32768");

  // A name typed into an empty row with no file writes nothing, but the next save there uses it.
  Enter(pm->PresetRow(5), "Lead");
  EXPECT_FALSE(fs::exists(User("UBF.pre")));
  SelectPresetRow(5);
  EXPECT_EQ(Save(), kSaved);
  file = ReadFileBytes(User("UBF.pre"));
  EXPECT_EQ(NameIn(file), "Lead");
  EXPECT_EQ(DescriptionIn(file), "The FFT size is 32768");
  // A position that holds a preset keeps its own name and description.
  Enter(pm->PresetDescription(), "Bright");
  SelectPresetRow(4);
  EXPECT_EQ(Save(), kSaved);
  EXPECT_EQ(NameIn(ReadFileBytes(User("UBE.pre"))), "Bass 10-250Hz");
  EXPECT_EQ(DescriptionIn(ReadFileBytes(User("UBE.pre"))), "The FFT size is 32768");
}

TEST_F(PresetManagerTest, NamesAndDescriptionsRewriteOnlyTheHeaders) {
  Enter(pm->SlotRow(0), "Drums");
  Enter(pm->SlotDescription(), "Kits\r\nand loops");
  EXPECT_EQ(ReadFileBytes(User("UA.slo")), Record("PRSS", "Drums", "Kits\r\nand loops"));

  EXPECT_EQ(Save(), kSaved);
  const Bytes saved = ReadFileBytes(User("UAA.pre"));
  Enter(pm->PresetRow(0), "Snare");
  Enter(pm->PresetDescription(), "Tight");
  const Bytes renamed = ReadFileBytes(User("UAA.pre"));
  EXPECT_EQ(renamed, Join(Record("PRSP", "Snare", "Tight"), Bytes(saved.begin() + 256, saved.end())));

  // A row that is not the selected one names its own entry.
  Enter(pm->SlotRow(2), "Keys");
  EXPECT_EQ(NameIn(ReadFileBytes(User("UC.slo"))), "Keys");
  EXPECT_EQ(NameIn(ReadFileBytes(User("UA.slo"))), "Drums");
  EXPECT_EQ(pm->SelectedSlot(), 0);

  // Typed texts are cut to what a row holds (39 characters).
  Enter(pm->SlotRow(1), std::string(50, 'x').c_str());
  EXPECT_EQ(NameIn(ReadFileBytes(User("UB.slo"))), std::string(39, 'x'));

  // Reopened, the lists come from the files.
  ClickOn(Tagged(kTagPresetsButton));
  ClickOn(Tagged(kTagPresetsButton));
  EXPECT_STREQ(pm->SlotRow(0)->GetText(), "Drums");
  EXPECT_STREQ(pm->SlotRow(2)->GetText(), "Keys");
  EXPECT_STREQ(pm->PresetRow(0)->GetText(), "Snare");
  EXPECT_STREQ(pm->PresetDescription()->GetText(), "Tight");
}

// A description is stored with CR LF between its lines and UTF-8 characters whole, in the header's 187 bytes: the
// entry takes no more than that, so the field shows exactly what the file keeps.
TEST_F(PresetManagerTest, ADescriptionKeepsAllItShowsAndNeverSplitsACharacter) {
  const auto repeat = [](const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  const struct {
    const char* what;
    std::string typed;  // \r is the Enter key, a new line in the box
    std::string stored;
  } kCases[] = {
      {"forty short lines", repeat("ab\r", 40), repeat("ab\r\n", 40)},
      {"more lines than the header holds", repeat("line\r", 46), repeat("line\r\n", 31) + "l"},
      {"a character across the header's end", repeat("x\r", 10) + std::string(156, 'a') + "\xC3\xA9",
       repeat("x\r\n", 10) + std::string(156, 'a')},
      {"185 characters in 187 bytes", std::string(183, 'a') + "\r\xC3\xA9", std::string(183, 'a') + "\r\n\xC3\xA9"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Enter(pm->SlotDescription(), c.typed.c_str());
    EXPECT_EQ(DescriptionIn(ReadFileBytes(User("UA.slo"))), c.stored);
    EXPECT_EQ(std::string(pm->SlotDescription()->GetText()), c.stored);
  }
}

// However small the editor, the open window can be closed with the mouse: its close box lies at the right end of
// the title bar that shows, inside the editor.
TEST_F(PresetManagerTest, AtEveryEditorSizeAClickOnTheCloseBoxClosesTheWindow) {
  const struct {
    int width, height;
  } kSizes[] = {{320, 240}, {400, 280}, {444, 324}, {470, 330}, {1024, 600}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    ASSERT_TRUE(editor->SetSize(size.width, size.height));
    editor->Tick();
    OpenManager();
    const Rect r = pm->GetRECT();
    const int right = std::min(r.right, size.width);
    const int x = right - KQWindow::kCloseBoxWidth / 2, y = r.top + 5;
    ASSERT_LT(x, size.width);
    ASSERT_LT(y, size.height);
    editor->Click(x, y);
    EXPECT_FALSE(pm->IsShown());
  }
}

TEST_F(PresetManagerTest, DeletingAsksFirstAndOnlyYesDeletes) {
  EXPECT_EQ(Save(), kSaved);
  ASSERT_TRUE(fs::exists(User("UAA.pre")));
  for (PopupButtonTag answer : {kPopupNo, kPopupCancel}) {
    ClickOn(pm->DeletePresetButton());
    EXPECT_EQ(popup->Message(), "Do you really want to delete the preset ?");
    EXPECT_EQ(popup->Kind(), kPopupQuestion);
    Answer(answer);
    EXPECT_FALSE(popup->IsShown()) << answer;
    EXPECT_TRUE(fs::exists(User("UAA.pre"))) << answer;
  }
  ClickOn(pm->DeletePresetButton());
  Answer(kPopupYes);
  EXPECT_EQ(TakeMessage(), "Deleted successfully.");
  EXPECT_FALSE(fs::exists(User("UAA.pre")));
  EXPECT_STREQ(pm->PresetRow(0)->GetText(), "(empty)");
  // It was the current preset: the name shown says so.
  EXPECT_EQ(PresetName(), "UAA (empty)");
  ClickOn(pm->DeletePresetButton());
  EXPECT_EQ(TakeMessage(), "Preset not found or no slot/preset selected !");
}

TEST_F(PresetManagerTest, DeletingASlotDeletesItsPresetsFirst) {
  SelectSlotRow(1);
  ClickOn(pm->DeleteSlotButton());
  EXPECT_EQ(TakeMessage(), "Slot not found or no slot selected !") << "no slot file yet";

  Enter(pm->SlotRow(1), "Bass");
  EXPECT_EQ(Save(), kSaved);
  SelectPresetRow(3);
  EXPECT_EQ(Save(), kSaved);
  ClickOn(pm->DeleteSlotButton());
  EXPECT_EQ(popup->Message(), "Do you really want to delete the slot and all of its presets ?");
  Answer(kPopupNo);
  EXPECT_TRUE(fs::exists(User("UBD.pre")));
  ClickOn(pm->DeleteSlotButton());
  Answer(kPopupYes);
  EXPECT_EQ(TakeMessage(), "Deleted successfully.");
  for (const char* name : {"UB.slo", "UBA.pre", "UBD.pre"}) EXPECT_FALSE(fs::exists(User(name))) << name;
  EXPECT_STREQ(pm->SlotRow(1)->GetText(), "(unnamed)");
  EXPECT_STREQ(pm->PresetRow(3)->GetText(), "(empty)");
  EXPECT_EQ(PresetName(), "UBD (empty)");

  // A slot file whose presets are all missing goes as well.
  Enter(pm->SlotRow(1), "Pads");
  ClickOn(pm->DeleteSlotButton());
  Answer(kPopupYes);
  EXPECT_EQ(TakeMessage(), "Deleted successfully.");
  EXPECT_FALSE(fs::exists(User("UB.slo")));
}

TEST_F(PresetManagerTest, TheFactoryBankLoadsButCannotBeChanged) {
  ChooseBank(1);
  EXPECT_STREQ(pm->SlotRow(0)->GetText(), "Standard");
  EXPECT_STREQ(pm->SlotRow(1)->GetText(), "Frequency zoom");
  EXPECT_STREQ(pm->PresetRow(0)->GetText(), "Default settings");
  EXPECT_TRUE(pm->SaveButton()->IsHidden());
  EXPECT_TRUE(pm->DeletePresetButton()->IsHidden());
  EXPECT_TRUE(pm->DeleteSlotButton()->IsHidden());
  EXPECT_FALSE(pm->LoadButton()->IsHidden());
  for (const IControl* field : {static_cast<const IControl*>(pm->SlotRow(0)), static_cast<const IControl*>(pm->PresetRow(1)),
                                static_cast<const IControl*>(pm->SlotDescription())}) {
    ClickOn(field, VMD_MOUSE_RIGHT);
    EXPECT_FALSE(plug->GetGUI()->GetWindow()->EntryOpen());
  }
  SelectSlotRow(2);
  SelectPresetRow(5);
  ClickOn(pm->LoadButton());
  EXPECT_EQ(PresetName(), "FCF Edge / Present / Forward");
  EXPECT_EQ(plug->GetParam(kTextB)->Value(), 139);
  // The user bank gives its buttons and entries back.
  ChooseBank(0);
  EXPECT_FALSE(pm->SaveButton()->IsHidden());
  ClickOn(pm->SlotRow(0), VMD_MOUSE_RIGHT);
  EXPECT_TRUE(plug->GetGUI()->GetWindow()->EntryOpen());
}

TEST_F(PresetManagerTest, AFailedLoadSaysWhyAndLeavesEverythingAsItWas) {
  // A preset whose chunk is cut inside the filter list: the part before the cut would restore.
  plug->Engine().AddFilter(true, 2, 0, 2, 2, 1000.0, 1.0, 3.0, 0.1, false, 0, nullptr);
  SetGain(-20.0);
  EXPECT_EQ(Save(), kSaved);
  const Bytes good = ReadFileBytes(User("UAA.pre"));
  while (plug->Engine().FilterCount() > 0) plug->Engine().RemoveFilter(0);

  const struct {
    const char* name;
    Bytes file;  // nothing: no file
    const char* message;
  } cases[] = {
      {"no file", {}, "Preset not found or no slot/preset selected !"},
      {"header only", Record("PRSP", "Short", "-"), "Error reading preset (file too small) !"},
      {"not a chunk", Join(Record("PRSP", "Foreign", "-"), Bytes(400, 'x')), "Error reading preset !"},
      {"cut chunk", Bytes(good.begin(), good.begin() + 256 + 16 + 50), "Error reading preset !"},
  };
  SetGain(-3.0);
  const std::string code = pm->CurrentCode(), name = PresetName();
  const Bytes before = State();
  for (const auto& c : cases) {
    fs::remove(User("UAA.pre"));
    if (!c.file.empty()) WriteFile(User("UAA.pre"), c.file);
    host.changes = 0;
    ClickOn(pm->LoadButton());
    EXPECT_EQ(TakeMessage(), c.message) << c.name;
    EXPECT_EQ(State(), before) << c.name;
    EXPECT_EQ(plug->Engine().FilterCount(), 0) << c.name;
    EXPECT_EQ(pm->CurrentCode(), code) << c.name;
    EXPECT_EQ(PresetName(), name) << c.name;
    EXPECT_EQ(host.changes, 0) << c.name;
  }
}

TEST_F(PresetManagerTest, WritesThatFailSayWhyAndKeepTheLastGoodContent) {
  // A folder in the file's place cannot be replaced by a file.
  fs::create_directories(User("UAA.pre"));
  ClickOn(pm->SaveButton());
  EXPECT_EQ(TakeMessage(), "Error saving preset or no slot/preset selected !");
  EXPECT_STREQ(pm->PresetRow(0)->GetText(), "(empty)");
  EXPECT_EQ(pm->CurrentCode(), "FAA");

  Enter(pm->SlotRow(1), "Strings");
  fs::create_directories(User("UB.slo.d"));
  fs::remove(User("UB.slo"));
  fs::rename(User("UB.slo.d"), User("UB.slo"));
  Enter(pm->SlotRow(1), "Brass");
  EXPECT_EQ(TakeMessage(), "Error modifying slot !");
  EXPECT_STREQ(pm->SlotRow(1)->GetText(), "Strings");
  EXPECT_EQ(pm->SlotRecord(1).Name(), "Strings");
}

TEST_F(PresetManagerTest, UiLockKeepsTheViewSettingsOfALoad) {
  plug->SetParamFromEditor(kTextR, plug->GetParam(kTextR)->ToNormalized(10));
  SetGain(-6.0);
  EXPECT_EQ(Save(), kSaved);
  plug->SetParamFromEditor(kTextR, plug->GetParam(kTextR)->ToNormalized(200));
  SetGain(0.0);
  ClickOn(pm->UiLockSwitch());
  ASSERT_TRUE(pm->UiLockSwitch()->IsOn());
  EXPECT_EQ(pm->UiLockSwitch()->OnCaption(), "UI LOCK ON");
  ClickOn(pm->LoadButton());
  EXPECT_EQ(plug->GetParam(kTextR)->Value(), 200);
  EXPECT_EQ(Gain(), -6.0);
  ClickOn(pm->UiLockSwitch());
  ClickOn(pm->LoadButton());
  EXPECT_EQ(plug->GetParam(kTextR)->Value(), 10);
}

TEST_F(PresetManagerTest, ScrollingMovesTheSelectionWithTheList) {
  Enter(pm->SlotRow(1), "Bass");
  SelectSlotRow(3);
  EXPECT_EQ(Save(), kSaved);
  SelectSlotRow(2);
  ASSERT_STREQ(pm->PresetRow(0)->GetText(), "(empty)");
  // Seven wheel notches down move the list by one of its 16 steps: the third row now holds slot D.
  const KQFaderControl* scroll = pm->SlotScroll();
  const int x = (scroll->GetRECT().left + scroll->GetRECT().right) / 2, y = scroll->GetRECT().top + 20;
  editor->Wheel(x, y, -7 * 120);
  EXPECT_EQ(pm->SlotOffset(), 1);
  EXPECT_EQ(pm->SelectedSlot(), 3);
  EXPECT_STREQ(pm->SlotRow(0)->GetText(), "Bass");
  EXPECT_STREQ(pm->PresetRow(0)->GetText(), "(unnamed)") << "the presets of slot D";
  // At the bottom the last ten slots show.
  editor->Wheel(x, y, -200 * 120);
  EXPECT_EQ(pm->SlotOffset(), 16);
  EXPECT_EQ(pm->SelectedSlot(), 18);
}

TEST_F(PresetManagerTest, ThePresetsButtonTogglesAndReloadsOnlyOnOpening) {
  WriteFile(User("UA.slo"), Record("PRSS", "Strings", "-"));
  ClickOn(Tagged(kTagPresetsButton));
  EXPECT_FALSE(pm->IsShown());
  ClickOn(Tagged(kTagPresetsButton));
  EXPECT_TRUE(pm->IsShown());
  EXPECT_STREQ(pm->SlotRow(0)->GetText(), "Strings");
  WriteFile(User("UA.slo"), Record("PRSS", "Brass", "-"));
  editor->Tick();
  EXPECT_STREQ(pm->SlotRow(0)->GetText(), "Strings");
  // The close box closes it too.
  editor->Click(pm->GetRECT().right - 10, pm->GetRECT().top + 5);
  EXPECT_FALSE(pm->IsShown());
  ClickOn(Tagged(kTagPresetsButton));
  EXPECT_STREQ(pm->SlotRow(0)->GetText(), "Brass");
}

TEST_F(PresetManagerTest, EachBankShowsItsOwnListsAndTheDraggedWindowIsPulledBackIntoASmallerEditor) {
  Enter(pm->SlotRow(0), "Drums");
  Enter(pm->SlotDescription(), "Acoustic and electronic kits\r\nwith room mics");
  EXPECT_EQ(Save(), kSaved);
  Enter(pm->PresetRow(0), "Snare close");
  Enter(pm->PresetDescription(), "Bright snare with a short room");
  editor->Tick();
  const struct {
    const char* what;
    const KQTextInputControl* field;
    const char* user;
    const char* factory;  // its third slot chosen
  } kShown[] = {
      {"first slot", pm->SlotRow(0), "Drums", "Standard"},
      {"third slot", pm->SlotRow(2), "(unnamed)", "Zone zoom"},
      {"slot description", pm->SlotDescription(), "Acoustic and electronic kits\r\nwith room mics",
       "Synonym zone zoom presets"},
      {"first preset", pm->PresetRow(0), "Snare close", "Thickness / Punch"},
      {"second preset", pm->PresetRow(1), "(empty)", "Power / Rumble / Bottom"},
      {"preset description", pm->PresetDescription(), "Bright snare with a short room", "10-500Hz\r\n"},
  };
  for (const auto& s : kShown) EXPECT_STREQ(s.field->GetText(), s.user) << s.what;
  ChooseBank(1);
  SelectSlotRow(2);
  for (const auto& s : kShown) EXPECT_STREQ(s.field->GetText(), s.factory) << s.what;

  // Dragged by its title bar, then the editor made smaller than the window: it is pulled back to the corner.
  const Rect before = pm->GetRECT();
  editor->MouseDown(200, 15);
  editor->MouseMove(500, 200);
  editor->MouseUp(500, 200);
  EXPECT_EQ(pm->GetRECT().left, before.left + 300);
  EXPECT_EQ(pm->GetRECT().top, before.top + 185);
  ASSERT_TRUE(editor->SetSize(400, 280));
  editor->Tick();
  EXPECT_EQ(pm->GetRECT().left, 0);
  EXPECT_EQ(pm->GetRECT().top, 0);
}

}  // namespace
