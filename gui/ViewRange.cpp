/*
 * Keeps the zoom's ends valid and in step with their faders or parameters; Update reads before it
 * validates and writes after, so only corrected values go out.
 */
#include "gui/ViewRange.h"

#include <algorithm>

#include "framework/IPlugBase.h"
#include "framework/graphics/IControl.h"

void ViewRange::Read(IControl* control, int param, double* value) const {
  // A bound fader wins even when it has no parameter: the value then stays as it was.
  const PlugParam* source = control ? control->GetParam() : plug_ ? plug_->GetParam(param) : nullptr;
  if (source) *value = source->Value();
}

void ViewRange::Write(IControl* control, int param, double value) const {
  // The parameters are percent on a linear range, so percent / 100 is the normalised value.
  if (control) {
    control->SetValueFromUser(value / 100.0);
  } else if (plug_ && plug_->GetParam(param)) {
    plug_->SetParamFromEditor(param, value / 100.0);
  }
}

void ViewRange::Update(bool read) {
  if (read) {
    Read(startControl_, startParam_, &start);
    Read(endControl_, endParam_, &end);
  }
  start = std::clamp(start, 0.0, 100.0);
  end = std::clamp(end, 0.0, 100.0);
  if (start > end) end = start;
  // With a minimum of 5, 98 to 99 first becomes 98 to 103, then 95 to 100.
  if (end - start < minimumWidth) {
    end = start + minimumWidth;
    if (end > 100.0) {
      start -= end - 100.0;
      end = 100.0;
    }
  }
  width = end - start;
  if (!read) {
    Write(startControl_, startParam_, start);
    Write(endControl_, endParam_, end);
  }
}
