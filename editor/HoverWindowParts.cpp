/*
 * Builds a lane title, trims it to a text line's width, and sends a value through its parameter
 * into a field.
 */
#include "editor/HoverWindowParts.h"

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQTextControls.h"
#include "platform/Utf8.h"

std::string LaneTitle(int number, const char* name) {
  std::string title = number < 1 ? "M" : "R";
  if (number >= 1) title += std::to_string(number);
  title += ':';
  title += name;
  return title;
}

void ShowLaneTitle(KQTextControl* line, const std::string& title) {
  std::string shown = title;
  if (IGraphics* g = line->GetGUI()) {
    const int width = line->GetRECT().W();
    for (;;) {
      Rect measured = line->GetRECT();
      if (shown.empty() || !g->MeasureText(line->GetTextStyle(), shown.c_str(), measured) || measured.W() <= width) {
        break;
      }
      // Drops one whole UTF-8 character per pass, so a multi-byte name is not split in the middle.
      shown.resize(Utf8PrevBoundary(shown, shown.size()));
    }
  }
  line->SetText(shown.c_str());
}

void ShowFieldValue(IPlugBase* plug, int32_t paramIdx, IControl* field, double value) {
  PlugParam* p = plug ? plug->GetParam(paramIdx) : nullptr;
  if (!p) return;
  p->Set(value);
  // The field takes the value back from the parameter, so it shows what Set kept, not the raw
  // argument.
  if (field) field->SetValueFromParam(p->GetNormalized());
}
