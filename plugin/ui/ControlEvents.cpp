// Varomindel::HandleControlEvent: what the editor's buttons, the quick-preset row, the A/B switch, the logos and
// the preset manager do, routed by event and tag through one table to a small handler each. Editor thread only.
#include <algorithm>
#include <iterator>
#include <string>

#include "editor/KQPresetManager.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQPopup.h"
#include "gui/KQSwitchControls.h"
#include "plugin/Varomindel.h"
#include "vocab/EditorTags.h"

class ControlEvents {
public:
  using Handler = void (*)(Varomindel& plug, int32_t tag);

  struct Route {
    IControl::ECallbackEvent event;
    int32_t firstTag, lastTag;
    Handler handler;
  };

  static void Dispatch(Varomindel& plug, int32_t tag, IControl::ECallbackEvent event);

  // ---- Presets ----------------------------------------------------------------------------------------------
  // Opening fills the lists first; closing leaves them as they are.
  static void TogglePresetManager(Varomindel& plug, int32_t) {
    KQPresetManager* manager = plug.mPresetManager;
    if (!manager) return;
    const bool shown = manager->IsShown();
    if (!shown) {
      manager->ReloadSlots();
      manager->ReloadPresets();
      manager->ApplyBankLock();
    }
    if (manager->IsShown() == shown) manager->Show(!shown);
  }
  static char QuickLetter(int32_t tag) { return static_cast<char>('A' + tag - kTagQuickPresetA); }
  // A held button saves, then its release loads what it saved: both move the A/B memory.
  static void LoadQuickPreset(Varomindel& plug, int32_t tag) {
    if (plug.mPresetManager && plug.mPresetManager->LoadQuickPreset(QuickLetter(tag))) {
      plug.mCompare.Remember(QuickLetter(tag));
    }
  }
  static void SaveQuickPreset(Varomindel& plug, int32_t tag) {
    if (plug.mPresetManager && plug.mPresetManager->SaveQuickPreset(QuickLetter(tag))) {
      plug.mCompare.Remember(QuickLetter(tag));
    }
  }
  // "B" loads the newer of the last two quick presets, "A" the older; the memory stays.
  static void CompareAB(Varomindel& plug, int32_t) {
    const auto& memory = plug.mCompare;
    if (!plug.mPresetManager || !memory.older || !memory.newer) return;
    const bool b = plug.mCompareAB && plug.mCompareAB->GetValue() != 0.0;
    plug.mPresetManager->LoadQuickPreset(b ? memory.newer : memory.older);
  }
  // The four arrows in tag order: a click steps, a hold goes to the end the arrow points to.
  using Move = void (*)(KQPresetManager& manager);
  struct Arrow {
    Move step, end;
  };
  static constexpr Arrow kArrows[] = {
      {[](KQPresetManager& m) { m.PreviousSlot(); }, [](KQPresetManager& m) { m.FirstSlot(); }},
      {[](KQPresetManager& m) { m.PreviousPreset(); }, [](KQPresetManager& m) { m.FirstPreset(); }},
      {[](KQPresetManager& m) { m.NextPreset(); }, [](KQPresetManager& m) { m.LastPreset(); }},
      {[](KQPresetManager& m) { m.NextSlot(); }, [](KQPresetManager& m) { m.LastSlot(); }},
  };
  static void Navigate(Varomindel& plug, int32_t tag) {
    if (plug.mPresetManager) kArrows[tag - kTagPreviousSlot].step(*plug.mPresetManager);
  }
  static void NavigateToEnd(Varomindel& plug, int32_t tag) {
    if (plug.mPresetManager) kArrows[tag - kTagPreviousSlot].end(*plug.mPresetManager);
  }
  // The preset manager loaded, saved or deleted: its code and name into the preset row.
  static void ShowPresetName(Varomindel& plug, int32_t) {
    if (!plug.mPresetManager || !plug.mPresetName) return;
    const std::string text =
        plug.mPresetManager->CurrentCode() + " " + std::string(plug.mPresetManager->LoadedHeader().Name());
    plug.mPresetName->SetText(text.c_str());
  }
  static void ShowAbout(Varomindel& plug, int32_t) {
    if (plug.mAboutBox) plug.mAboutBox->ShowAbout();
  }

  // ---- Filters ----------------------------------------------------------------------------------------------
  // Every step, ADD and DELETE start from the clamped "Filter nr.", the one the row shows; SelectFilter holds a
  // number to the list and moves a switched-on solo along.
  static bool SoloOn(const Varomindel& plug) {
    const IControl* solo = plug.Editor().soloInvert;
    return solo && solo->GetValue() == 1.0;
  }
  // The two arrows step from the number shown; at either end the selection stays.
  static void StepFilter(Varomindel& plug, int32_t tag) {
    plug.SelectFilter(plug.ClampFilterNumber(0) + (tag == kTagPreviousFilter ? -1 : 1));
  }
  // A full list refuses, and nothing else happens.
  static void AddFilter(Varomindel& plug, int32_t) {
    Varomindel::LockGuard lock(plug.Mutex());
    const int added = plug.mEngine->AddFilter(true, 1, kButterworth, kBand, kBothChannels, 440.0, 2.0, 0.0, 0.0,
                                              false, 0);
    if (added >= 0) plug.SelectFilter(added + 1);
  }
  // Removes the filter the row shows; a locked one stays. The one after it takes its number, or the selection
  // falls back to the new last filter; the deleted filter leaves its link group.
  static void DeleteFilter(Varomindel& plug, int32_t) {
    Varomindel::LockGuard lock(plug.Mutex());
    int n = 0;
    const Filter* filter = plug.SelectedFilter(&n);
    if (!filter || filter->locked) return;
    const FilterId identifier = filter->identifier;
    if (!plug.mEngine->RemoveFilter(n - 1)) return;
    plug.SelectFilter(n);
    plug.UnlinkFilter(identifier);
  }
  // The engine designs the solo filter inverted and silences the others; 0 (no filters) counts as none.
  static void SoloInvertFilter(Varomindel& plug, int32_t) {
    Varomindel::LockGuard lock(plug.Mutex());
    plug.mEngine->SetSoloIndex(SoloOn(plug) ? plug.ClampFilterNumber(0) : -1);
  }

  // Every (event, tag) pair not listed does nothing.
  static constexpr Route kRoutes[] = {
      {IControl::kClicked, kTagPresetsButton, kTagPresetsButton, &TogglePresetManager},
      {IControl::kClicked, kTagQuickPresetA, kTagQuickPresetH, &LoadQuickPreset},
      {IControl::kClicked, kTagPreviousSlot, kTagNextSlot, &Navigate},
      {IControl::kClicked, kTagPreviousFilter, kTagNextFilter, &StepFilter},
      {IControl::kClicked, kTagAddFilter, kTagAddFilter, &AddFilter},
      {IControl::kClicked, kTagDeleteFilter, kTagDeleteFilter, &DeleteFilter},
      {IControl::kHeld, kTagQuickPresetA, kTagQuickPresetH, &SaveQuickPreset},
      {IControl::kHeld, kTagPreviousSlot, kTagNextSlot, &NavigateToEnd},
      {IControl::kPressed, kTagLogo, kTagLogo, &ShowAbout},
      {IControl::kValueChanged, kTagCompareAB, kTagCompareAB, &CompareAB},
      {IControl::kValueChanged, kTagPresetManager, kTagPresetManager, &ShowPresetName},
      {IControl::kValueChanged, kTagSoloInvertFilter, kTagSoloInvertFilter, &SoloInvertFilter},
  };
};

void ControlEvents::Dispatch(Varomindel& plug, int32_t tag, IControl::ECallbackEvent event) {
  for (const Route& route : kRoutes) {
    if (route.event == event && tag >= route.firstTag && tag <= route.lastTag) {
      route.handler(plug, tag);
      return;
    }
  }
}

void Varomindel::HandleControlEvent(int32_t tag, IControl::ECallbackEvent event, int32_t, int32_t) {
  ControlEvents::Dispatch(*this, tag, event);
}

void Varomindel::AttachPresetManager(KQPresetManager* manager) {
  mPresetManager = manager;
  if (!manager) return;
  manager->SetTag(kTagPresetManager);
  manager->SetLink(this);
  StorePresetCode(manager->CurrentCode());
  SetUiLock(manager->UiLockOn());
  manager->SetCallback([this](int32_t tag, IControl::ECallbackEvent event, int32_t x, int32_t y) {
    HandleControlEvent(tag, event, x, y);
  });
}

void Varomindel::SetPresetRowControls(ITextControl* presetName, IControl* compareAB) {
  mPresetName = presetName;
  mCompareAB = compareAB;
}

void Varomindel::ShowRestoredPresetHeader() {
  if (!mPresetManager) return;
  std::string code;
  {
    LockGuard lock(Mutex());
    code = mPresetCode.data();
  }
  mPresetManager->LoadPresetByCode(code, true);
}
