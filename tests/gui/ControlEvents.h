#pragma once
// Records what controls send through their callbacks, for the control-library tests.
#include <cstdint>
#include <vector>

#include "framework/PluginEntry.h"
#include "framework/graphics/IControl.h"

// The modifier bits a mouse or wheel event carries.
inline constexpr int kShift = VMD_MOD_SHIFT, kCtrl = VMD_MOD_CTRL;

struct ControlEvent {
  int32_t tag;
  IControl::ECallbackEvent event;
  int32_t x, y;
  bool operator==(const ControlEvent&) const = default;
};

struct ControlEventLog {
  std::vector<ControlEvent> events;
  // A callback for one control; the log must outlive it.
  IControl::ControlCallback Callback() {
    return [this](int32_t tag, IControl::ECallbackEvent e, int32_t x, int32_t y) { events.push_back({tag, e, x, y}); };
  }
  int Count(IControl::ECallbackEvent e) const {
    int n = 0;
    for (const ControlEvent& c : events) n += c.event == e ? 1 : 0;
    return n;
  }
  void Clear() { events.clear(); }
};
