#pragma once
// The pointer-over, selected and similar flags the KQ controls show: a change redraws the control once.
// Editor thread.
#include "framework/graphics/IControl.h"

inline void KQSetShownFlag(IControl* control, bool& flag, bool on) {
  if (flag == on) return;
  flag = on;
  control->MarkDirty(false);
}
