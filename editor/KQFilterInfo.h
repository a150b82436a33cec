#pragma once
// The small window that shows and edits one filter beside its handle in the analyser: one of this instance's
// own filters, or one that another instance publishes on a channel this instance receives. Its fields are
// bound to the twelve "Direct" parameters from the first one on; the parameter dispatch applies a changed field
// to the shown filter (directly for an own filter, as a request on the channel for a received one). It also
// shows which MIDI controller moves the filter's frequency, gain or quality, and a double click on that text
// removes the binding.
//
// Editor thread only. The MIDI mappings it reads and edits belong to the plug-in, whose audio thread changes
// them under the framework lock, so the window reads and edits them under that lock too (ShowMidiBindings,
// OnControlEvent, and FillFields and ShowFilter through it). The framework lock comes first: never call in
// while holding the analyser mutex.
#include <cstdint>

#include "gui/KQWindow.h"
#include "vocab/FilterId.h"
#include "vocab/Params.h"

class Filter;
class KQBitmapControl;
class KQCaptionControl;
class KQNoteInputControl;
class KQOnOffControl;
class KQTextControl;
class KQValueControl;
struct MidiMapping;

// Where a received filter lives: what the analyser knows of its handle when the window opens for it.
struct KQReceivedFilterRef {
  int32_t channel = 0;  // the channel it is published on, 1 .. 255
  int32_t index = -1;   // its position in the channel's published list
};

class KQFilterInfo : public KQWindow {
 public:
  static constexpr int32_t kTag = 21;
  // The fields' parameters, as offsets from the first one.
  enum Field : int32_t {
    kEnabled = 0,
    kLocked,
    kFrequency,
    kNote,
    kGain,
    kOrder,
    kQuality,
    kRipple,
    kType,
    kFilterChannel,
    kModel,
    kDelete,
    kNumFields
  };
  // The callback tags of the three boxes that carry a MIDI binding.
  enum BoxTag : int32_t { kFrequencyBoxTag = 0, kGainBoxTag = 1, kQualityBoxTag = 2 };
  // The note field's room with its terminator, and the characters it shows.
  static constexpr int32_t kNoteTextLength = 9;

  // mappings: the plug-in's table of kNumMidiMappings entries, read and edited by the window. Closed, without
  // title bar and close box.
  KQFilterInfo(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look, MidiMapping* mappings,
               int32_t firstParam = kDirectEnabled);
  ~KQFilterInfo() override;

  // ---- What the window shows, set by the analyser before it shows the window ----------------------------
  // Own filter `number` (1-based position in the user list), filled from the filter. The caller holds the
  // framework lock, under which the filter list changes.
  void ShowOwnFilter(int32_t number, const Filter& filter, const char* laneName);
  // A received filter; the analyser fills the fields with FillFields from the published record.
  void SetReceivedFilter(const KQReceivedFilterRef& ref);
  // Limited to `limit`, at `opacity`, beside the handle rectangle: right of it, else left of it, else below it,
  // vertically centred on it; then shown.
  void ShowBeside(const Rect& handle, const Rect& limit, double opacity);

  // ---- The operations ------------------------------------------------------------------------------------
  // The fields from an own filter; lane 0.
  void ShowFilter(const Filter& filter, const char* laneName);
  // Every field, each parameter set (clamped, the host not told) and its control following (gain only for the
  // types that carry one, quality likewise); the title when a text is given ("M:" and the text for lane 0 or less,
  // else "R", the lane, ":" and the text); then the bindings and the greying.
  void FillFields(const FilterId& id, bool locked, bool enabled, int32_t type, double frequency, double gain,
                  double quality, int32_t order, int32_t model, int32_t filterChannel, int32_t lane,
                  const char* text);
  // "Direct frequency" := frequency, clamped; the frequency box follows.
  void SetFrequencyField(double frequency);
  // The note field shows the note of "Direct frequency" ("A4", "A4+20ct"; empty outside the named range).
  void RefreshNoteText();
  // Greys every field but the lock and the delete control while the lock is on.
  void GreyOutWhenLocked();
  // The frequency, gain and quality boxes show the controller bound to the shown filter's setting ("CC 7"),
  // or nothing. Takes the framework lock to read the mappings. The plug-in calls it on the editor's frame
  // after the bindings changed elsewhere (learned or cleared on the audio thread, all cleared, restored).
  void ShowMidiBindings();
  // The boxes' callback: a double click on a binding's text removes every binding of that setting of the
  // shown filter (under the framework lock); every event then shows the bindings again.
  void OnControlEvent(int32_t tag, ECallbackEvent event, int32_t x, int32_t y);

  // Unpins and hides the close box, then closes.
  void Close() override;
  // Pins or unpins a shown window; the close box shows exactly while it is pinned.
  void TogglePinned();

  // ---- Read by the parameter dispatch, the analyser and the key catcher ----------------------------------
  bool Pinned() const { return mPinned != 0; }
  bool Received() const { return mReceived != 0; }
  int32_t OwnFilterNumber() const { return mOwnNumber; }
  const KQReceivedFilterRef& ReceivedFilter() const { return mReceivedRef; }
  const FilterId& Identifier() const { return mIdentifier; }
  int32_t FirstParam() const { return mFirstParam; }
  const char* NoteText() const;
  KQValueControl* FrequencyBox() const { return mFrequencyBox; }
  KQValueControl* GainBox() const { return mGainBox; }
  KQValueControl* QualityBox() const { return mQualityBox; }
  KQOnOffControl* EnabledSwitch() const { return mEnabledSwitch; }
  KQBitmapControl* LockSwitch() const { return mLockSwitch; }
  // The line that shows as much of the title as fits.
  KQTextControl* TitleLine() const { return mTitleText; }
  // The child bound to a field's parameter.
  IControl* FieldControl(Field field) const;

 private:
  // Sets a field's parameter (clamped, the host not told) and its control.
  void SetField(Field field, double value);
  // First in-use mapping of the shown filter's setting, or null. Needs the framework lock.
  const MidiMapping* BindingOf(int32_t property) const;

  int32_t mFirstParam;
  KQBitmapControl* mLockSwitch = nullptr;
  KQOnOffControl* mEnabledSwitch = nullptr;
  KQCaptionControl* mTypeCaption = nullptr;
  KQValueControl* mFrequencyBox = nullptr;
  KQNoteInputControl* mNoteField = nullptr;
  KQValueControl* mGainBox = nullptr;
  KQValueControl* mOrderBox = nullptr;
  KQValueControl* mQualityBox = nullptr;
  KQCaptionControl* mChannelCaption = nullptr;
  KQCaptionControl* mModelCaption = nullptr;
  KQTextControl* mTitleText = nullptr;
  KQBitmapControl* mDeleteButton = nullptr;
  uint8_t mPinned = 0;
  uint8_t mReceived = 0;
  int32_t mOwnNumber = 0;
  KQReceivedFilterRef mReceivedRef;
  FilterId mIdentifier;
  MidiMapping* mMappings;
};
