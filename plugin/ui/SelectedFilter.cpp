// The selected filter and the editor's filter row: selecting and deselecting, showing the selected filter's
// settings in the "Current" controls, greying what does not apply, and telling the host that something changed.
// Every call here runs with the framework lock held (the editor takes it, the audio thread and the dispatch hold
// it already); whatever touches a control runs on the editor's thread, and from any other thread the row is left
// to the editor's next frame.
#include <algorithm>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Varomindel.h"
#include "vocab/EditorTags.h"

namespace {

void GreyOut(IControl* control, bool grey) {
  if (control) control->GreyOut(grey);
}

}  // namespace

int Varomindel::ClampFilterNumber(int n, double* normalized) const {
  const PlugParam* param = GetParam(kFilterNr);
  // Always there; the check keeps the optimiser from assuming otherwise.
  if (!param) return 0;
  if (n < 1) n = static_cast<int>(param->Value());
  n = std::clamp(n, static_cast<int>(param->GetMin()), static_cast<int>(param->GetMax()));
  n = std::min(n, mEngine->FilterCount());
  if (normalized) {
    const double span = param->GetMax() - 1.0;
    *normalized = n > 0 && span > 0.0 ? (n - 1) / span : 0.0;
  }
  return n;
}

Filter* Varomindel::SelectedFilter(int* number) {
  const int n = ClampFilterNumber(0);
  if (number) *number = n;
  return n > 0 ? mEngine->GetFilter(n - 1) : nullptr;
}

IControl* Varomindel::EditorControlWithTag(int32_t tag) const {
  IGraphics* graphics = GetGUI();
  if (!graphics || !IsEditorThread()) return nullptr;
  for (int i = 0; i < graphics->NControls(); ++i) {
    if (graphics->GetControl(i)->GetTag() == tag) return graphics->GetControl(i);
  }
  return nullptr;
}

IControl* Varomindel::EditorControl(int param) const {
  return GetGUI() && IsEditorThread() ? GetGUI()->FindControlByParam(param) : nullptr;
}

void Varomindel::SetParamFromUserSide(int index, double normalized) {
  IControl* control = EditorControl(index);
  if (control && control->GetValue() != normalized) {
    // The control tells the host and the dispatch itself, only on a change.
    control->SetValueFromUser(normalized);
  } else if (GetParam(index)->GetNormalized() != normalized) {
    SetParamFromEditor(index, normalized);
  }
}

void Varomindel::SelectFilter(int n) {
  LockGuard lock(Mutex());
  double normalized = 0.0;
  n = ClampFilterNumber(n, &normalized);
  SetParamFromUserSide(kFilterNr, normalized);
  if (n > 0) {
    for (const auto& filter : mEngine->Filters()) filter->selected = 0;
    mEngine->GetFilter(n - 1)->selected = 1;
    const IControl* solo = EditorControlWithTag(kTagSoloInvertFilter);
    if (solo && solo->GetValue() == 1.0) mEngine->SetSoloIndex(n);
  }
  ShowSelectedFilter();
}

void Varomindel::DeselectAllFilters() {
  LockGuard lock(Mutex());
  for (const auto& filter : mEngine->Filters()) filter->selected = 0;
  ShowSelectedFilter();
}

// Sets the parameter without telling the host, and every control bound to it.
void Varomindel::ShowInFilterRow(int index, double value) {
  PlugParam* param = GetParam(index);
  param->Set(value);
  if (GetGUI()) GetGUI()->SetControlsFromParam(index, param->GetNormalized());
}

void Varomindel::ShowSelectedFilter() {
  if (!IsEditorThread()) {
    mFilterRowRefresh.store(true, std::memory_order_relaxed);
    return;
  }
  LockGuard lock(Mutex());
  mFilterRowRefresh.store(false, std::memory_order_relaxed);
  if (const Filter* f = SelectedFilter()) {
    ShowInFilterRow(kCurrentFrequency, f->frequency);
    ShowInFilterRow(kCurrentAutomationChannel, f->automationChannel);
    ShowInFilterRow(kCurrentEnabled, f->enabled ? 1.0 : 0.0);
    ShowInFilterRow(kCurrentLocked, f->locked ? 1.0 : 0.0);
    // The type picker follows "Current type" through its bound control.
    ShowInFilterRow(kCurrentType, f->type);
    ShowInFilterRow(kCurrentGain, IsGainType(f->type) ? f->gain : 0.0);
    ShowInFilterRow(kCurrentQuality, IsQualityType(f->type) ? f->quality : 0.0);
    ShowInFilterRow(kCurrentOrder, f->order);
    ShowInFilterRow(kCurrentRipple, f->ripple);
    ShowInFilterRow(kCurrentFilterChannel, f->channel);
    ShowInFilterRow(kCurrentModel, f->model);
  } else {
    // With the list empty the greyed row shows what a fresh editor shows, not the last filter deleted.
    for (int index = CurrentParams.first; index <= CurrentParams.last; ++index) {
      ShowInFilterRow(index, GetParam(index)->GetDefault());
    }
  }
  UpdateFilterControlStates(false);
}

void Varomindel::UpdateFilterControlStates(bool forceGrey) {
  IGraphics* graphics = GetGUI();
  if (!graphics || !IsEditorThread()) return;
  LockGuard lock(Mutex());
  const Filter* f = SelectedFilter();
  const bool grey = !f || f->locked || forceGrey;
  GreyOut(EditorControlWithTag(kTagDeleteFilter), grey);
  for (int index : {kCurrentAutomationChannel, kCurrentEnabled, kCurrentFrequency, kCurrentType, kCurrentOrder,
                    kCurrentFilterChannel, kCurrentModel}) {
    GreyOut(graphics->FindControlByParam(index), grey);
  }
  // The locked switch stays usable on a locked filter, so that it can be unlocked.
  GreyOut(graphics->FindControlByParam(kCurrentLocked), !f);
  GreyOut(graphics->FindControlByParam(kCurrentGain), grey || !IsGainType(f->type));
  GreyOut(graphics->FindControlByParam(kCurrentQuality), grey || !IsQualityType(f->type));
  GreyOut(graphics->FindControlByParam(kCurrentRipple),
          grey || (f->model != kChebyshev1 && f->model != kChebyshev2));
}

void Varomindel::ToggleModifiedParam() {
  SetParamFromEditor(kModifiedParam, GetParam(kModifiedParam)->Value() == 1.0 ? 0.0 : 1.0);
}
