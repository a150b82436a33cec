#pragma once
// The preset manager: an in-editor window in which the user browses the user and factory banks (26 slots of 26
// presets each), names and describes slots and presets, and loads, saves and deletes them. It also keeps the
// current preset code and header that the editor shows beside the preset buttons and that the state chunk
// carries, loads presets by code for the navigation arrows, and saves and loads the eight quick presets.
// Messages and questions go to the editor's pop-up. The factory bank is read-only.
//
// Editor thread only. Disk access happens here, never under the framework lock; the plug-in's WriteState and
// ReadState take that lock themselves.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "editor/PresetManagerLink.h"
#include "gui/KQWindow.h"
#include "vocab/PresetFiles.h"

class KQFaderControl;
class KQMultiTextControl;
class KQOnOffControl;
class KQPopup;
class KQTextButtonControl;
class KQTextControl;
class KQTextInputControl;

// Tags of the window's own controls.
enum PresetManagerTag : int32_t {
  kPmTagLoad = 1000,
  kPmTagSave = 1001,
  kPmTagDeletePreset = 1002,
  kPmTagSlotRow = 1003,    // .. 1012
  kPmTagPresetRow = 1013,  // .. 1022
  kPmTagSlotDescription = 1033,
  kPmTagPresetDescription = 1034,
  kPmTagSlotScroll = 1035,
  kPmTagPresetScroll = 1036,
  kPmTagDeleteSlot = 1037,
  kPmTagBank = 1038,
  kPmTagUiLock = 1039,
};

class KQPresetManager : public KQWindow {
 public:
  static constexpr int kVisibleRows = 10;
  static constexpr int kRowTextLength = 39;
  static constexpr int kDescriptionLength = 185;
  static constexpr int kConfirmationMs = 1500;

  // Hidden and closed; the first slot and preset rows selected, both lists at the top, the user bank, UI LOCK
  // off and the code "FAA". `popup` (the editor's, not owned) shows the messages.
  KQPresetManager(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look, KQPopup* popup,
                  const char* productName);
  // Where the current code and UI LOCK go from now on (not owned); null for nowhere.
  void SetLink(PresetManagerLink* link) { mLink = link; }

  // ---- Called by the plug-in -------------------------------------------------------------------------------
  // The records of the current bank's slots, and of the selected slot's presets, read from disk into the rows.
  void ReloadSlots();
  void ReloadPresets();
  // The factory bank hides the delete and save buttons and disables every text entry; the user bank shows and
  // enables them.
  void ApplyBankLock();
  // One letter of the current code up or down, or to 'A' or 'Z', then a full load of that code. A step past
  // either end gives an invalid code, which does nothing: the arrows never wrap.
  void NextPreset() { StepCode(kPresetLetter, +1); }
  void PreviousPreset() { StepCode(kPresetLetter, -1); }
  void NextSlot() { StepCode(kSlotLetter, +1); }
  void PreviousSlot() { StepCode(kSlotLetter, -1); }
  void FirstPreset() { SetCodeLetter(kPresetLetter, 'A'); }
  void LastPreset() { SetCodeLetter(kPresetLetter, 'Z'); }
  void FirstSlot() { SetCodeLetter(kSlotLetter, 'A'); }
  void LastSlot() { SetCodeLetter(kSlotLetter, 'Z'); }
  // Makes `code` current with the header of its file ("(empty)" without one) and, unless headerOnly, loads its
  // state. Ignored during another load and for an invalid code. A state that does not read leaves the code,
  // the header and the plug-in as they were and says "Error reading preset !". Reports (kValueChanged) when
  // the code changed.
  void LoadPresetByCode(std::string_view code, bool headerOnly);
  // The plug-in's state into quick-preset file 'A' .. 'H'; false (with a message) when it cannot be written.
  bool SaveQuickPreset(char letter);
  // The quick preset's state into the plug-in; false with a message when the file is missing, too small or
  // does not read (the plug-in is then as it was). The code and header stay; nothing is reported.
  bool LoadQuickPreset(char letter);

  // ---- The window's own operations ---------------------------------------------------------------------------
  void FillSlotRows();
  void FillPresetRows();
  // The record of slot `slot` into its file, creating it; "Error modifying slot !" when that fails. False on
  // failure.
  bool RewriteSlotFile(int slot);
  // A new header before the state of preset `preset` of the selected slot; a missing or short file is left
  // alone. "Error modifying preset !" and false when the write fails.
  bool RewritePresetHeader(int preset);
  void LoadSelectedPreset(int32_t x, int32_t y);
  // Bound to every child.
  void OnControlEvent(int32_t tag, ECallbackEvent event, int32_t x, int32_t y);
  // The pop-up's answer to a delete question, after it closed itself.
  void OnDeleteAnswer(int32_t tag, int32_t x, int32_t y);
  bool Draw(IGraphics* g) override;

  // ---- State ---------------------------------------------------------------------------------------------------
  PresetBank Bank() const;
  // First visible index of each list: floor((1 - scroll value) × 16).
  int SlotOffset() const;
  int PresetOffset() const;
  // -1 when no row is selected (and for the preset, also when no slot is).
  int SelectedSlot() const;
  int SelectedPreset() const;
  FilePath SlotFilePath() const;
  FilePath PresetFilePath(std::string* code = nullptr) const;
  const std::string& CurrentCode() const { return mCurrentCode; }
  const PresetRecord& LoadedHeader() const { return mLoadedHeader; }
  const PresetRecord& SlotRecord(int slot) const { return mSlotRecords[static_cast<size_t>(slot)]; }
  const std::string& ProductName() const { return mProductName; }
  // Set while a preset or quick preset is being loaded; a restore then leaves the code to this window.
  bool Loading() const { return mLoading != 0; }
  bool UiLockOn() const;

  KQMultiTextControl* BankSwitch() const { return mBank; }
  KQOnOffControl* UiLockSwitch() const { return mUiLock; }
  KQTextInputControl* SlotRow(int row) const { return mSlotRows[static_cast<size_t>(row)]; }
  KQTextInputControl* PresetRow(int row) const { return mPresetRows[static_cast<size_t>(row)]; }
  KQTextInputControl* SlotDescription() const { return mSlotDescription; }
  KQTextInputControl* PresetDescription() const { return mPresetDescription; }
  KQFaderControl* SlotScroll() const { return mSlotScroll; }
  KQTextButtonControl* LoadButton() const { return mLoadButton; }
  KQTextButtonControl* SaveButton() const { return mSaveButton; }
  KQTextButtonControl* DeletePresetButton() const { return mDeletePresetButton; }
  KQTextButtonControl* DeleteSlotButton() const { return mDeleteSlotButton; }

 private:
  // Where the slot and the preset letter stand in a code (the bank's is first).
  static constexpr int kSlotLetter = 1, kPresetLetter = 2;
  using Rows = std::array<KQTextInputControl*, kVisibleRows>;
  using Records = std::array<PresetRecord, kNumPresetsPerSlot>;

  void BuildChildren(const TextStyle& style);
  // Adds a child whose events come to OnControlEvent.
  template <class T>
  T* AddTagged(T* child, int32_t tag);
  // Index of the selected row, -1 for none.
  static int SelectedRow(const Rows& rows);
  void SelectOnly(Rows& rows, int row);
  void FillRows(Rows& rows, const Records& records, int offset, KQTextInputControl* description, int selected);
  // A name or description typed for slot `index` (or preset `index` of the selected slot), into its record and
  // file. A file that cannot be written keeps the record at its last good content, and the rows show that again.
  void EditRecord(bool slot, int index, bool description, std::string_view text);
  void SetCurrentCode(std::string_view code);
  void StepCode(int letter, int step);
  void SetCodeLetter(int letter, char value);
  // The plug-in's state from `chunk`, then every control and the host told. A chunk that does not read is
  // undone (the state written just before goes back) and gives false.
  bool RestoreState(std::span<const uint8_t> chunk);
  void Save(int32_t x, int32_t y);
  void AskDelete(bool slot, int32_t x, int32_t y);
  void DeleteSelectedPreset(int32_t x, int32_t y);
  void DeleteSelectedSlot(int32_t x, int32_t y);
  // Information in the pop-up at (x, y), or centred for (-1, -1).
  void Inform(const char* text, int32_t x = -1, int32_t y = -1, int autoCloseMs = 0);

  KQPopup* mPopup;
  PresetManagerLink* mLink = nullptr;
  FilePath mSelectedPresetPath;
  std::string mSelectedPresetCode;
  FilePath mSelectedSlotPath;
  std::string mProductName;
  int32_t mLastTag = -1;
  uint8_t mLoading = 0;
  KQMultiTextControl* mBank = nullptr;
  KQOnOffControl* mUiLock = nullptr;
  Rows mSlotRows{};
  Rows mPresetRows{};
  KQTextInputControl* mSlotDescription = nullptr;
  KQTextInputControl* mPresetDescription = nullptr;
  KQTextButtonControl* mDeleteSlotButton = nullptr;
  KQTextButtonControl* mLoadButton = nullptr;
  KQTextButtonControl* mSaveButton = nullptr;
  KQTextButtonControl* mDeletePresetButton = nullptr;
  PresetRecord mEditRecord{};
  PresetRecord mLoadedHeader = PresetRecord::Preset();
  std::string mCurrentCode{kDefaultPresetCode};
  Records mPresetRecords{};
  Records mSlotRecords{};
  KQFaderControl* mSlotScroll = nullptr;
  KQFaderControl* mPresetScroll = nullptr;
  TextStyle mLetterStyle;
};
