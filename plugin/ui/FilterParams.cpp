// The dispatch's cases for the editor's filter row ("Current …"). They come from the editor only (the route drops
// the host and restores) and run on the editor's thread with the framework lock held.
#include <algorithm>

#include "framework/graphics/IControl.h"
#include "plugin/Varomindel.h"

namespace {

double Clamped(double frequency, const Filter& f) {
  return std::clamp(frequency, kMinFilterFrequency, f.sampleRate * 0.5 - 1.0);
}

template <typename T, typename V>
bool Assign(T& field, V value) {
  if (field == static_cast<T>(value)) return false;
  field = static_cast<T>(value);
  return true;
}

}  // namespace

void Varomindel::ApplyCurrentParam(int index) {
  Filter* f = SelectedFilter();
  if (!f) return;
  const double value = GetParam(index)->Value();
  const int whole = static_cast<int>(value);
  const auto commit = [&](int property) {
    f->dirty = 1;
    ToggleModifiedParam();
    WriteAutomationParam(*f, property);
  };
  LinkedEdit linked;
  linked.identifier = f->identifier;
  switch (index) {
    case kCurrentEnabled:
      if (Assign(f->enabled, value != 0.0 ? 1 : 0)) commit(kPropEnabled);
      linked.enableChanged = true;
      linked.enabled = f->enabled != 0;
      break;
    case kCurrentLocked:
      if (Assign(f->locked, value != 0.0 ? 1 : 0)) f->dirty = 1;
      ToggleModifiedParam();
      UpdateFilterControlStates(false);
      PublishFilterList();
      break;
    case kCurrentFrequency: {
      const double before = f->frequency;
      if (Assign(f->frequency, Clamped(value, *f))) commit(kPropFrequency);
      linked.frequencyChanged = true;
      linked.newFrequency = value;
      linked.oldFrequency = before;
      break;
    }
    case kCurrentGain:
      if (!IsGainType(f->type)) break;
      if (f->SetGain(value)) commit(kPropGain);
      linked.gainChanged = true;
      linked.gain = f->gain;
      break;
    case kCurrentQuality:
      if (IsQualityType(f->type) && f->SetQuality(value)) commit(kPropQuality);
      break;
    case kCurrentRipple:
      // The row's floor is 0.01, the design's 0.1.
      if ((f->model == kChebyshev1 || f->model == kChebyshev2) && Assign(f->ripple, std::clamp(value, kMinRipple, kMaxRipple))) {
        commit(kPropRipple);
      }
      break;
    case kCurrentType:
      if (Assign(f->type, whole)) commit(kPropType);
      // The row shows no gain or quality for a type without them: a type that has them shows the filter's again.
      ShowSelectedFilter();
      break;
    case kCurrentModel:
      if (Assign(f->model, whole)) commit(kPropModel);
      UpdateFilterControlStates(false);
      break;
    case kCurrentFilterChannel:
      if (Assign(f->channel, whole)) commit(kPropChannel);
      break;
    case kCurrentAutomationChannel:
      // Not a change of the design: the filter is not marked dirty.
      f->automationChannel = whole >= 0 && whole <= kNumAutomationBlocks ? whole : 0;
      ToggleModifiedParam();
      UpdateFilterControlStates(false);
      break;
    case kCurrentOrder:
      if (Assign(f->order, std::clamp(whole, 1, kMaxFilterOrder))) commit(kPropOrder);
      break;
    default: break;
  }
  if (linked.frequencyChanged || linked.gainChanged || linked.enableChanged) PropagateToLinked(linked);
}
