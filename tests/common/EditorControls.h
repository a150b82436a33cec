#pragma once
// An editor's controls as a test finds them, and the points it clicks on them.
#include <cstdint>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

// The first control of the editor's list with this tag; null when none has it.
inline IControl* ControlByTag(IGraphics& graphics, int32_t tag) {
  for (int i = 0; i < graphics.NControls(); ++i) {
    if (graphics.GetControl(i)->GetTag() == tag) return graphics.GetControl(i);
  }
  return nullptr;
}

// The middle of a rectangle, and of a control.
inline int MidX(const Rect& r) { return (r.left + r.right) / 2; }
inline int MidY(const Rect& r) { return (r.top + r.bottom) / 2; }
inline int MidX(const IControl* c) { return MidX(c->GetRECT()); }
inline int MidY(const IControl* c) { return MidY(c->GetRECT()); }
