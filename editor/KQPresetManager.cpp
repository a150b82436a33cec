/*
 * Runs a window that browses, edits, loads, saves and deletes preset files in two banks. Child
 * controls send their events to OnControlEvent, which works out the paths and code of the
 * selection and then hands over to a load, save, delete, edit or scroll step. The rows are a
 * ten-line view of two record arrays in memory: reloads fill the arrays from disk, and edits pass
 * through them to the files. The window's buttons use the paths stored by the latest event, so
 * OnControlEvent has to run before their handlers.
 */
#include "editor/KQPresetManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/ChunkBuffer.h"
#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQButtonControls.h"
#include "gui/KQKnobControls.h"
#include "gui/KQOnOffControl.h"
#include "gui/KQPopup.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"

namespace {

constexpr const char* kPresetNotFound = "Preset not found or no slot/preset selected !";
constexpr const char* kFileTooSmall = "Error reading preset (file too small) !";
constexpr const char* kReadError = "Error reading preset !";
constexpr const char* kSaveError = "Error saving preset or no slot/preset selected !";
constexpr const char* kSaved = "Saved successfully.";
constexpr const char* kDeleted = "Deleted successfully.";

// Rows beyond the visible ten: the fader's travel covers the first visible index 0 .. 16.
constexpr int kScrollRange = kNumPresetSlots - KQPresetManager::kVisibleRows;
// A row is 14 high on a pitch of 16, which leaves a gap of 2 between rows.
constexpr int kRowPitch = 16, kRowHeight = 14;

// The fader is inverted: value 1.0 is the top of the list. A value of 0.5 gives floor(0.5 × 16) =
// 8, and 0.9 gives floor(1.6) = 1. Because of the floor, offset 16 is reached at the very bottom,
// value 0. The clamps keep the result usable as an array offset.
int ScrollOffset(const KQFaderControl* fader) {
  const double v = std::clamp(fader->GetValue(), 0.0, 1.0);
  return std::clamp(static_cast<int>(std::floor((1.0 - v) * kScrollRange)), 0, kScrollRange);
}

// Why a preset file gave no state; `missing` where there was none to read.
const char* ReadFailure(PresetFileStatus status, const char* missing) {
  switch (status) {
    case PresetFileStatus::kWrongSize: return kFileTooSmall;
    case PresetFileStatus::kTooLarge:
    case PresetFileStatus::kReadFailed: return kReadError;
    // Callers ask after a status other than kOk, so what lands here is a file that was not there,
    // or a status without a text of its own.
    default: return missing;
  }
}

// A view, not a copy: the chunk has to stay alive and unchanged while the span is in use.
std::span<const uint8_t> Bytes(const ChunkBuffer& chunk) {
  return std::span<const uint8_t>(chunk.Data(), static_cast<size_t>(chunk.Size()));
}

}  // namespace

KQPresetManager::KQPresetManager(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look,
                                 KQPopup* popup, const char* productName)
    : KQWindow(plug, rect, style, look, "PRESET MANAGER"),
      mPopup(popup),
      mProductName(productName ? productName : "") {
  // Both lists start with placeholder records. Nothing is read from disk here; the rows show the
  // files after ReloadSlots and ReloadPresets.
  mSlotRecords.fill(PresetRecord::Slot());
  mPresetRecords.fill(PresetRecord::Preset());
  mLetterStyle = mText;
  BuildChildren(style);
  // Has to follow BuildChildren, since it uses the bank switch, rows, fields and buttons through
  // their pointers.
  ApplyBankLock();
}

// Returns the child with its own type, so that the result can go straight into a typed member. The
// callback holds a bare `this`, so no child may send an event after the window is gone.
template <class T>
T* KQPresetManager::AddTagged(T* child, int32_t tag) {
  child->SetTag(tag);
  child->SetCallback([this](int32_t t, ECallbackEvent e, int32_t x, int32_t y) { OnControlEvent(t, e, x, y); });
  AddChild(child);
  return child;
}

// Lays out everything relative to the window's rectangle and the text size s. The upper controls
// hang from the top edge and the buttons from the bottom edge, so a taller window widens the space
// between them.
void KQPresetManager::BuildChildren(const TextStyle& style) {
  const int L = mRECT.left, T = mRECT.top, B = mRECT.bottom, s = style.size;
  IPlugBase* plug = mPlug;
  TextStyle left = style;
  left.align = kAlignNear;

  mBank = AddTagged(new KQMultiTextControl(plug, Rect(L + 10, T + s + 14, L + 160, T + s + 29), -1, style, mLook),
                    kPmTagBank);
  mBank->SetDisplayText(0, "USER");
  mBank->SetDisplayText(1, "FACTORY");
  mBank->SetHelpText("User / factory presets\nSwitches between the user defined and developer delivered presets.");
  mUiLock = AddTagged(new KQOnOffControl(plug, Rect(L + 170, T + s + 14, L + 250, T + s + 29), -1, style, mLook),
                      kPmTagUiLock);
  mUiLock->SetCaptions("UI LOCK ON", "UI LOCK OFF");
  mUiLock->SetHelpText("UI Lock\nLocks the settings of the UI while loading a preset.");
  AddChild(new KQTextControl(plug, Rect(L + 10, T + s + 34, L + 195, T + s + 48), mLook, left, "SLOTS"));
  AddChild(new KQTextControl(plug, Rect(L + 235, T + s + 34, L + 420, T + s + 48), mLook, left, "PRESETS"));

  const int y0 = T + s + 51;
  // Rows get consecutive tags, from which OnControlEvent recovers the row: slot row 3 has tag 1003
  // + 3 = 1006. The tag ranges must therefore stay at least kVisibleRows long and must not
  // overlap.
  auto makeRow = [&](int x1, int x2, int row, int32_t tag) {
    const int y = y0 + row * kRowPitch;
    auto* r = AddTagged(new KQTextInputControl(plug, Rect(x1, y, x2, y + kRowHeight), -1, left, mLook,
                                               kRowTextLength + 1, -1, "-"),
                        tag);
    r->SetSelectable(true);
    r->DisableHostMenu();
    return r;
  };
  for (int row = 0; row < kVisibleRows; ++row) mSlotRows[row] = makeRow(L + 25, L + 195, row, kPmTagSlotRow + row);
  for (int row = 0; row < kVisibleRows; ++row) {
    mPresetRows[row] = makeRow(L + 250, L + 420, row, kPmTagPresetRow + row);
    // A double click on a preset row loads the preset, so it must not open the text entry as well.
    mPresetRows[row]->SetDoubleClickOpensEntry(false);
  }
  // The selection lives in the rows themselves. Without these two calls SelectedSlot and
  // SelectedPreset would give -1 until the first click.
  mSlotRows[0]->SetSelected(true);
  mPresetRows[0]->SetSelected(true);

  const BitmapRef& handle = mLook->Bitmap(kLookFader);
  auto makeScroll = [&](int x, int32_t tag) {
    // The length 160 equals ten rows at a pitch of 16, so the fader runs beside the whole list.
    auto* f = AddTagged(new KQFaderControl(plug, x, y0, 160, -1, handle, mLook, KQFaderControl::kVertical), tag);
    // Value 1.0 is the top of the list, offset 0.
    f->SetValue(1.0);
    f->SetEntryDisabled(true);
    f->DisableHostMenu();
    return f;
  };
  mSlotScroll = makeScroll(L + 195, kPmTagSlotScroll);
  mPresetScroll = makeScroll(L + 420, kPmTagPresetScroll);

  // Measured from the top of the last row: with 9 × 16 = 144, the field runs from y0 + 165 to y0 +
  // 207, below the row's end at y0 + 158.
  const int descTop = y0 + 9 * kRowPitch + 21, descBottom = y0 + 9 * kRowPitch + 63;
  auto makeDescription = [&](int x1, int x2, int32_t tag) {
    // The field keeps what the header's description field holds (line breaks as CR LF, UTF-8 bytes), and the
    // entry takes at most kDescriptionLength characters.
    auto* d = AddTagged(new KQTextInputControl(plug, Rect(x1, descTop, x2, descBottom), -1, left, mLook,
                                               static_cast<int32_t>(PresetRecord::kDescriptionSize), -1, "-"),
                        tag);
    d->SetTextEntryLength(kDescriptionLength);
    d->SetCrLfLineBreaks(true);
    d->SetMultiline(true);
    d->DisableHostMenu();
    return d;
  };
  mSlotDescription = makeDescription(L + 10, L + 195, kPmTagSlotDescription);
  mPresetDescription = makeDescription(L + 235, L + 420, kPmTagPresetDescription);

  // Buttons are s + 4 high and end 10 above the window's bottom edge.
  const int buttonTop = B - s - 14, buttonBottom = B - 10;
  auto makeButton = [&](int x1, int x2, const char* caption, int32_t tag, const char* help) {
    auto* b = AddTagged(new KQTextButtonControl(plug, Rect(x1, buttonTop, x2, buttonBottom), mLook, &style, caption),
                        tag);
    b->SetHelpText(help);
    return b;
  };
  mDeleteSlotButton = makeButton(L + 10, L + 60, "DELETE", kPmTagDeleteSlot,
                                 "Delete slot\nDeletes the current slot with all of its presets.");
  mLoadButton = makeButton(L + 235, L + 285, "LOAD", kPmTagLoad, "Load preset\nLoads the selected preset.");
  mSaveButton = makeButton(L + 290, L + 340, "SAVE", kPmTagSave,
                           "Save preset\nSaves and overwrites the current preset to the selected slot and preset.");
  mDeletePresetButton =
      makeButton(L + 345, L + 395, "DELETE", kPmTagDeletePreset, "Delete Preset\nDeletes the selected preset.");
}

// ---- Selection and paths --------------------------------------------------------------------------------------

PresetBank KQPresetManager::Bank() const { return mBank->GetValue() != 0.0 ? PresetBank::kFactory : PresetBank::kUser; }

int KQPresetManager::SlotOffset() const { return ScrollOffset(mSlotScroll); }

int KQPresetManager::PresetOffset() const { return ScrollOffset(mPresetScroll); }

// Gives the first selected row from the top. If two rows are selected for a moment, the upper one
// wins until SelectOnly has cleared the others.
int KQPresetManager::SelectedRow(const Rows& rows) {
  for (int row = 0; row < kVisibleRows; ++row) {
    if (rows[row]->IsSelected()) return row;
  }
  return -1;
}

// The selection belongs to the row, not to the slot: row 3 at offset 5 is slot 8, letter I, and
// after scrolling to offset 6 the same row means slot 9.
int KQPresetManager::SelectedSlot() const {
  const int row = SelectedRow(mSlotRows);
  return row < 0 ? -1 : SlotOffset() + row;
}

int KQPresetManager::SelectedPreset() const {
  const int row = SelectedRow(mPresetRows);
  return row < 0 || SelectedSlot() < 0 ? -1 : PresetOffset() + row;
}

// The leading :: picks the free function, which this member would otherwise hide. With no slot
// selected, the index passed on is -1.
FilePath KQPresetManager::SlotFilePath() const { return ::SlotFilePath(Bank(), SelectedSlot()); }

FilePath KQPresetManager::PresetFilePath(std::string* code) const {
  return ::PresetFilePath(Bank(), SelectedSlot(), SelectedPreset(), code);
}

bool KQPresetManager::UiLockOn() const { return mUiLock->IsOn(); }

// Clears the other rows but does not select `row`; its own flag stays as the control left it.
void KQPresetManager::SelectOnly(Rows& rows, int row) {
  for (int r = 0; r < kVisibleRows; ++r) {
    if (r != row) rows[r]->SetSelected(false);
  }
}

// ---- Lists --------------------------------------------------------------------------------------------------

void KQPresetManager::ReloadSlots() {
  // Starts from placeholders, so a slot without a readable file does not keep the record of the
  // bank shown before.
  mSlotRecords.fill(PresetRecord::Slot());
  for (int slot = 0; slot < kNumPresetSlots; ++slot) {
    PresetRecord record;
    if (ReadSlotRecord(::SlotFilePath(Bank(), slot), record) == PresetFileStatus::kOk) mSlotRecords[slot] = record;
  }
  FillSlotRows();
}

// Needs the bank, the slot scroll and the slot selection to be up to date, as they decide which
// files are read. With no slot selected, all records stay placeholders.
void KQPresetManager::ReloadPresets() {
  mPresetRecords.fill(PresetRecord::Preset());
  if (const int slot = SelectedSlot(); slot >= 0) {
    for (int preset = 0; preset < kNumPresetsPerSlot; ++preset) {
      PresetRecord record;
      // Reads just the header of each file; the state is read when the preset is loaded.
      if (ReadPresetHeader(::PresetFilePath(Bank(), slot, preset), record) == PresetFileStatus::kOk) {
        mPresetRecords[preset] = record;
      }
    }
  }
  FillPresetRows();
}

// `offset` is at most 16, so the last row reads index 16 + 9 = 25, the end of the 26 records.
// `selected` is an index into the records, not a row.
void KQPresetManager::FillRows(Rows& rows, const Records& records, int offset, KQTextInputControl* description,
                               int selected) {
  for (int row = 0; row < kVisibleRows; ++row) {
    // The name is cut for display alone; the record keeps its full length.
    rows[row]->SetText(std::string(records[static_cast<size_t>(offset + row)].Name().substr(0, kRowTextLength)).c_str());
  }
  // Without a selection the description field keeps the text it has.
  if (selected >= 0) description->SetText(std::string(records[static_cast<size_t>(selected)].Description()).c_str());
  MarkDirty(false);
}

void KQPresetManager::FillSlotRows() { FillRows(mSlotRows, mSlotRecords, SlotOffset(), mSlotDescription, SelectedSlot()); }

void KQPresetManager::FillPresetRows() {
  FillRows(mPresetRows, mPresetRecords, PresetOffset(), mPresetDescription, SelectedPreset());
}

void KQPresetManager::ApplyBankLock() {
  const bool factory = Bank() == PresetBank::kFactory;
  // LOAD is not in this list, so factory presets can still be loaded.
  for (KQTextButtonControl* b : {mDeleteSlotButton, mSaveButton, mDeletePresetButton}) b->Hide(factory);
  for (KQTextInputControl* row : mSlotRows) row->SetEntryDisabled(factory);
  for (KQTextInputControl* row : mPresetRows) row->SetEntryDisabled(factory);
  mSlotDescription->SetEntryDisabled(factory);
  mPresetDescription->SetEntryDisabled(factory);
  MarkDirty(false);
}

// ---- Writing headers ------------------------------------------------------------------------------------------

bool KQPresetManager::RewriteSlotFile(int slot) {
  // An index out of range counts as success: there is nothing to write, and EditRecord must not
  // take it for a failed write and undo the edit.
  if (slot < 0 || slot >= kNumPresetSlots) return true;
  if (WriteSlotFile(::SlotFilePath(Bank(), slot), mSlotRecords[slot]) == PresetFileStatus::kOk) return true;
  Inform("Error modifying slot !");
  return false;
}

bool KQPresetManager::RewritePresetHeader(int preset) {
  const int slot = SelectedSlot();
  // No selected slot or an index out of range means there is no file to rewrite, which is not a
  // failure.
  if (slot < 0 || preset < 0 || preset >= kNumPresetsPerSlot) return true;
  // Only a failed write is an error; a position without a readable file keeps its name in memory only.
  if (::RewritePresetHeader(::PresetFilePath(Bank(), slot, preset), mPresetRecords[preset]) !=
      PresetFileStatus::kWriteFailed) {
    return true;
  }
  Inform("Error modifying preset !");
  return false;
}

// The record changes first because the rewrite functions take what they write from the record
// arrays. `record` is a reference into the array and `kept` a copy, so a failed write can put the
// old content back.
void KQPresetManager::EditRecord(bool slot, int index, bool description, std::string_view text) {
  PresetRecord& record = slot ? mSlotRecords[static_cast<size_t>(index)] : mPresetRecords[static_cast<size_t>(index)];
  const PresetRecord kept = record;
  if (description) {
    record.SetDescription(text);
  } else {
    record.SetName(text);
  }
  // Slot files and preset headers have separate writers; both give true when there is nothing to
  // undo.
  if (slot ? RewriteSlotFile(index) : RewritePresetHeader(index)) return;
  record = kept;
  if (slot) {
    FillSlotRows();
  } else {
    FillPresetRows();
  }
}

// ---- Loading ----------------------------------------------------------------------------------------------------

void KQPresetManager::SetCurrentCode(std::string_view code) {
  mCurrentCode = code;
  // The link gets each new code right away; without a link the code stays in this window alone.
  if (mLink) mLink->StorePresetCode(code);
}

bool KQPresetManager::RestoreState(std::span<const uint8_t> chunk) {
  ChunkBuffer before;
  // Taken before anything is read, because ReadState works directly on the plug-in and a failed
  // read can leave it half changed.
  mPlug->WriteState(&before);
  const ChunkBuffer state(chunk.data(), static_cast<int>(chunk.size()));
  const int end = mPlug->ReadState(&state, 0);
  // A positive result is a full read, a negative one a read that broke off. Zero also counts as
  // failure, but neither the rollback nor the control update runs for it.
  const bool restored = end > 0;
  // A chunk cut short has changed part of the state already: the state from just before goes back whole.
  if (end < 0) mPlug->ReadState(&before, 0);
  if (end != 0) {
    if (IGraphics* g = GetGUI()) {
      // Runs after a rollback too, so that the controls show the parameters as they stand now.
      for (int i = 0; i < mPlug->NParams(); ++i) g->SetControlsFromParam(i, mPlug->GetParam(i)->GetNormalized());
    }
  }
  // The host is told after a successful read, not after a rollback.
  if (restored) mPlug->ReportParamsToHost();
  return restored;
}

void KQPresetManager::LoadSelectedPreset(int32_t x, int32_t y) {
  // While this is set, LoadPresetByCode returns at once, so a load cannot start inside another.
  mLoading = 1;
  const int preset = SelectedPreset();
  std::vector<uint8_t> chunk;
  PresetRecord header;
  const PresetFileStatus status =
      preset < 0 ? PresetFileStatus::kMissing : ReadPresetChunk(mSelectedPresetPath, chunk, &header);
  if (status != PresetFileStatus::kOk) {
    Inform(ReadFailure(status, kPresetNotFound), x, y);
  } else if (!RestoreState(chunk)) {
    Inform(kReadError, x, y);
  } else {
    mPresetRecords[preset] = header;
    // A later Save into an empty position takes its name and description from here, so loading a
    // preset and saving it elsewhere carries its texts along.
    mEditRecord = header;
    mLoadedHeader = header;
    SetCurrentCode(mSelectedPresetCode);
    FillPresetRows();
    Notify(kValueChanged, x, y);
  }
  // Still set during Notify above, so a handler that calls LoadPresetByCode from there is ignored.
  mLoading = 0;
}

void KQPresetManager::LoadPresetByCode(std::string_view code, bool headerOnly) {
  if (mLoading || !IsValidPresetCode(code)) return;
  mLoading = 1;
  const FilePath path = PresetFilePathFromCode(code);
  PresetRecord header;
  std::vector<uint8_t> chunk;
  const PresetFileStatus status = headerOnly ? ReadPresetHeader(path, header) : ReadPresetChunk(path, chunk, &header);
  bool changed = true;
  if (status != PresetFileStatus::kOk) {
    // A position without a readable file still becomes current, with a placeholder header and the
    // plug-in's state untouched. This lets the arrows step across empty positions: from FAB over
    // an empty FAC to FAD.
    mLoadedHeader = PresetRecord::Preset();
  } else if (headerOnly || RestoreState(chunk)) {
    mLoadedHeader = header;
  } else {
    // The file was read but its state was not accepted, so code and header stay at the last good
    // load.
    changed = false;
    Inform(kReadError);
  }
  if (changed) SetCurrentCode(code);
  // Cleared before Notify, so a handler that asks Loading() gets false and may start another load.
  mLoading = 0;
  if (changed) Notify(kValueChanged, 0, 0);
}

void KQPresetManager::StepCode(int letter, int step) {
  // Checked before indexing, since the code must have a character at `letter`.
  if (!IsValidPresetCode(mCurrentCode)) return;
  // FAA with the last letter stepped by +1 gives FAB. From FAZ the letter after Z is '[', and from
  // FAA downwards it is '@'; LoadPresetByCode turns both away.
  SetCodeLetter(letter, static_cast<char>(mCurrentCode[static_cast<size_t>(letter)] + step));
}

void KQPresetManager::SetCodeLetter(int letter, char value) {
  // Works on a copy, so mCurrentCode changes only if the load accepts the new code.
  std::string code = mCurrentCode;
  if (!IsValidPresetCode(code)) return;
  code[static_cast<size_t>(letter)] = value;
  LoadPresetByCode(code, false);
}

bool KQPresetManager::SaveQuickPreset(char letter) {
  ChunkBuffer state;
  const bool written =
      mPlug->WriteState(&state) && WriteQuickPreset(QuickPresetFilePath(letter), Bytes(state)) == PresetFileStatus::kOk;
  // Only the confirmation is given a closing time; the error passes 0.
  Inform(written ? kSaved : "Error saving preset !", -1, -1, written ? kConfirmationMs : 0);
  return written;
}

bool KQPresetManager::LoadQuickPreset(char letter) {
  mLoading = 1;
  std::vector<uint8_t> chunk;
  const PresetFileStatus status = ReadQuickPreset(QuickPresetFilePath(letter), chunk);
  // Two separate failures: a bad status concerns the file, while a false `loaded` with kOk means
  // the state inside it was not accepted. Each has its message below.
  const bool loaded = status == PresetFileStatus::kOk && RestoreState(chunk);
  if (status != PresetFileStatus::kOk) {
    Inform(ReadFailure(status, "Preset not found !"));
  } else if (!loaded) {
    Inform(kReadError);
  }
  mLoading = 0;
  return loaded;
}

// ---- Saving and deleting ------------------------------------------------------------------------------------

void KQPresetManager::Save(int32_t x, int32_t y) {
  const int preset = SelectedPreset();
  if (preset < 0) {
    Inform(kSaveError, x, y);
    return;
  }
  // The record changes in memory only once its file holds it.
  PresetRecord record = mPresetRecords[preset];
  // A position that still has its placeholder name takes the name last typed or loaded, or
  // "(unnamed)" if there is none. A position with a real name keeps it when overwritten.
  if (record.Name() == "(empty)") record.SetName(mEditRecord.Name().empty() ? "(unnamed)" : mEditRecord.Name());
  // The description follows the same rule, except that the placeholder stays when there is nothing
  // to replace it.
  if (record.Description() == "(no description)" && !mEditRecord.Description().empty()) {
    record.SetDescription(mEditRecord.Description());
  }
  ChunkBuffer state;
  const bool written =
      mPlug->WriteState(&state) && WritePresetFile(mSelectedPresetPath, record, Bytes(state)) == PresetFileStatus::kOk;
  if (!written) {
    Inform(kSaveError, x, y);
    return;
  }
  mPresetRecords[preset] = record;
  FillPresetRows();
  // The file now holds the plug-in's present state, so the saved preset becomes the current one,
  // just as after a load.
  mLoadedHeader = record;
  SetCurrentCode(mSelectedPresetCode);
  Notify(kValueChanged, x, y);
  Inform(kSaved, x, y, kConfirmationMs);
}

void KQPresetManager::AskDelete(bool slot, int32_t x, int32_t y) {
  // Checked before asking, so the user is not asked about a file that does not exist.
  if (!IsRegularFile(slot ? mSelectedSlotPath : mSelectedPresetPath)) {
    Inform(slot ? "Slot not found or no slot selected !" : kPresetNotFound, x, y);
    return;
  }
  // Without a pop-up there is nobody to ask, and nothing is deleted.
  if (!mPopup) return;
  mPopup->ShowMessage("QUESTION",
                      slot ? "Do you really want to delete the slot and all of its presets ?"
                           : "Do you really want to delete the preset ?",
                      kPopupQuestion, x, y);
  // Set after showing, which clears the answer callback.
  mPopup->SetCallback([this](int32_t tag, ECallbackEvent, int32_t ax, int32_t ay) { OnDeleteAnswer(tag, ax, ay); });
}

// The answer does not say which question it belongs to; mLastTag, left by the DELETE click, does.
// That tag and the stored paths must still be those of the click when the answer arrives.
void KQPresetManager::OnDeleteAnswer(int32_t tag, int32_t x, int32_t y) {
  if (tag != kPopupYes) return;
  if (mLastTag == kPmTagDeletePreset) DeleteSelectedPreset(x, y);
  if (mLastTag == kPmTagDeleteSlot) DeleteSelectedSlot(x, y);
}

void KQPresetManager::DeleteSelectedPreset(int32_t x, int32_t y) {
  const int preset = SelectedPreset();
  if (preset < 0 || !DeleteRegularFile(mSelectedPresetPath)) {
    Inform("Error deleting the preset !", x, y);
    return;
  }
  // The placeholder goes in only after the file is gone, so a failed deletion leaves the row as it
  // was.
  mPresetRecords[preset] = PresetRecord::Preset();
  FillPresetRows();
  // If the deleted preset is the current one, its header becomes a placeholder as well. The
  // current code and the plug-in's state stay.
  if (mSelectedPresetCode == mCurrentCode) mLoadedHeader = mPresetRecords[preset];
  Notify(kValueChanged, x, y);
  Inform(kDeleted, x, y, kConfirmationMs);
}

// Deletes the presets first and the slot's own file last, so the slot keeps its name as long as
// one of its presets could not be deleted.
void KQPresetManager::DeleteSelectedSlot(int32_t x, int32_t y) {
  const int slot = SelectedSlot();
  if (slot < 0) return;
  bool failed = false;
  for (int preset = 0; preset < kNumPresetsPerSlot; ++preset) {
    std::string code;
    const FilePath path = ::PresetFilePath(Bank(), slot, preset, &code);
    if (!IsRegularFile(path)) continue;
    if (!DeleteRegularFile(path)) {
      // Goes on with the other presets. If the second of three files fails, the first and third
      // are gone, the second keeps its record, and the slot file stays.
      failed = true;
      continue;
    }
    mPresetRecords[preset] = PresetRecord::Preset();
    // The code comes from the path call for this preset, so the header is reset just when the
    // current preset is among those deleted.
    if (code == mCurrentCode) mLoadedHeader = mPresetRecords[preset];
    Notify(kValueChanged, x, y);
  }
  FillPresetRows();
  if (failed) {
    Inform("Error deleting the presets, slot not deleted !", x, y);
  } else if (!DeleteRegularFile(mSelectedSlotPath)) {
    Inform("Error deleting the slot !", x, y);
  } else {
    mSlotRecords[slot] = PresetRecord::Slot();
    FillSlotRows();
    Inform(kDeleted, x, y, kConfirmationMs);
  }
}

void KQPresetManager::Inform(const char* text, int32_t x, int32_t y, int autoCloseMs) {
  // Without a pop-up, messages are dropped and the operation carries on.
  if (mPopup) mPopup->ShowMessage("INFO", text, kPopupInfo, x, y, autoCloseMs);
}

// ---- Events -----------------------------------------------------------------------------------------------------

void KQPresetManager::OnControlEvent(int32_t tag, ECallbackEvent event, int32_t x, int32_t y) {
  mLastTag = tag;
  // Cleared first so that no code from an earlier event can remain. Code and paths are worked out
  // before the event is handled; after a click that moves the selection they may still name the
  // old position, and the next event, such as LOAD, renews them.
  mSelectedPresetCode.clear();
  mSelectedPresetPath = PresetFilePath(&mSelectedPresetCode);
  mSelectedSlotPath = SlotFilePath();
  const bool text = event == kValueChanged;

  // These four act on whatever event the button sends, without looking at its type.
  if (tag == kPmTagLoad || tag == kPmTagSave || tag == kPmTagDeletePreset || tag == kPmTagDeleteSlot) {
    // The pop-up these open takes the release.
    ReleaseChildCapture();
    if (tag == kPmTagLoad) LoadSelectedPreset(x, y);
    if (tag == kPmTagSave) Save(x, y);
    if (tag == kPmTagDeletePreset || tag == kPmTagDeleteSlot) AskDelete(tag == kPmTagDeleteSlot, x, y);
    return;
  }
  if (tag >= kPmTagSlotRow && tag < kPmTagSlotRow + kVisibleRows) {
    const int row = tag - kPmTagSlotRow;
    if (event == kClicked) {
      SelectOnly(mSlotRows, row);
      FillSlotRows();
      // The preset list belongs to the selected slot, so a new slot means reading its headers from
      // disk.
      ReloadPresets();
    } else if (text) {
      // The row that was edited names its own slot, selected or not.
      EditRecord(true, SlotOffset() + row, false, mSlotRows[row]->GetText());
    }
    return;
  }
  if (tag >= kPmTagPresetRow && tag < kPmTagPresetRow + kVisibleRows) {
    const int row = tag - kPmTagPresetRow;
    if (event == kClicked) {
      SelectOnly(mPresetRows, row);
      // Selecting a preset does not change the records, so filling the rows and description from
      // memory is enough.
      FillPresetRows();
    } else if (event == kDoubleClicked) {
      LoadSelectedPreset(x, y);
    } else if (text) {
      // Remembered even with no slot selected, so a later Save into an empty position can use the
      // typed name.
      mEditRecord.SetName(mPresetRows[row]->GetText());
      if (SelectedSlot() >= 0) EditRecord(false, PresetOffset() + row, false, mPresetRows[row]->GetText());
    }
    return;
  }
  if (!text) return;
  switch (tag) {
    case kPmTagSlotDescription:
      if (const int slot = SelectedSlot(); slot >= 0) {
        EditRecord(true, slot, true, mSlotDescription->GetText());
      }
      break;
    case kPmTagPresetDescription:
      mEditRecord.SetDescription(mPresetDescription->GetText());
      // Passes the text as mEditRecord stored it, so both records start from the same content.
      if (const int preset = SelectedPreset(); preset >= 0) EditRecord(false, preset, true, mEditRecord.Description());
      break;
    case kPmTagSlotScroll:
      // The selected row now stands for another slot, so its description and the whole preset list
      // change with the scroll.
      FillSlotRows();
      ReloadPresets();
      break;
    // All preset headers of the slot are already in memory, so scrolling here needs no disk
    // access.
    case kPmTagPresetScroll: FillPresetRows(); break;
    case kPmTagBank:
      // Row selection and scroll positions carry over to the other bank. The current code does not
      // change, since browsing a bank loads nothing.
      ReloadSlots();
      ReloadPresets();
      ApplyBankLock();
      break;
    case kPmTagUiLock:
      // Read by the state reader, possibly on the host's thread: handed over rather than read from here.
      if (mLink) mLink->StoreUiLock(UiLockOn());
      break;
    default: break;
  }
}

// ---- Drawing ----------------------------------------------------------------------------------------------------

bool KQPresetManager::Draw(IGraphics* g) {
  if (!shown || IsHidden()) return true;
  // The base window draws first, so the letters below end up on top of it.
  KQWindow::Draw(g);
  // Taken from the look at each drawing, so a changed main colour shows the next time.
  mLetterStyle.color = mLook->main;
  const int slotOffset = SlotOffset(), presetOffset = PresetOffset();
  for (int row = 0; row < kVisibleRows; ++row) {
    const Rect& slotRow = mSlotRows[row]->GetRECT();
    const Rect& presetRow = mPresetRows[row]->GetRECT();
    // Index 0 gives A and 25 gives Z; at offset 16 the last row is 16 + 9 = 25. An index past the
    // end would give a blank.
    const auto letter = [](int index) { return index < kNumPresetSlots ? static_cast<char>('A' + index) : ' '; };
    const char slotLetter[2] = {letter(slotOffset + row), 0};
    const char presetLetter[2] = {letter(presetOffset + row), 0};
    // A strip 10 wide beside the row, ending 5 before its left edge. Slot rows start at L + 25, so
    // their letters stand between L + 10 and L + 20.
    Rect r(slotRow.left - 15, slotRow.top, slotRow.left - 5, slotRow.bottom);
    g->DrawText(mLetterStyle, slotLetter, r);
    r = Rect(presetRow.left - 15, presetRow.top, presetRow.left - 5, presetRow.bottom);
    g->DrawText(mLetterStyle, presetLetter, r);
  }
  return true;
}
