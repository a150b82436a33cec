#pragma once
// The editable text field (channel names, the preset manager's rows and descriptions) and the note field of
// the filter info window. Everything here runs on the editor's thread.
#include <cstdint>
#include <string>

#include "framework/graphics/IControl.h"

class GuiLook;

// A text in a filled box that opens the editor's entry box on a click, a double click or only with Ctrl, as
// its owner chooses; optionally a selectable row that reports clicks and double clicks. Tied to the
// "Channel send" parameter, an entered text also names the channel this instance sends on. A receive
// slot's field shows the sending channel's name while its own text is unset ("" or beginning with '-').
class KQTextInputControl : public IControl {
 public:
  // Room for the text and its terminator; a larger maximum length is cut to it.
  static constexpr int32_t kTextCapacity = 264;

  // maxLength counts the terminator (entered texts keep maxLength - 1 bytes), bounded to 1 .. kTextCapacity;
  // displayLength is in characters, -1 for all. receiveIndex: the receive slot 0 .. 7 whose channel name
  // stands in for an unset text, or -1. channelParamIdx: the parameter whose channel the entered text names,
  // or -1.
  KQTextInputControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                     const GuiLook* look, int32_t maxLength, int32_t displayLength, const char* text,
                     int32_t receiveIndex = -1, int32_t channelParamIdx = -1, bool readOnly = false);

  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;
  // Keeps the text (cut to maxLength - 1 bytes, never inside a character), names the channel, reports
  // kValueChanged at (0, 0) and flips the bound parameter between 0 and 1 so the plug-in sees the field's page
  // change.
  void OnTextEntered(const char* text) override;
  // True while the stored form of the text (UTF-8 bytes, line breaks as CR LF when the field stores them so)
  // fits in maxLength - 1 bytes, so the entry box never shows more than the field keeps.
  bool KeepsEntryText(const std::string& text) const override;

  // The entry box over the field (at least 20 pixels tall) with the current text; nothing while read-only or
  // while value entry is disabled.
  void OpenEntry();
  // The text becomes the name of the channel that the channel parameter chooses, when that channel is in use.
  void StoreChannelName();

  const char* GetText() const { return mTextBuf; }
  // Cut to maxLength - 1 bytes; marks the field dirty.
  void SetText(const char* text);
  int32_t MaxLength() const { return mMaxLength; }
  bool IsSelected() const { return mSelected; }
  // Rows are deselected by their owner.
  void SetSelected(bool selected);
  void SetSelectable(bool selectable) { mSelectable = selectable; }
  void SetMultiline(bool multiline) { mMultiline = multiline; }
  // Entered line breaks are stored as CR LF, as preset files keep them.
  void SetCrLfLineBreaks(bool on) { mCrLf = on; }
  void SetDoubleClickOpensEntry(bool on) { mDoubleClickOpensEntry = on; }

 protected:
  char mTextBuf[kTextCapacity] = {};
  const GuiLook* mLook;
  int32_t mReceiveIndex;
  bool mReadOnly;
  bool mOver = false;
  int32_t mDisplayLength;
  int32_t mMaxLength;
  bool mSelected = false;
  bool mSelectable = false;
  bool mMultiline = false;
  bool mCrLf = false;
  bool mDoubleClickOpensEntry = true;
  int32_t mChannelParamIdx;
};

// A note name with octave and cents ("A4", "D#3+12ct"). The wheel or a vertical drag (one notch per two
// pixels) moves it by a semitone, or by a cent with Ctrl or Shift; every change is written back as text and
// reported with kValueChanged. A right click opens the entry box.
class KQNoteInputControl : public KQTextInputControl {
 public:
  using KQTextInputControl::KQTextInputControl;

  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;

 private:
  bool mDragging = false;
};

// A note text as typed: white space is ignored and letters may be lower case. A letter A .. H (H is B),
// an optional '#' (not after B or H) or 'b' (not after C), exactly one octave digit, then optionally '+' or
// '-' with one or two digits of cents (limited to -49 .. +50; any other ending gives 0 cents).
struct ParsedNote {
  int octave = 0;
  int semitone = 0;  // 0 = C .. 11 = B
  int cents = 0;
};
bool ParseNoteText(const char* text, ParsedNote* note);
