/*
 * Shows parameter values as text and turns clicks, menu choices and wheel turns into new values.
 * User changes go through SetValueFromUser, which takes a normalized value when a parameter is
 * bound, so entry numbers pass through ToNormalized first. Drawing reads the parameter afresh each
 * time instead of keeping a copy of its text. The channel menu and the segments both rely on an
 * item's position being the value it stands for, so items must not be reordered or left out.
 */
#include "gui/KQTextControls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQDraw.h"
#include "gui/KQPointerOver.h"
#include "gui/SharedChannels.h"

namespace {

// The main colour, at alpha 64 while greyed.
Color TextColor(const GuiLook* look, bool greyed) {
  Color c = look->main;
  c.A = greyed ? 64 : 255;
  return c;
}

// Draws `text` into rect with the style's face, size and alignment in `color`.
void DrawStyledText(IGraphics* g, const TextStyle& style, const char* text, Rect rect, const Color& color) {
  // The colour is set on a copy, so the greyed or normal colour of one draw does not stick to the
  // control's own style.
  TextStyle s = style;
  s.color = color;
  g->DrawText(s, text, rect);
  // Keep the font the copy found, so the next frame skips the lookup.
  style.font = s.font;
}


}  // namespace

// ---- KQTextControl ---------------------------------------------------------------------------------------

KQTextControl::KQTextControl(IPlugBase* plug, const Rect& rect, const GuiLook* look, const TextStyle& style,
                             const char* text, int32_t paramIdx)
    : ITextControl(plug, rect, style, text), mLook(look) {
  // Set after construction: the label takes neither value nor default from it.
  mParamIdx = paramIdx;
}

void KQTextControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) { Notify(kPressed, x, y); }

bool KQTextControl::Draw(IGraphics* g) {
  if (!mStr.empty()) KQCaption(g, mText, mStr.c_str(), mRECT, mLook->main, IsGrayed());
  return true;
}

// ---- KQCaptionControl ------------------------------------------------------------------------------------

KQCaptionControl::KQCaptionControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                                   const GuiLook* look, const char* caption, bool channelList)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)),
      mLook(look),
      mCaption(caption ? caption : ""),
      mChannelList(channelList) {
  mText = style;
  if (!mCaption.empty()) {
    // Both rectangles grow by the same amount, so the caption is drawn and reacts to the pointer
    // as part of the control. Draw takes size + 4 off again to find the box, so the two must
    // agree.
    mRECT.bottom += style.size + 4;
    mTargetRECT.bottom += style.size + 4;
  }
}

// The value entry opens on the release; the press is deliberately left empty in the class
// declaration.
void KQCaptionControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  if (mChannelList) {
    ShowChannelMenu();
  } else {
    PromptValueEntry();
  }
}

std::vector<std::string> KQCaptionControl::ChannelMenuItems() const {
  std::vector<std::string> items;
  const PlugParam* p = GetParam();
  if (!p) return items;
  SharedChannels* channels = InstalledSharedChannels();
  const int32_t n = p->NDisplayTexts();
  items.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int32_t i = 0; i < n; ++i) {
    // Item 0 is the "no channel" choice and uses the parameter's own text. It must stay in the
    // list even when that text is null, or each later channel would move up by one.
    if (i == 0) {
      const char* none = p->GetDisplayText(0);
      items.emplace_back(none ? none : "");
      continue;
    }
    std::string item = std::to_string(i);
    char name[kSharedChannelNameSize];
    // Without an installed channel table, or for a channel whose name can't be read, the item is
    // the bare number, such as "7" instead of "7 * Bass".
    if (channels && channels->ReadName(i, name)) {
      item += " * ";
      item += name;
    }
    items.push_back(std::move(item));
  }
  return items;
}

void KQCaptionControl::ShowChannelMenu() {
  PlugParam* p = GetParam();
  IGraphics* g = GetGUI();
  if (!p || !g) return;
  const std::vector<std::string> items = ChannelMenuItems();
  const std::string current = p->GetDisplayForHost();
  // The tick is found by comparing texts, so it falls on the last entry whose text equals the
  // current display, and stays at -1 when none does.
  int32_t checked = -1;
  for (int32_t i = 0; i < p->NDisplayTexts(); ++i) {
    const char* text = p->GetDisplayTextAtIdx(i);
    if (text && current == text) checked = i;
  }
  const int32_t chosen = g->PopupMenu(items, checked, mRECT);
  // A negative result means nothing was chosen and leaves the value alone. Otherwise the row
  // number is the channel number itself, because the items start at 0 and skip none.
  if (chosen >= 0) SetValueFromUser(p->ToNormalized(chosen));
}

void KQCaptionControl::OnMouseWheel(int32_t, int32_t, const MouseMod&, int32_t notches) {
  if (!mWheel) return;
  // The first step needs one notch more than the threshold in one direction, every further step the
  // threshold again; the remainder is kept for the next turn.
  mWheelAccumulator += notches;
  int32_t steps = 0;
  // A turn of 7 from rest goes 7, 4, 1 and makes two steps, leaving 1. Turning back from there
  // takes 5 notches to pass -3.
  while (mWheelAccumulator > kWheelThreshold) {
    mWheelAccumulator -= kWheelThreshold;
    ++steps;
  }
  while (mWheelAccumulator < -kWheelThreshold) {
    mWheelAccumulator += kWheelThreshold;
    --steps;
  }
  PlugParam* p = GetParam();
  if (steps == 0 || !p) return;
  const int32_t n = p->NDisplayTexts();
  // The sum is made in 64 bits so that a large step count cannot overflow it.
  int64_t v = static_cast<int64_t>(p->Value()) + steps;
  if (n > 0) {
    // Wrapped all the way round, however many steps one turn makes.
    v = ((v % n) + n) % n;
  }
  SetValueFromUser(p->ToNormalized(static_cast<double>(v)));
}

void KQCaptionControl::OnMouseOver(int32_t, int32_t, const MouseMod&) { KQSetShownFlag(this, mOver, true); }

void KQCaptionControl::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

bool KQCaptionControl::Draw(IGraphics* g) {
  const bool greyed = IsGrayed();
  int32_t top = mRECT.top;
  if (!mCaption.empty()) {
    KQCaption(g, mText, mCaption.c_str(), mRECT, mLook->main, greyed);
    top += mText.size + 4;
  }
  const Rect box(mRECT.left, top, mRECT.right, mRECT.bottom);
  KQBoxFill(g, KQInner(box), greyed);
  // The pointer being over the control shows as a second fill on top of the first, so the order of
  // fill, frame and text matters: the text has to come last to stay readable.
  if (mOver) KQBoxFill(g, KQInner(box), greyed);
  KQFrame(g, box, mLook->main, greyed);
  KQCornerTick(g, box, mLook->main, &mBlend);
  if (const PlugParam* p = GetParam()) {
    const std::string text = p->GetDisplayForHost();
    DrawStyledText(g, mText, text.c_str(), Rect(box.left, box.top + 1, box.right, box.bottom),
                   TextColor(mLook, greyed));
  }
  return true;
}

// ---- KQMultiTextControl ----------------------------------------------------------------------------------

KQMultiTextControl::KQMultiTextControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                                       const GuiLook* look)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)), mLook(look) {
  mText = style;
}

void KQMultiTextControl::SetDisplayText(int32_t value, const char* text) {
  std::string t = text ? text : "";
  if (t.size() > 31) t.resize(31);
  bool found = false;
  // An entry is appended only when no entry has its value, which keeps the values unique. The
  // value serves to find an entry to replace; selection and drawing go by position in the list.
  for (Entry& e : mEntries) {
    if (e.value == value) {
      e.text = t;
      found = true;
    }
  }
  if (!found) mEntries.push_back(Entry{value, t});
  // An unbound control's value is the entry index itself, so its clamp spans the entries.
  if (!GetParam()) SetClampRange(0.0, std::max(1.0, static_cast<double>(mEntries.size()) - 1.0));
}

int32_t KQMultiTextControl::NEntries() const {
  if (const PlugParam* p = GetParam()) return p->NDisplayTexts();
  return static_cast<int32_t>(mEntries.size());
}

const char* KQMultiTextControl::EntryText(int32_t i) const {
  if (const PlugParam* p = GetParam()) return p->GetDisplayTextAtIdx(i);
  return i >= 0 && i < static_cast<int32_t>(mEntries.size()) ? mEntries[static_cast<size_t>(i)].text.c_str()
                                                              : nullptr;
}

int32_t KQMultiTextControl::CurrentEntry() const {
  const PlugParam* p = GetParam();
  const double v = p ? p->Value() : mValue;
  // Converting NaN or an infinity to an integer is undefined in C++, so such a value shows entry
  // 0. Others are truncated, 2.9 to 2.
  return std::isfinite(v) ? static_cast<int32_t>(v) : 0;
}

Rect KQMultiTextControl::SegmentRect(int32_t i) const {
  // The width stays fractional and only the edges are truncated, so neighbours share an edge and
  // no gap opens up. Four entries over 50 pixels from 0 give 0 .. 12, 12 .. 25, 25 .. 37 and 37 ..
  // 50. The minimum of 1 avoids a division by zero for an empty list.
  const double w = static_cast<double>(mRECT.right - mRECT.left) / std::max(1, NEntries());
  return Rect(static_cast<int32_t>(mRECT.left + i * w), mRECT.top, static_cast<int32_t>(mRECT.left + (i + 1) * w),
              mRECT.bottom);
}

void KQMultiTextControl::Choose(int32_t entry, int32_t x, int32_t y) {
  if (const PlugParam* p = GetParam()) {
    SetValueFromUser(p->ToNormalized(entry));
  } else {
    // Without a parameter the value is the entry index itself, held by the clamp that
    // SetDisplayText sets.
    SetValueFromUser(entry);
  }
  // Sent after the value is stored, so a listener that reads the control sees the new entry.
  Notify(kValueChanged, x, y);
}

void KQMultiTextControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  const int32_t n = std::max(1, NEntries());
  for (int32_t i = 0; i < n; ++i) {
    if (SegmentRect(i).Contains(x, y)) {
      Choose(i, x, y);
      // Stops at the first hit, so one press makes at most one choice even if two segments claim a
      // shared edge.
      return;
    }
  }
}

void KQMultiTextControl::OnMouseOver(int32_t, int32_t, const MouseMod&) { KQSetShownFlag(this, mOver, true); }

void KQMultiTextControl::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

bool KQMultiTextControl::Draw(IGraphics* g) {
  const bool greyed = IsGrayed();
  KQBoxFill(g, KQInner(mRECT), greyed);
  if (mOver) KQBoxFill(g, KQInner(mRECT), greyed);
  KQFrame(g, mRECT, mLook->main, greyed);
  const int32_t current = CurrentEntry();
  const Color text = TextColor(mLook, greyed);
  for (int32_t i = 0; i < NEntries(); ++i) {
    const Rect s = SegmentRect(i);
    // The current entry is marked by one more layer of fill, inset by a pixel at the left, top and
    // bottom to spare the lines around it.
    if (i == current) KQBoxFill(g, Rect(s.left + 1, s.top + 1, s.right, s.bottom - 1), greyed);
    // Each divider sits on its segment's left edge; the first segment has none because the frame
    // already draws that side.
    if (i > 0) {
      g->DrawLine(mLook->main, static_cast<float>(s.left), static_cast<float>(s.top + 1), static_cast<float>(s.left),
                  static_cast<float>(s.bottom - 2), &mBlend, false);
    }
    if (const char* t = EntryText(i)) DrawStyledText(g, mText, t, Rect(s.left, s.top + 1, s.right, s.bottom - 1), text);
  }
  return true;
}
