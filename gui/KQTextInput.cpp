/*
 * Keeps editable text in a fixed buffer, shows it in a box and shares it as a channel name when a
 * channel parameter is given. A mouse press or double click leads to OpenEntry, and the text typed
 * there arrives in OnTextEntered, which cuts it to size, stores it, publishes the name and then
 * notifies. The note field builds on this: it parses the buffer as a note, moves it by wheel or
 * drag and writes the new text back. Lengths for storing are in bytes and cuts fall between UTF-8
 * characters, whereas the display length counts characters.
 */
#include "gui/KQTextInput.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQDraw.h"
#include "gui/KQPointerOver.h"
#include "gui/NoteNames.h"
#include "gui/SharedChannels.h"
#include "platform/Utf8.h"
#include "vocab/Params.h"

namespace {

// Copies text into buf (capacity bytes with the terminator), at most limit bytes and never half a character.
void CopyBounded(char* buf, std::size_t capacity, const char* text, std::size_t limit) {
  const char* t = text ? text : "";
  const std::size_t n = Utf8CutBytes(t, std::min(limit, capacity - 1));
  std::memcpy(buf, t, n);
  // Zeroing the rest ends the string and clears what a longer earlier text left behind. A null
  // text gives an empty buffer.
  std::memset(buf + n, 0, capacity - n);
}

// The text as the field stores it: with CR LF between lines when asked (the entry box gives bare line feeds).
std::string StoredForm(const char* text, bool crLf) {
  const std::string t = text ? text : "";
  if (!crLf) return t;
  std::string out;
  for (char c : t) {
    // Existing carriage returns are dropped and one is put before each line feed, so "a\nb" and
    // "a\r\nb" both become "a\r\nb" and a second pass changes nothing.
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The channel number a parameter holds; 0 for none.
int ChannelOf(const IPlugBase* plug, int32_t paramIdx) {
  const PlugParam* p = plug ? plug->GetParam(paramIdx) : nullptr;
  return p ? static_cast<int>(p->Value()) : 0;
}

Color Brighten(const Color& c, int by) {
  // Each channel stops at 255 on its own: with 30 added, 200 becomes 230 and 240 becomes 255.
  auto up = [by](int v) { return std::min(255, v + by); };
  return Color(c.A, up(c.R), up(c.G), up(c.B));
}

}  // namespace

// ---- KQTextInputControl ----------------------------------------------------------------------------------

KQTextInputControl::KQTextInputControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                                       const GuiLook* look, int32_t maxLength, int32_t displayLength,
                                       const char* text, int32_t receiveIndex, int32_t channelParamIdx,
                                       bool readOnly)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)),
      mLook(look),
      mReceiveIndex(receiveIndex),
      mReadOnly(readOnly),
      mDisplayLength(displayLength),
      mMaxLength(std::clamp(maxLength, 1, kTextCapacity)),
      mChannelParamIdx(channelParamIdx) {
  mText = style;
  CopyBounded(mTextBuf, sizeof mTextBuf, text, static_cast<std::size_t>(mMaxLength - 1));
  // One less than mMaxLength, which counts the terminator. The same limit applies wherever the
  // buffer is written.
  SetTextEntryLength(mMaxLength - 1);
}

void KQTextInputControl::SetText(const char* text) {
  CopyBounded(mTextBuf, sizeof mTextBuf, text, static_cast<std::size_t>(mMaxLength - 1));
  MarkDirty(false);
}

void KQTextInputControl::SetSelected(bool selected) { KQSetShownFlag(this, mSelected, selected); }

void KQTextInputControl::OpenEntry() {
  if (mReadOnly || EntryDisabled()) return;
  IGraphics* g = GetGUI();
  if (!g) return;
  Rect box = mRECT;
  // A flat control still gets an entry box at least 20 pixels high; the control's own rectangle is
  // unchanged.
  if (box.H() < 20) box.bottom = box.top + 20;
  // The box edits bare line feeds; the entered text gets its CR LF back.
  std::string shown = mTextBuf;
  if (mCrLf) shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  g->CreateTextEntry(this, mText, box, shown.c_str(), nullptr, mMultiline);
  SetPendingRedraw();
}

void KQTextInputControl::OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) {
  if (mReadOnly) return;
  if (mod.R) {
    OpenEntry();
  } else if (mod.L) {
    // A selectable field takes a plain left press as selection and needs Ctrl or the right button
    // to edit; other fields open at once. Pressing a field that is already selected does nothing,
    // so kClicked is sent once per selection.
    if (!mSelectable || mod.C) {
      OpenEntry();
    } else if (!mSelected) {
      SetSelected(true);
      Notify(kClicked, x, y);
    }
  }
}

void KQTextInputControl::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod&) {
  if (mReadOnly) return;
  if (mDoubleClickOpensEntry) {
    OpenEntry();
  } else {
    Notify(kDoubleClicked, x, y);
  }
}

void KQTextInputControl::OnMouseOver(int32_t, int32_t, const MouseMod&) { KQSetShownFlag(this, mOver, true); }

void KQTextInputControl::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

void KQTextInputControl::StoreChannelName() {
  if (mChannelParamIdx < 0) return;
  const int channel = ChannelOf(mPlug, mChannelParamIdx);
  SharedChannels* channels = InstalledSharedChannels();
  // Channel 0 stands for none, so nothing is published for it.
  if (channel > 0 && channels) channels->WriteName(channel, mTextBuf);
}

bool KQTextInputControl::KeepsEntryText(const std::string& text) const {
  // Measured after the line breaks are converted, because each one then takes two bytes: "ab\ncd"
  // is 5 bytes as typed and 6 as stored.
  return StoredForm(text.c_str(), mCrLf).size() <= static_cast<std::size_t>(mMaxLength - 1);
}

void KQTextInputControl::OnTextEntered(const char* text) {
  const std::string stored = StoredForm(text, mCrLf);
  std::size_t keep = Utf8CutBytes(stored, static_cast<std::size_t>(mMaxLength - 1));
  // A line break is kept whole or not at all.
  if (mCrLf && keep > 0 && keep < stored.size() && stored[keep - 1] == '\r') --keep;
  CopyBounded(mTextBuf, sizeof mTextBuf, stored.substr(0, keep).c_str(), keep);
  // The name is published before the notification, so a listener that reads the channel finds the
  // new one.
  StoreChannelName();
  MarkDirty(false);
  Notify(kValueChanged, 0, 0);
  // The parameter does not carry the text. Flipping it between 0 and 1 makes each entry a change
  // of value, even when the same text is entered again.
  if (GetParam()) SetValueFromUser(mValue == 0.0 ? 1.0 : 0.0);
}

bool KQTextInputControl::Draw(IGraphics* g) {
  if (mReadOnly) return true;
  const bool greyed = IsGrayed();
  KQBoxFill(g, mRECT, greyed);
  if (mOver) KQBoxFill(g, mRECT, greyed);
  if (mSelected) KQBoxFill(g, mRECT, greyed);
  Color color = mLook->main;
  color.A = greyed ? 64 : 255;

  const char* shown = mTextBuf;
  char channelName[kSharedChannelNameSize];
  // A receive field whose own text is empty or starts with '-' borrows the name of the channel it
  // receives from, slightly brighter to tell it apart. The buffer is left as it was, so the
  // borrowed name is never stored as the field's own.
  if (mReceiveIndex != -1 && (mTextBuf[0] == '\0' || mTextBuf[0] == '-')) {
    const int channel = ChannelOf(mPlug, ReceiveChannelParamAt(mReceiveIndex));
    SharedChannels* channels = InstalledSharedChannels();
    if (channel > 0 && channels && channels->ReadName(channel, channelName) && channelName[0] != '\0' &&
        channelName[0] != '-') {
      shown = channelName;
      color = Brighten(color, 30);
    }
  }
  const std::size_t length = std::strlen(shown);
  const std::size_t bytes =
      mDisplayLength < 0 ? length : Utf8CutChars({shown, length}, static_cast<std::size_t>(mDisplayLength));
  const std::string text(shown, bytes);

  Rect r(mRECT.left + 1, mMultiline ? mRECT.top : mRECT.top + 1, mRECT.right - 1, mRECT.bottom);
  // In a low box the text rectangle moves up by 2 pixels without changing its height.
  if (r.H() < 14) {
    r.top -= 2;
    r.bottom -= 2;
  }
  TextStyle style = mText;
  style.color = color;
  style.clip = 1;
  g->DrawText(style, text.c_str(), r);
  // Keeps the font that the copy found for the next draw; the colour and clipping stay with the
  // copy.
  mText.font = style.font;
  return true;
}

// ---- Note text -------------------------------------------------------------------------------------------

bool ParseNoteText(const char* text, ParsedNote* note) {
  // Blanks are dropped and letters raised first, so "a 4 + 25" reads as "A4+25": octave 4,
  // semitone 9, cents 25. The result is written only on success, so a rejected text leaves the
  // caller's note untouched.
  std::string s;
  for (const char* p = text ? text : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!std::isspace(c)) s += static_cast<char>(std::toupper(c));
  }
  if (s.size() < 2) return false;
  // Pitch classes of the letters A .. H, counted from C; H is the German B.
  static constexpr int kPitch[] = {9, 11, 0, 2, 4, 5, 7, 11};
  if (s[0] < 'A' || s[0] > 'H') return false;
  int semitone = kPitch[s[0] - 'A'];
  size_t i = 1;
  if (s[i] == '#') {
    // B sharp and C flat would leave 0 .. 11 and belong to another octave, so they are refused. E
    // sharp and F flat stay in range and are accepted as 5 and 4.
    if (s[0] == 'B' || s[0] == 'H') return false;
    ++semitone;
    // After the first letter a 'B' is a flat sign, as the text is in capitals by now: "Bb3" gives
    // semitone 10.
    ++i;
  } else if (s[i] == 'B') {
    if (s[0] == 'C') return false;
    --semitone;
    ++i;
  }
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  const int octave = s[i] - '0';
  ++i;
  // The octave is a single digit, so "A10" is refused instead of being read as A1.
  if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  int cents = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    const bool negative = s[i] == '-';
    size_t digits = 0;
    int value = 0;
    while (i + 1 + digits < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1 + digits]))) {
      value = value * 10 + (s[i + 1 + digits] - '0');
      // Stops at the third digit, which also keeps the number from overflowing. Three or more
      // digits leave the cents at 0, while "A4-60" is held at -49.
      if (++digits > 2) break;
    }
    if (digits >= 1 && digits <= 2) cents = std::clamp(negative ? -value : value, -49, 50);
  }
  note->octave = octave;
  note->semitone = semitone;
  note->cents = cents;
  return true;
}

// ---- KQNoteInputControl ----------------------------------------------------------------------------------

void KQNoteInputControl::OnMouseDown(int32_t, int32_t, const MouseMod& mod) {
  if (mod.R) {
    OpenEntry();
    return;
  }
  // Any press but a right one starts a drag, and the field stays selected until the release.
  mDragging = true;
  SetSelected(true);
}

void KQNoteInputControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  mDragging = false;
  SetSelected(false);
}

void KQNoteInputControl::OnMouseDrag(int32_t x, int32_t y, int32_t, int32_t dy, const MouseMod& mod) {
  // One notch per two pixels, upward raising; a one-pixel drag is a turn of 0 notches.
  if (mDragging) OnMouseWheel(x, y, mod, static_cast<int32_t>(-dy * 0.5));
}

void KQNoteInputControl::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  ParsedNote note;
  // A text that is not a note, such as an empty one, has nothing to step from, so the turn is
  // ignored and the text kept.
  if (!ParseNoteText(mTextBuf, &note)) return;
  // With Ctrl or Shift a turn moves the cents by one and stops at -49 or 50 without carrying into
  // the next semitone. Without them the note snaps to the exact pitch before it moves.
  if (mod.C || mod.S) {
    if (notches < 0) note.cents = std::max(note.cents - 1, -49);
    if (notches > 0) note.cents = std::min(note.cents + 1, 50);
  } else {
    note.cents = 0;
    // One semitone whatever the size of the turn, held at C0 and B9.
    if (notches < 0 && (note.octave > 0 || note.semitone > 0)) {
      // Stepping past either end of the octave carries over: C4 down becomes B3, and B3 up becomes
      // C4.
      if (--note.semitone < 0) {
        note.semitone = 11;
        --note.octave;
      }
    } else if (notches >= 1 && (note.octave < 9 || note.semitone < 11)) {
      if (++note.semitone > 11) {
        note.semitone = 0;
        ++note.octave;
      }
    }
  }
  // The text is rebuilt from the frequency, so the field shows the spelling of FrequencyNoteText
  // whatever way the note was typed.
  const std::string text = FrequencyNoteText(NoteToFrequency(note.octave, note.semitone, note.cents));
  CopyBounded(mTextBuf, sizeof mTextBuf, text.c_str(), static_cast<std::size_t>(mMaxLength - 1));
  StoreChannelName();
  MarkDirty(false);
  MarkDirty(true);
  Notify(kValueChanged, x, y);
}
