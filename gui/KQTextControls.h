#pragma once
// The text-showing controls: a static text that reports a press, a framed caption that shows a parameter's
// display text and opens its value list (or the list of shared channels), and a row of segments that
// selects or cycles through a list of entries. Everything here runs on the editor's thread.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/IControl.h"

class GuiLook;

// A label. Any press reports kPressed; the parameter only tells which page of the main panel it belongs to.
class KQTextControl : public ITextControl {
 public:
  KQTextControl(IPlugBase* plug, const Rect& rect, const GuiLook* look, const TextStyle& style, const char* text,
                int32_t paramIdx = -1);
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  bool Draw(IGraphics* g) override;

 private:
  const GuiLook* mLook;
};

// A parameter's display text in a framed box, under an optional caption. A release opens the parameter's
// value list (while value entry is enabled) or, with the channel-list option, the list of the 255 shared
// channels naming those in use. With the wheel enabled, every three notches past the first one step the
// value through its display texts.
class KQCaptionControl : public IControl {
 public:
  // A caption makes the control text size + 4 pixels taller, the caption above the box.
  KQCaptionControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style, const GuiLook* look,
                   const char* caption = "", bool channelList = false);
  void OnMouseDown(int32_t, int32_t, const MouseMod&) override {}
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

  // Wheel steps past either end continue from the other.
  void EnableWheel() { mWheel = true; }
  // The channel list as a pop-up menu; the chosen channel becomes the value.
  void ShowChannelMenu();
  // The menu's items: the display text of 0, then each channel number, followed by " * " and the name of a
  // channel in use. Built afresh for every menu.
  std::vector<std::string> ChannelMenuItems() const;

  static constexpr int32_t kWheelThreshold = 3;

 private:
  const GuiLook* mLook;
  bool mOver = false;
  std::string mCaption;
  bool mWheel = false;
  int32_t mWheelAccumulator = 0;
  bool mChannelList;
};

// Entries side by side as equal segments: a click selects the segment under the pointer. The entries are the bound
// parameter's display texts, or the control's own list when it has no parameter (its value is then the entry index
// itself).
// Every change reports kValueChanged with the pointer position.
class KQMultiTextControl : public IControl {
 public:
  KQMultiTextControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                     const GuiLook* look);
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

  // An unbound control's entries: replaces the text of the entries with this value, or appends one.
  // Texts keep at most 31 characters.
  void SetDisplayText(int32_t value, const char* text);
  int32_t NEntries() const;
  // Segment i spans truncate(left + i w) .. truncate(left + (i + 1) w), w the width over the entry count.
  Rect SegmentRect(int32_t i) const;

 private:
  struct Entry {
    int32_t value;
    std::string text;
  };
  const char* EntryText(int32_t i) const;
  // The entry shown: the integer part of the parameter's value, or of the control's own value.
  int32_t CurrentEntry() const;
  void Choose(int32_t entry, int32_t x, int32_t y);

  const GuiLook* mLook;
  bool mOver = false;
  std::vector<Entry> mEntries;
};
