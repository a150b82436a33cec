// The lines that join linked filters' handles on the analyser, pulsing with the animation phase.
#include <algorithm>

#include "analyser/OscControl.h"

// Each group is drawn as an open chain in member order, so four members give three lines. The
// group being built also gets a line from its last member to the drag position.
void OscControl::DrawLinkLines(AnalyserCanvas& canvas, bool includeOwn, const Color& colour) {
  if (!showHandles_) return;
  const AnalyserInteraction& a = interaction_;
  // A triangle wave for the brightness: phase 0 gives 1, phase 1 gives 2, and 0.5 and 1.5 both
  // give 1.5. Components stop at 255, and alpha doesn't pulse.
  const double k = 1.0 + (a.phase >= 1.0 ? 2.0 - a.phase : a.phase);
  const auto scaled = [k](int32_t c) { return std::min(255, static_cast<int32_t>(c * k)); };
  const Color line(std::min(255, colour.A), scaled(colour.R), scaled(colour.G), scaled(colour.B));
  TextStyle mark("Verdana", 12, line, kStyleNormal, kAlignCenter);
  const int32_t viewRight = mRECT.right - 1, viewBottom = mRECT.bottom - 1;

  // A member's handle centre, when it is drawn.
  const auto point = [&](const FilterId& id, int32_t& x, int32_t& y) {
    // Without includeOwn the own handles are skipped, so own members count as unknown and their
    // neighbours get the "?" stub.
    for (int32_t i = 0; includeOwn && i < handleCount_; ++i) {
      const FilterHandle& h = handles_[static_cast<size_t>(i)];
      if (h.identifier != id) continue;
      for (int32_t s = 0; s < 2; ++s) {
        if (!h.shown[s]) continue;
        x = (h.rect[s].left + h.rect[s].right) / 2;
        y = (h.rect[s].top + h.rect[s].bottom) / 2;
        return true;
      }
      // An own filter with neither rectangle shown is unknown at once; the received handles aren't
      // searched for it.
      return false;
    }
    for (int32_t r = 0; r < receivedCount_; ++r) {
      const ReceivedHandle& h = receivedHandles_[static_cast<size_t>(r)];
      if (h.identifier != id) continue;
      x = (h.rect.left + h.rect.right) / 2;
      y = (h.rect.top + h.rect.bottom) / 2;
      return true;
    }
    return false;
  };
  // A pair with one end unknown points at a free end beside the known one, marked "?".
  const auto join = [&](bool firstKnown, int32_t x1, int32_t y1, bool secondKnown, int32_t x2, int32_t y2) {
    // Nothing is drawn when both ends are unknown. The stub leaves a known first end down and to
    // the right, a known second end up and to the left, so a member between two unknown neighbours
    // shows two separate stubs. Free ends are held inside the view, though the mark may lie beyond
    // it.
    if (firstKnown && secondKnown) {
      canvas.ThickLine(line, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                       static_cast<float>(y2), 2.0f);
    } else if (firstKnown) {
      const int32_t fx = std::min(x1 + 20, viewRight), fy = std::min(y1 + 20, viewBottom);
      canvas.Line(line, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(fx), static_cast<float>(fy), true);
      canvas.Text(mark, "?", Rect(fx + 5, fy + 5, fx + 10, fy + 15));
    } else if (secondKnown) {
      const int32_t fx = std::max(x2 - 20, mRECT.left), fy = std::max(y2 - 20, mRECT.top);
      canvas.Line(line, static_cast<float>(fx), static_cast<float>(fy), static_cast<float>(x2), static_cast<float>(y2), true);
      canvas.Text(mark, "?", Rect(fx - 10, fy - 15, fx - 5, fy - 5));
    }
  };
  for (int32_t g = 0; g < FilterLinkStore::kGroups; ++g) {
    const FilterLinkGroup& group = links_.groups[static_cast<size_t>(g)];
    const bool building = a.linking && g == a.currentGroup;
    // A single member has no partner to join, but while linking its group must pass for the line
    // to the pointer.
    if (group.count < 2 && !building) continue;
    for (int32_t m = 0; m + 1 < group.count; ++m) {
      int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      const bool first = point(group.ids[static_cast<size_t>(m)], x1, y1);
      const bool second = point(group.ids[static_cast<size_t>(m + 1)], x2, y2);
      join(first, x1, y1, second, x2, y2);
    }
    // The count test protects the index count - 1 in a group just begun. The pointer end is always
    // known, so if the last member isn't drawn, the stub hangs from the pointer instead.
    if (building && group.count > 0) {
      int32_t x1 = 0, y1 = 0;
      const bool first = point(group.ids[static_cast<size_t>(group.count - 1)], x1, y1);
      join(first, x1, y1, true, a.dragCurrentX, a.dragCurrentY);
    }
  }
}
