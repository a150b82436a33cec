/*
 * Builds a small window of child controls over a run of consecutive parameters and fills it from
 * one filter's settings. FillFields stores the filter's id and sends each value through SetField,
 * which updates parameter and control together. The note text, the controller captions and the
 * greying are then derived from that state, so they have to come after it. ShowOwnFilter and
 * SetReceivedFilter record which kind of filter is shown, but only the first fills the fields too.
 * The mapping table is shared with the plug-in and is searched by the stored id under the
 * plug-in's mutex.
 */
#include "editor/KQFilterInfo.h"

#include <cstring>
#include <mutex>
#include <string>

#include "dsp/Filter.h"
#include "editor/HoverWindowParts.h"
#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQOnOffControl.h"
#include "gui/KQSmallControls.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"
#include "gui/KQValueControls.h"
#include "gui/NoteNames.h"
#include "lice/lice_resources.h"
#include "vocab/MidiMapping.h"

namespace {

constexpr int32_t kLockResource = 113;   // two frames: open, closed
constexpr int32_t kTrashResource = 114;

// A mapping in use that moves `property` of filter `id`.
bool Binds(const MidiMapping& mapping, int32_t property, const FilterId& id) {
  // A slot that is not in use fails here first, whatever id it still holds. Ids match only when
  // every byte is equal.
  return mapping.inUse && mapping.property == property &&
         std::memcmp(mapping.filterId.data(), id.bytes, sizeof id.bytes) == 0;
}

struct BoundBox {
  int32_t tag;
  int32_t property;
};
// Same order as the boxes array in ShowMidiBindings, which pairs the two by index; OnControlEvent
// looks entries up by tag instead.
constexpr BoundBox kBoundBoxes[] = {{KQFilterInfo::kFrequencyBoxTag, kPropFrequency},
                                    {KQFilterInfo::kGainBoxTag, kPropGain},
                                    {KQFilterInfo::kQualityBoxTag, kPropQuality}};

}  // namespace

KQFilterInfo::KQFilterInfo(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look,
                           MidiMapping* mappings, int32_t firstParam)
    : KQWindow(plug, rect, style, look, ""), mFirstParam(firstParam), mMappings(mappings) {
  SetTag(kTag);
  titleBarHidden = 1;
  closeBoxHidden = 1;
  const int L = rect.left, T = rect.top, R = rect.right;
  // A field's parameter is the first one plus its enum value, so the order of Field has to match
  // the order of the parameters.
  const auto param = [this](Field f) { return mFirstParam + f; };
  const auto onEvent = [this](int32_t tag, ECallbackEvent event, int32_t x, int32_t y) {
    OnControlEvent(tag, event, x, y);
  };

  mLockSwitch = new KQBitmapControl(plug, Rect(L + 3, T + 3, L + 23, T + 17), param(kLocked),
                                    BitmapRef(LICE_LoadResourceBitmap(kLockResource), 2), style, look);
  AddChild(mLockSwitch);
  mEnabledSwitch = new KQOnOffControl(plug, Rect(L + 24, T + 3, R - 23, T + 18), param(kEnabled), style, look);
  AddChild(mEnabledSwitch);
  // The captions open their list of values (a menu, never a text box), so every setting can be chosen.
  mTypeCaption = new KQCaptionControl(plug, Rect(L + 3, T + 20, R - 3, T + 35), param(kType), style, look);
  mTypeCaption->SetEntryDisabled(false);
  AddChild(mTypeCaption);

  const auto box = [&](Field f, int top, const char* unit, int32_t tag) {
    auto* b = new KQValueControl(plug, Rect(L + 3, T + top, R - 3, T + top + 12), param(f), style, look, unit);
    // A negative tag leaves the box without a callback. The order box is made that way, as it has
    // no entry in kBoundBoxes.
    if (tag >= 0) {
      b->SetTag(tag);
      b->SetCallback(onEvent);
    }
    AddChild(b);
    return b;
  };
  mFrequencyBox = box(kFrequency, 37, "Hz", kFrequencyBoxTag);
  mFrequencyBox->SetWheelSteps(0.005, 1.0, true);
  mNoteField = new KQNoteInputControl(plug, Rect(L + 3, T + 51, R - 3, T + 63), param(kNote), style, look,
                                      kNoteTextLength, kNoteTextLength, "");
  // A note can be typed too (a right or double click opens the entry box).
  mNoteField->SetEntryDisabled(false);
  AddChild(mNoteField);
  mGainBox = box(kGain, 65, "dB", kGainBoxTag);
  mGainBox->SetWheelSteps(1.0, 0.1, false);
  mOrderBox = box(kOrder, 79, " ORD", -1);
  mOrderBox->SetWheelSteps(0.01, 0.001, true);
  mQualityBox = box(kQuality, 93, "Q", kQualityBoxTag);
  mQualityBox->SetWheelSteps(0.01, 0.001, true);

  // Splits the row between two captions with 3 px between them. With L = 0 and R = 100, half is
  // 47: the channel caption spans 3 to 50 and the model caption 53 to 97, so the gap comes out of
  // the right one.
  const int half = ((R - 3) - (L + 3)) / 2;
  mChannelCaption = new KQCaptionControl(plug, Rect(L + 3, T + 107, L + 3 + half, T + 122), param(kFilterChannel),
                                         style, look);
  mModelCaption = new KQCaptionControl(plug, Rect(L + 3 + half + 3, T + 107, R - 3, T + 122), param(kModel), style,
                                       look);
  for (KQCaptionControl* caption : {mChannelCaption, mModelCaption}) {
    caption->EnableWheel();
    caption->SetEntryDisabled(false);
    AddChild(caption);
  }
  mTitleText = new KQTextControl(plug, Rect(L + 3, T + 124, R - 21, T + 136), look, style, "");
  AddChild(mTitleText);
  mDeleteButton = new KQBitmapControl(plug, Rect(R - 19, T + 124, R - 3, T + 139), param(kDelete),
                                      BitmapRef(LICE_LoadResourceBitmap(kTrashResource)), style, look);
  AddChild(mDeleteButton);
}

KQFilterInfo::~KQFilterInfo() = default;

// Callers have to expect null: the loop in GreyOutWhenLocked runs over all fields, the ripple
// included.
IControl* KQFilterInfo::FieldControl(Field field) const {
  switch (field) {
    case kEnabled: return mEnabledSwitch;
    case kLocked: return mLockSwitch;
    case kFrequency: return mFrequencyBox;
    case kNote: return mNoteField;
    case kGain: return mGainBox;
    case kOrder: return mOrderBox;
    case kQuality: return mQualityBox;
    case kType: return mTypeCaption;
    case kFilterChannel: return mChannelCaption;
    case kModel: return mModelCaption;
    case kDelete: return mDeleteButton;
    default: return nullptr;  // the ripple has no field
  }
}

const char* KQFilterInfo::NoteText() const { return mNoteField->GetText(); }

// ---- Showing -------------------------------------------------------------------------------------------

void KQFilterInfo::ShowOwnFilter(int32_t number, const Filter& filter, const char* laneName) {
  mReceived = 0;
  mOwnNumber = number;
  ShowFilter(filter, laneName);
}

// The own filter's number keeps its old value here, just as ShowOwnFilter keeps the old reference,
// so readers must ask Received() before using either.
void KQFilterInfo::SetReceivedFilter(const KQReceivedFilterRef& ref) {
  mReceived = 1;
  mReceivedRef = ref;
}

// Tries up to three places and rereads mRECT after each move, because the window may not land
// where it was asked to once the limit applies. For a handle 100 to 110 across and 50 to 60 down
// and a window of 120 by 140, the targets are left 110, top -15; then left -20, top -15; then left
// 45, top 60. The last one stands even if it still overlaps. The limit is set first so that it
// already holds for these moves.
void KQFilterInfo::ShowBeside(const Rect& handle, const Rect& limit, double opacity) {
  limitRect = limit;
  useLimitRect = 1;
  SetOpacity(opacity);
  const int w = mRECT.W(), h = mRECT.H();
  const int top = static_cast<int>((handle.top + handle.bottom) * 0.5 - h * 0.5);
  const auto moveTo = [this](int left, int t) { MoveBy(left - mRECT.left, t - mRECT.top); };
  // Half-open on both sides: a window that only touches the handle's left edge lies beside it.
  const auto overlaps = [&] {
    return mRECT.right > handle.left && mRECT.left < handle.right && mRECT.bottom > handle.top &&
           mRECT.top < handle.bottom;
  };
  moveTo(handle.right, top);
  if (overlaps()) moveTo(handle.left - w, top);
  if (overlaps()) moveTo(static_cast<int>((handle.left + handle.right) * 0.5 - w * 0.5), handle.bottom);
  // A window that is already open is only moved.
  if (!shown) Show(true);
}

void KQFilterInfo::ShowFilter(const Filter& f, const char* laneName) {
  FillFields(f.identifier, f.locked != 0, f.enabled != 0, f.type, f.frequency, f.gain, f.quality, f.order, f.model,
             f.channel, 0, laneName);
}

void KQFilterInfo::SetField(Field field, double value) {
  ShowFieldValue(mPlug, mFirstParam + field, FieldControl(field), value);
}

void KQFilterInfo::FillFields(const FilterId& id, bool locked, bool enabled, int32_t type, double frequency,
                              double gain, double quality, int32_t order, int32_t model, int32_t filterChannel,
                              int32_t lane, const char* text) {
  // Stored before anything else because ShowMidiBindings, called at the end, matches mappings
  // against it.
  mIdentifier = id;
  SetField(kEnabled, enabled ? 1.0 : 0.0);
  SetField(kLocked, locked ? 1.0 : 0.0);
  SetField(kType, type);
  // Has to precede RefreshNoteText, which reads the frequency back from the parameter and so names
  // the note of the clamped value.
  SetFrequencyField(frequency);
  RefreshNoteText();
  // A type without a gain or a quality shows 0 there, whatever the record holds.
  SetField(kGain, IsGainType(type) ? gain : 0.0);
  SetField(kOrder, order);
  SetField(kQuality, IsQualityType(type) ? quality : 0.0);
  SetField(kFilterChannel, filterChannel);
  SetField(kModel, model);
  // A null text leaves the earlier title standing. The member keeps the full title, while the line
  // may show a shortened one.
  if (text) {
    title = LaneTitle(lane, text);
    ShowLaneTitle(mTitleText, title);
  }
  ShowMidiBindings();
  GreyOutWhenLocked();
}

void KQFilterInfo::SetFrequencyField(double frequency) { SetField(kFrequency, frequency); }

void KQFilterInfo::RefreshNoteText() {
  const PlugParam* p = mPlug->GetParam(mFirstParam + kFrequency);
  mNoteField->SetText(p ? FrequencyNoteText(p->Value()).c_str() : "");
}

void KQFilterInfo::GreyOutWhenLocked() {
  // Reads the switch, not a filter, so the lock field must be set before this runs. The lock
  // itself stays usable so that it can be taken off again.
  const bool locked = mLockSwitch->GetValue() == 1.0;
  for (int f = 0; f < kNumFields; ++f) {
    IControl* c = FieldControl(static_cast<Field>(f));
    if (c && c != mLockSwitch && c != mDeleteButton) c->GreyOut(locked);
  }
}

// ---- MIDI bindings ---------------------------------------------------------------------------------------

const MidiMapping* KQFilterInfo::BindingOf(int32_t property) const {
  // The result points into the shared table, so it may be used only while the caller still holds
  // the lock.
  if (!mMappings) return nullptr;
  for (int i = 0; i < kNumMidiMappings; ++i) {
    const MidiMapping& m = mMappings[i];
    if (Binds(m, property, mIdentifier)) return &m;
  }
  return nullptr;
}

void KQFilterInfo::ShowMidiBindings() {
  KQValueControl* boxes[] = {mFrequencyBox, mGainBox, mQualityBox};
  // ShowOwnFilter is called with this lock already held and ends up here, so the code depends on
  // the mutex letting the same thread take it again.
  const std::lock_guard<FrameworkMutex> lock(mPlug->Mutex());
  for (int i = 0; i < 3; ++i) {
    const MidiMapping* binding = BindingOf(kBoundBoxes[i].property);
    // The temporary string lives until the SetAltText call returns, which keeps the pointer from
    // c_str valid during it.
    boxes[i]->SetAltText(binding ? ("CC " + std::to_string(binding->controller)).c_str() : "");
  }
}

// Clears every match, not just the first: BindingOf reports one mapping at a time, so a leftover
// duplicate would show up again in the box. Cleared slots are reset in place and the others keep
// their positions.
void KQFilterInfo::OnControlEvent(int32_t tag, ECallbackEvent event, int32_t, int32_t) {
  if (event == kReadOnlyDoubleClicked && mMappings) {
    for (const BoundBox& box : kBoundBoxes) {
      if (box.tag != tag) continue;
      const std::lock_guard<FrameworkMutex> lock(mPlug->Mutex());
      for (int i = 0; i < kNumMidiMappings; ++i) {
        MidiMapping& m = mMappings[i];
        if (Binds(m, box.property, mIdentifier)) m = MidiMapping{};
      }
    }
  }
  ShowMidiBindings();
}

// ---- Closing and pinning ----------------------------------------------------------------------------------

void KQFilterInfo::Close() {
  // For a shown window the pin is dropped before the base class closes it, so the next opening
  // starts unpinned.
  if (!shown) return;
  mPinned = 0;
  closeBoxHidden = 1;
  KQWindow::Close();
}

void KQFilterInfo::TogglePinned() {
  // A hidden window cannot be pinned.
  if (!shown) return;
  mPinned = mPinned ? 0 : 1;
  closeBoxHidden = mPinned ? 0 : 1;
  MarkDirty(false);
}
