#pragma once
// What the filter info and track windows share: their title line and how a shown value enters a field.
// Editor thread.
#include <cstdint>
#include <string>

class IControl;
class IPlugBase;
class KQTextControl;

// "M:" and the lane's name for this instance's own lane (a number below 1), else "R", the number (receive slot
// or channel) and ":" before the name.
std::string LaneTitle(int number, const char* name);
// The title in the text line, cut after the last character that still fits its width (whole while the line has
// no graphics object to measure with): a channel name holds up to 39 characters, far more than the small
// windows show.
void ShowLaneTitle(KQTextControl* line, const std::string& title);
// A value shown in a field: its parameter set, clamped, without telling the host, and the field's control (may
// be null) following.
void ShowFieldValue(IPlugBase* plug, int32_t paramIdx, IControl* field, double value);
