// Text fields and the note field driven through the headless editor: entry with Enter and Escape, length
// limits, selectable rows, channel names written and shown, note texts parsed and stepped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditorParamsFixture.h"
#include "gui/KQTextInput.h"

namespace {

class TextInput : public EditorParamsFixture {
 protected:
  void SetUp() override { OpenEditor(); }
  template <class T>
  T* Editable(T* control) {
    control->SetEntryDisabled(false);
    return Record(control);
  }
  KQTextInputControl* Field(const Rect& r, int maxLength = 40, const char* text = "-", int receiveIndex = -1,
                            int channelParam = -1, int param = kTab2, bool readOnly = false) {
    return Editable(new KQTextInputControl(plug.get(), r, param, style, Look(), maxLength, 8, text, receiveIndex,
                                         channelParam, readOnly));
  }
  KQNoteInputControl* Note() {
    return Editable(new KQNoteInputControl(plug.get(), Rect(10, 100, 110, 115), kDirectNote, style, Look(), 9, 9,
                                         "", -1, -1, false));
  }
  IGraphicsWin* Win() const { return g->GetWindow(); }
  // The brightest red of the field's pixels after a frame.
  int MaxRed(const Rect& r) {
    // Runs a tick first, so a redraw has to be requested before this is called, or it measures the
    // old picture.
    editor->Tick();
    const LICE_MemBitmap& picture = editor->Picture();
    int red = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) red = std::max(red, static_cast<int>(LICE_GETR(LICE_GetPixel(&picture, x, y))));
    }
    return red;
  }
  TextStyle style{"Tahoma", 12, Color(255, 0, 0, 0), kStyleBold, kAlignNear};
};

TEST_F(TextInput, EnterKeepsTheTypedTextEscapeKeepsTheOldOne) {
  auto* field = Field(Rect(10, 10, 60, 25), 40, "-", -1, kChannelSend);
  channels.inUse[4] = {"Main", 0};
  SetParam(kChannelSend, 4);
  editor->Click(20, 15);
  ASSERT_TRUE(Win()->EntryOpen());
  // A field under 20 pixels gets a 20-pixel box (the edit box is one pixel larger).
  EXPECT_EQ(Win()->EntryRect(), Rect(10, 10, 61, 31));
  EXPECT_EQ(Win()->EntryText(), "-");
  editor->Type("Bass");
  editor->Char(13);
  EXPECT_STREQ(field->GetText(), "-");  // settled on the next tick
  editor->Tick();
  EXPECT_STREQ(field->GetText(), "Bass");
  EXPECT_EQ(events, (std::vector<ControlEvent>{{-1, IControl::kValueChanged, 0, 0}}));
  // The name goes to channel 4 because kChannelSend holds 4 and that channel is in use.
  EXPECT_EQ(channels.writes, std::vector<std::string>{"4:Bass"});
  // The field's page parameter flips, so the plug-in sees a change.
  EXPECT_EQ(Value(kTab2), 1.0);

  editor->Click(20, 15);
  editor->Type("Drums");
  editor->Char(27);
  editor->Tick();
  EXPECT_STREQ(field->GetText(), "Bass");
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(TextInput, NamesReachOnlyAChannelInUse) {
  // Channel 0 is NONE and gets no name, even while another channel is in use.
  const struct {
    const char* name;
    double channel;
    bool inUse;
    size_t writes;
  } cases[] = {{"NONE", 0, true, 0}, {"free channel", 9, false, 0}, {"channel in use", 9, true, 1}};
  for (const auto& c : cases) {
    channels.inUse.clear();
    channels.writes.clear();
    if (c.inUse) channels.inUse[9] = {"old", 0};
    SetParam(kChannelSend, c.channel);
    auto* field = Field(Rect(10, 10, 60, 25), 40, "-", -1, kChannelSend);
    field->OnTextEntered("Keys");
    EXPECT_EQ(channels.writes.size(), c.writes) << c.name;
    field->Hide(true);
  }
}

TEST_F(TextInput, TextsAreBoundedByTheMaximumLengthAndTheBuffer) {
  // Typed: the box takes maximum - 1 characters.
  auto* field = Field(Rect(10, 10, 60, 25));
  editor->Click(20, 15);
  editor->Type(std::string(45, 'n').c_str());
  editor->Char(13);
  editor->Tick();
  // Of the 45 typed characters 39 stay: a maximum of 40 counts the closing zero.
  EXPECT_EQ(std::string(field->GetText()), std::string(39, 'n'));

  // Handed over directly, and by an owner asking for more than the buffer holds.
  field->OnTextEntered(std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(field->GetText()), std::string(39, 'x'));
  auto* huge = Field(Rect(10, 40, 60, 55), 100000, std::string(1000, 'y').c_str());
  // A maximum beyond the buffer is cut to kTextCapacity, and the text to one less. A maximum below
  // zero leaves no room, so the field further down stays empty whatever it is given.
  EXPECT_EQ(huge->MaxLength(), KQTextInputControl::kTextCapacity);
  EXPECT_EQ(std::string(huge->GetText()), std::string(KQTextInputControl::kTextCapacity - 1, 'y'));
  auto* tiny = Field(Rect(10, 60, 60, 75), -5, "abc");
  EXPECT_STREQ(tiny->GetText(), "");
  tiny->OnTextEntered("abc");
  EXPECT_STREQ(tiny->GetText(), "");

  // A cut never splits a character.
  auto* accents = Field(Rect(10, 80, 60, 95), 6, "\xC3\xA9\xC3\xA9\xC3\xA9");
  // A maximum of 6 leaves 5 bytes, and this letter takes 2: two letters fill 4, the third would
  // need bytes 5 and 6, so it is dropped whole.
  EXPECT_STREQ(accents->GetText(), "\xC3\xA9\xC3\xA9");
}

TEST_F(TextInput, SelectableRowsReportClicksAndOpenTheirEntryOnRequest) {
  auto* row = Field(Rect(10, 10, 110, 25));
  row->SetSelectable(true);
  row->SetDoubleClickOpensEntry(false);
  editor->Click(20, 15);
  // The row is already selected, so this second click reports nothing: events still holds only the
  // first.
  editor->Click(30, 15);
  EXPECT_EQ(events, (std::vector<ControlEvent>{{-1, IControl::kClicked, 20, 15}}));
  EXPECT_TRUE(row->IsSelected());
  EXPECT_FALSE(Win()->EntryOpen());

  editor->DoubleClick(40, 15);
  editor->MouseUp(40, 15);
  EXPECT_EQ(events.back(), (ControlEvent{-1, IControl::kDoubleClicked, 40, 15}));
  EXPECT_FALSE(Win()->EntryOpen());

  // With double clicks barred from opening the entry, a click with Ctrl still does.
  editor->Click(20, 15, VMD_MOUSE_LEFT, VMD_MOD_CTRL);
  EXPECT_TRUE(Win()->EntryOpen());
}

TEST_F(TextInput, AReadOnlyFieldIgnoresTheMouse) {
  // Editable enables entry for this field too, so it is the read-only flag that keeps the box
  // closed.
  Field(Rect(10, 10, 110, 25), 40, "-", -1, -1, kTab2, true);
  editor->Click(20, 15);
  editor->Click(20, 15, VMD_MOUSE_RIGHT);
  editor->DoubleClick(20, 15);
  editor->MouseUp(20, 15);
  EXPECT_FALSE(Win()->EntryOpen());
  EXPECT_TRUE(events.empty());
}

TEST_F(TextInput, AReceiveFieldShowsTheSendersNameBrightenedWhileItsOwnIsUnset) {
  // Has to be set before the field is built, since Field hands the style to its constructor.
  style.size = 20;
  const Rect r(10, 10, 200, 40);
  auto* field = Field(r, 40, "-", 2);
  SetParam(ReceiveChannelParamAt(2), 5);
  const int own = Look()->main.R;
  // An upper bound, as smoothed glyph edges may stay below the full colour. The brightened name
  // further down is checked exactly, at own + 30.
  EXPECT_LE(MaxRed(r), own);
  channels.inUse[5] = {"Kick", 0};
  // The name changes in the channel table without the field being told, so the redraw is asked for
  // by hand.
  field->MarkDirty(false);
  EXPECT_EQ(MaxRed(r), own + 30);
  // A sender without a name of its own, or a field with its own text, shows the field's text.
  channels.inUse[5].name = "-";
  field->MarkDirty(false);
  EXPECT_LE(MaxRed(r), own);
  channels.inUse[5].name = "Kick";
  field->SetText("Mine");
  // No MarkDirty comes before this one: if SetText did not bring about a redraw itself, the bright
  // name would still be in the picture.
  EXPECT_LE(MaxRed(r), own);
  // Released by the sender: "-" again.
  field->SetText("-");
  channels.inUse.clear();
  EXPECT_LE(MaxRed(r), own);
}

TEST(NoteText, AcceptedAndRefusedTexts) {
  // A note is a letter, an optional sign, one octave digit and optional cents; H is 11, B natural.
  // Spaces are skipped, and text after the digit that is no cents is ignored. Cents are held to
  // -49 to 50, so +75 gives 50 and -75 gives -49, while the three digits of +100 give 0. Cb, B#
  // and H# are refused, as they would leave their octave, and so is a second octave digit.
  const struct {
    const char* text;
    bool accepted;
    int octave, semitone, cents;
  } cases[] = {
      {"A4", true, 4, 9, 0},
      {"a 4 + 7", true, 4, 9, 7},
      {"D#3+12", true, 3, 3, 12},
      {"D#3+12ct", true, 3, 3, 12},
      {"Bb 2", true, 2, 10, 0},
      {"H4", true, 4, 11, 0},
      {"E#4", true, 4, 5, 0},
      {"Fb4", true, 4, 4, 0},
      {"C0", true, 0, 0, 0},
      {"A4+75", true, 4, 9, 50},
      {"A4-75", true, 4, 9, -49},
      {"A4+100", true, 4, 9, 0},
      {"A4+", true, 4, 9, 0},
      {"A4xyz", true, 4, 9, 0},
      {"Cb4", false, 0, 0, 0},
      {"B#4", false, 0, 0, 0},
      {"H#4", false, 0, 0, 0},
      {"A10", false, 0, 0, 0},
      {"A", false, 0, 0, 0},
      {"A#", false, 0, 0, 0},
      {"I4", false, 0, 0, 0},
      {"4A", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {" ", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ParsedNote note;
    ASSERT_EQ(ParseNoteText(c.text, &note), c.accepted) << '"' << c.text << '"';
    if (!c.accepted) continue;
    EXPECT_EQ(note.octave, c.octave) << c.text;
    EXPECT_EQ(note.semitone, c.semitone) << c.text;
    EXPECT_EQ(note.cents, c.cents) << c.text;
  }
}

TEST_F(TextInput, TheWheelStepsSemitonesOrWithCtrlCents) {
  // One wheel event makes one step, however many notches it carries: 3 notches take A4 only to
  // A#4. A semitone step drops the cents. With Ctrl, or Shift as one case shows, the cents move by
  // 1 and stop at -49 and 50. A semitone step beyond the lowest or highest note changes nothing
  // but is still reported, whereas a text that is no note gives no event.
  const struct {
    const char* start;
    int notches;
    int keys;
    const char* expected;
    bool event;
  } cases[] = {
      {"A4", 1, 0, "A#4", true},
      {"A4", -1, 0, "G#4", true},
      {"A4", 3, 0, "A#4", true},
      {"B3", 1, 0, "C4", true},
      {"C4", -1, 0, "B3", true},
      {"C0", -1, 0, "C0", true},
      {"B9", 1, 0, "B9", true},
      {"A4+12ct", 1, 0, "A#4", true},
      {"a 4 + 7", 1, VMD_MOD_CTRL, "A4+8ct", true},
      {"D#3+12ct", 5, VMD_MOD_SHIFT, "D#3+13ct", true},
      {"A4", -1, VMD_MOD_CTRL, "A4-1ct", true},
      {"A4+50ct", 1, VMD_MOD_CTRL, "A4+50ct", true},
      {"A4-49ct", -1, VMD_MOD_CTRL, "A4-49ct", true},
      // Outside the named range the text empties, still reported; nothing moves it afterwards.
      {"C0", -1, VMD_MOD_CTRL, "", true},
      {"B9", 1, VMD_MOD_CTRL, "", true},
      {"", 1, 0, "", false},
      {"A10", 1, 0, "A10", false},
  };
  auto* note = Note();
  for (const auto& c : cases) {
    note->SetText(c.start);
    events.clear();
    const size_t changes = plug->changes.size();
    editor->Wheel(20, 105, 120 * c.notches, c.keys);
    EXPECT_STREQ(note->GetText(), c.expected) << c.start << " " << c.notches;
    EXPECT_EQ(events.size(), c.event ? 1u : 0u) << c.start << " " << c.notches;
    // The note field's parameter is handed to the plug-in with every change.
    EXPECT_EQ(plug->changes.size(), changes + (c.event ? 1 : 0)) << c.start;
  }
}

TEST_F(TextInput, DraggingTheNoteMovesOneNotchPerTwoPixels) {
  auto* note = Note();
  note->SetText("A4+10ct");
  editor->MouseDown(20, 105);
  EXPECT_TRUE(note->IsSelected());
  editor->MouseMove(20, 104);  // half a notch: only the cents go
  EXPECT_STREQ(note->GetText(), "A4");
  // From y = 104 to 100 is 4 pixels, two notches, yet the note rises by one semitone: a single
  // move, like a single wheel event, makes one step.
  editor->MouseMove(20, 100);
  EXPECT_STREQ(note->GetText(), "A#4");
  editor->MouseMove(20, 106);
  EXPECT_STREQ(note->GetText(), "A4");
  // The half-notch move counts as well, since it changed the text by dropping the cents.
  EXPECT_EQ(events.size(), 3u);
  EXPECT_EQ(events.back(), (ControlEvent{-1, IControl::kValueChanged, 20, 106}));
  editor->MouseUp(20, 106);
  EXPECT_FALSE(note->IsSelected());
  editor->MouseMove(20, 90);
  EXPECT_STREQ(note->GetText(), "A4");

  editor->Click(20, 105, VMD_MOUSE_RIGHT);
  EXPECT_TRUE(Win()->EntryOpen());
}

}  // namespace
