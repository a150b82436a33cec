#pragma once
// The edits a link group follows, as the plug-in's editing paths (controllers, automation, the filter info
// window) hand them to PropagateToLinked. Any thread: plain values, nothing allocated.
#include "analyser/FilterEditHost.h"

// The filter's frequency asked to move from `oldFrequency` to `asked` (before any clamping).
inline LinkedEdit FrequencyEdit(const FilterId& id, double asked, double oldFrequency) {
  LinkedEdit edit;
  edit.identifier = id;
  edit.frequencyChanged = true;
  edit.newFrequency = asked;
  edit.oldFrequency = oldFrequency;
  return edit;
}

// The filter's gain set to `gain`.
inline LinkedEdit GainEdit(const FilterId& id, double gain) {
  LinkedEdit edit;
  edit.identifier = id;
  edit.gainChanged = true;
  edit.gain = gain;
  return edit;
}

// The filter switched on or off.
inline LinkedEdit EnableEdit(const FilterId& id, bool enabled) {
  LinkedEdit edit;
  edit.identifier = id;
  edit.enableChanged = true;
  edit.enabled = enabled;
  return edit;
}
