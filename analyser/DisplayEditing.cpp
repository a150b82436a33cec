// Display editing: the mouse and keys on the analyser view. Filters are selected, dragged, added and reset on the
// spectrum, band filters' quality follows the wheel, filters are linked into groups, filters other instances publish
// are edited through their channels' requests, and the view zooms and pans. Editor thread only.
#include <algorithm>
#include <cmath>

#include "analyser/OscControl.h"
#include "dsp/AudioProcessor.h"
#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"
#include "gui/NoteNames.h"
#include "vocab/Params.h"

namespace {

constexpr int32_t kHandleHalf = 15;  // handles are 30 x 30 around their centre
// Caps the gain of a filter added by a double click; dragging is not held to it.
constexpr double kMaxAddedGain = 12.0;
constexpr int32_t kTrackStrip = 31;  // the track window opens over a lane's left edge

}  // namespace

bool OscControl::ThreeD() const { return ParamOn(k3dMode); }

// ---- Geometry -------------------------------------------------------------------------------------------------

int32_t OscControl::LaneAt(int32_t y, Rect* out) const {
  if (drawnLanes_ < 1) return -1;
  // The division drops a remainder: a view from 0 to 301 with 3 lanes gives lanes 100 high, so y =
  // 250 is lane 2 and y = 300 lies below the last lane and gives −1.
  const int32_t h = (drawnView_.bottom - drawnView_.top - 1) / drawnLanes_;
  if (h < 1 || y < drawnView_.top) return -1;
  const int32_t lane = (y - drawnView_.top) / h;
  if (lane >= drawnLanes_) return -1;
  // Written only when a lane is found. Only y is tested, so a point left or right of the view
  // still gets a lane.
  if (out) *out = Rect(drawnView_.left, drawnView_.top + lane * h, drawnView_.right, drawnView_.top + (lane + 1) * h - 1);
  return lane;
}

LaneSlot OscControl::LaneSource(int32_t lane) const {
  // frame_ is shared under mutex_, so the slot is returned as a copy. A lane out of range gives a
  // default slot.
  std::lock_guard<std::mutex> lock(mutex_);
  if (lane < 0 || lane >= kNumAnalyserLanes) return LaneSlot{};
  return frame_.laneSlots[static_cast<size_t>(lane)];
}

bool OscControl::PointToFrequencyGain(const Rect& band, bool wholeLane, int32_t& x, int32_t& y, double& frequency,
                                      double& gain) {
  // Half 0 is the upper half of the band, 1 the lower and 2 the whole; wholeLane overrides the
  // half stored by the press. For a band from 0 to 201, g and h (the rows of the lowest and
  // highest gain) are 100 and 0, 200 and 100, or 200 and 0.
  const int32_t half = wholeLane ? 2 : interaction_.dragHalf;
  const double b = half == 0 ? 1.0 : half == 1 ? 0.5 : 1.0;
  const double c = half == 0 ? 0.5 : 0.0;
  const int32_t f = band.bottom - band.top - 1;
  const int32_t g = static_cast<int32_t>((1.0 - c) * f + band.top);
  const int32_t h = static_cast<int32_t>((1.0 - b) * f + band.top);
  // x and y are changed in place so that a whole handle fits inside the band. The inner max keeps
  // the upper bound from falling below the lower one in a narrow band, which std::clamp does not
  // allow.
  x = std::clamp(x, band.left + kHandleHalf, std::max(band.left + kHandleHalf, band.right - kHandleHalf - 1));
  // The clamp needs room for a full handle; in less than 32 rows its bounds could cross, so y
  // takes the middle instead.
  y = g - h >= 2 * kHandleHalf + 2 ? std::clamp(y, h + kHandleHalf, g - kHandleHalf - 1)
                                   : static_cast<int32_t>((g + h) * 0.5);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t column = x - band.left;
    // On failure x and y are already clamped, but frequency and gain keep what the caller had in
    // them.
    if (columns_.Count() < 1 || column < 0) return false;
    // A band wider than the column table reads the last column's frequency.
    frequency = columns_.Frequencies()[std::min(column, columns_.Count() - 1)];
  }
  const DbRange range = VerticalRange();
  // A band too thin to move in gives its middle.
  gain = g > h ? range.low + (g - y) * (range.high - range.low) / (g - h) : 0.5 * (range.low + range.high);
  return true;
}

OscControl::HandleHit OscControl::HitHandle(int32_t x, int32_t y) const {
  // The first match wins, own filters before received ones, and clamped handles are passed over.
  // TopHandleAt differs on both points, so the two can name different filters where handles
  // overlap.
  HandleHit hit;
  for (int32_t i = 0; i < handleCount_; ++i) {
    const FilterHandle& h = handles_[static_cast<size_t>(i)];
    for (int32_t slot = 0; slot < 2; ++slot) {
      if (h.shown[slot] && !h.clamped[slot] && h.rect[slot].Contains(x, y)) return HandleHit{i, slot, -1};
    }
  }
  for (int32_t r = 0; r < receivedCount_; ++r) {
    if (receivedHandles_[static_cast<size_t>(r)].rect.Contains(x, y)) return HandleHit{-1, -1, r};
  }
  return hit;
}

OscControl::HandleHit OscControl::TopHandleAt(int32_t x, int32_t y) const {
  // Later matches overwrite earlier ones, so the last own handle wins. Received handles are looked
  // at only if no own handle was hit, so a result never carries both a filter and a record.
  HandleHit hit;
  for (int32_t i = 0; i < handleCount_; ++i) {
    const FilterHandle& h = handles_[static_cast<size_t>(i)];
    for (int32_t slot = 0; slot < 2; ++slot) {
      if (h.shown[slot] && h.rect[slot].Contains(x, y)) hit = HandleHit{i, slot, -1};
    }
  }
  for (int32_t r = 0; r < receivedCount_ && hit.filter < 0; ++r) {
    if (receivedHandles_[static_cast<size_t>(r)].rect.Contains(x, y)) hit.record = r;
  }
  return hit;
}

FilterId OscControl::HitHandleId(int32_t x, int32_t y, bool skipLinked) const {
  // Searches in the order of HitHandle. With skipLinked, a handle whose filter is in links_ is
  // passed over and the search goes on to others under the same point; finding nothing gives a
  // zero identifier.
  for (int32_t i = 0; i < handleCount_; ++i) {
    const FilterHandle& h = handles_[static_cast<size_t>(i)];
    if (skipLinked && links_.Contains(h.identifier)) continue;
    for (int32_t slot = 0; slot < 2; ++slot) {
      if (h.shown[slot] && !h.clamped[slot] && h.rect[slot].Contains(x, y)) return h.identifier;
    }
  }
  for (int32_t r = 0; r < receivedCount_; ++r) {
    const ReceivedHandle& h = receivedHandles_[static_cast<size_t>(r)];
    if (skipLinked && links_.Contains(h.identifier)) continue;
    if (h.rect.Contains(x, y)) return h.identifier;
  }
  return FilterId{};
}

Filter* OscControl::OwnFilter(const FilterId& id, int* number) const {
  // The number handed out counts from 1, as SelectFilter expects, and is written only when the
  // filter is found. The pointer leads into the engine's own filters, so callers hold the plug
  // mutex for as long as they use it.
  if (!engine_ || id.IsZero()) return nullptr;
  for (int i = 0; i < engine_->FilterCount(); ++i) {
    Filter* f = engine_->GetFilter(i);
    if (f->identifier == id) {
      if (number) *number = i + 1;
      return f;
    }
  }
  return nullptr;
}

int32_t OscControl::DragHalfAt(int32_t y) const {
  Rect main;
  // Returns 2, the whole lane, unless two channels are shown and the main lane has a rectangle.
  // For a lane from 0 to 199 the split is at row 99: y = 99 gives 0 and y = 100 gives 1.
  if (!ParamOn(kTwoChannelsOn) || !LaneRect(main, 2)) return 2;
  const int32_t height = main.bottom - main.top + 1;
  return y > static_cast<int32_t>(main.top + 0.5 * (height - 1)) ? 1 : 0;
}

// ---- Press, drag, release --------------------------------------------------------------------------------------

void OscControl::OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) {
  ++eventSerial_;
  AnalyserInteraction& a = interaction_;
  a.function = ParamInt(kFunction);
  const bool editing = showHandles_ && a.function == 0 && editHost_ && GetPlug();
  // The last handle under the press wins; a handle pulled inside the lane can be taken here too.
  const HandleHit top = editing ? TopHandleAt(x, y) : HandleHit{};
  // The identifier is looked up again in OwnFilter under the lock, because the handle may outlive
  // its filter; the press then selects nothing.
  const FilterId own = top.filter >= 0 ? handles_[static_cast<size_t>(top.filter)].identifier : FilterId{};
  const int32_t record = top.record;
  if (mod.L) {
    // Set for a press on empty space too: with neither handleDrag nor linking, the movement
    // becomes a zoom band in 2D or a camera move in 3D.
    a.dragActive = true;
    a.handleDrag = false;
    a.dragStartX = a.dragCurrentX = x;
    a.dragCurrentY = y;
    a.draggedRecord = -1;
    if (editing) {
      IPlugBase::LockGuard lock(GetPlug()->Mutex());
      int number = 0;
      if (!own.IsZero() && OwnFilter(own, &number)) {
        editHost_->SelectFilter(number);
        // With Ctrl the press starts a link and handleDrag stays false, so the filter does not
        // move while the link is being drawn.
        if (mod.C) {
          BeginLink(own);
        } else {
          a.handleDrag = true;
        }
      } else if (record >= 0) {
        // Own and received selections exclude each other, so own filters are deselected before the
        // received one is noted.
        editHost_->DeselectAllFilters();
        editHost_->UpdateFilterControlStates(true);
        a.selectedReceived = receivedHandles_[static_cast<size_t>(record)].identifier;
        if (mod.C) {
          BeginLink(receivedHandles_[static_cast<size_t>(record)].identifier);
        } else {
          a.draggedRecord = record;
          a.handleDrag = true;
        }
      }
      // The half is settled once at the press, so a drag that crosses the middle of the lane keeps
      // to the scale it started on.
      if (a.handleDrag) a.dragHalf = DragHalfAt(y);
    }
  } else if (mod.R) {
    a.rightDrag = true;
    if (editing) {
      FilterInfoWindow* info = editHost_->HoverInfo();
      IPlugBase::LockGuard lock(GetPlug()->Mutex());
      int number = 0;
      if (!own.IsZero() && OwnFilter(own, &number)) {
        a.rightDrag = false;
        editHost_->SelectFilter(number);
        // The pin changes only if the window already shows this filter. A right click on another
        // filter leaves the pin as it is.
        if (info && !info->ShowsReceived() && info->ShownNumber() == number) info->SetPinned(!info->Pinned());
        // The plug mutex is held here and ShowHoverFilter takes it again further down, so this
        // relies on the mutex being recursive.
        UpdateHoverInfo(x, y);
        return;
      }
      if (record >= 0) {
        if (info) info->SetPinned(!info->Pinned());
        editHost_->DeselectAllFilters();
        editHost_->UpdateFilterControlStates(true);
        a.selectedReceived = receivedHandles_[static_cast<size_t>(record)].identifier;
        a.rightDrag = false;
      }
    }
  }
  UpdateHoverInfo(x, y);
}

void OscControl::BeginLink(const FilterId& id) {
  // The caller holds the plug mutex, since the store belongs to the edit host. A filter already in
  // a group extends that group; otherwise it becomes the first member of a free one.
  FilterLinkStore& store = editHost_->Links();
  int32_t g = store.GroupOf(id);
  if (g < 0) {
    g = store.FirstFreeGroup();
    if (g < 0) return;
    store.groups[static_cast<size_t>(g)].Append(id);
  }
  FilterLinkGroup& group = store.groups[static_cast<size_t>(g)];
  // Without a free group or room for another member, linking stays false and FinishLink is not
  // reached.
  if (!group.HasRoom()) return;
  group.inverted = false;
  // links_ is this control's copy of the store and is what HitHandleId checks, so it is refreshed
  // after each change.
  links_ = store;
  AnalyserInteraction& a = interaction_;
  a.linking = true;
  a.linkInverted = false;
  a.currentGroup = g;
}

void OscControl::FinishLink(int32_t x, int32_t y, bool ctrl) {
  AnalyserInteraction& a = interaction_;
  IPlugBase::LockGuard lock(GetPlug()->Mutex());
  FilterLinkStore& store = editHost_->Links();
  if (a.currentGroup >= 0 && a.currentGroup < FilterLinkStore::kGroups) {
    FilterLinkGroup& group = store.groups[static_cast<size_t>(a.currentGroup)];
    if (group.HasRoom()) {
      // The copy must be current before the hit test: skipLinked then passes over the filter the
      // link began at, and the link cannot end on its own start.
      links_ = store;
      const FilterId target = HitHandleId(x, y, true);
      if (!target.IsZero()) {
        group.Append(target);
        // Ctrl still held at the release gives a plain link; letting it go first gives an inverted
        // one.
        group.inverted = !ctrl;
      } else {
        // A release away from an unlinked handle empties the whole group, including members linked
        // earlier.
        group.Clear();
      }
      editHost_->ToggleModifiedParam();
    }
  }
  links_ = store;
}

void OscControl::OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) {
  ++eventSerial_;
  AnalyserInteraction& a = interaction_;
  const HandleHit hovered = HitHandle(x, y);
  a.hoveredFilter = hovered.filter;
  a.hoveredSlot = hovered.slot;
  a.hoveredRecord = hovered.record;
  // Positions are held inside the control because a captured drag can leave it. The inner max
  // keeps the bounds in order when the control is empty.
  a.hoverX = std::clamp(x, mRECT.left, std::max(mRECT.left, mRECT.right - 1));
  a.hoverY = std::clamp(y, mRECT.top, std::max(mRECT.top, mRECT.bottom - 1));
  if (mod.L && a.dragActive) {
    a.dragCurrentX = std::clamp(x, mRECT.left, std::max(mRECT.left, mRECT.right - 1));
    a.dragCurrentY = std::clamp(y, mRECT.top, mRECT.bottom);
    if (a.linking) {
      a.linkInverted = !mod.C;
      if (editHost_ && GetPlug()) {
        IPlugBase::LockGuard lock(GetPlug()->Mutex());
        FilterLinkStore& store = editHost_->Links();
        // The group is updated during the drag as well, so links_ follows the Ctrl key before the
        // release settles it.
        if (a.currentGroup >= 0) store.groups[static_cast<size_t>(a.currentGroup)].inverted = !mod.C;
        links_ = store;
      }
    } else if (a.handleDrag) {
      DragHandle(mod);
    } else {
      Move3DCamera(dx, dy);  // nothing in 2D: the rubber band zooms at the release
    }
  }
  // Panning is the fallback for when Turn3DView does not take the movement.
  if (mod.R && a.rightDrag && !Turn3DView(dx, dy, mod.C != 0)) PanBy(dx);
  UpdateHoverInfo(x, y);
}

void OscControl::DragHandle(const MouseMod& mod) {
  AnalyserInteraction& a = interaction_;
  if (!editHost_ || !GetPlug()) return;
  // Copies are passed because PointToFrequencyGain writes the clamped position back, and
  // dragCurrentX and dragCurrentY are needed unclamped below.
  int32_t px = a.dragCurrentX, py = a.dragCurrentY;
  double frequency = 0.0, gain = 0.0;
  // The whole view gives the frequency. Its gain is provisional and is replaced below by one
  // measured in the lane of the dragged filter.
  if (!PointToFrequencyGain(drawnView_, true, px, py, frequency, gain)) return;
  // Ctrl snaps to the note found, dropping the cents; if no note name comes back, the frequency
  // stays as it was.
  if (mod.C) {
    int cents = 0, octave = 0, semitone = 0;
    bool below = false;
    if (*FrequencyToNote(frequency, &cents, &below, &octave, &semitone)) frequency = NoteToFrequency(octave, semitone, 0);
  }
  if (a.draggedRecord < 0) {
    Rect band;
    int32_t gx = a.dragCurrentX, gy = a.dragCurrentY;
    double unused = 0.0;
    // LaneRect is already asked for the dragged half, so wholeLane is true; passing false would
    // halve the band a second time.
    if (LaneRect(band, a.dragHalf)) PointToFrequencyGain(band, true, gx, gy, unused, gain);
    bool changed = false;
    IPlugBase::LockGuard lock(GetPlug()->Mutex());
    // Every selected, unlocked filter moves to the same frequency and gain; the distances between
    // them are not kept. Shift holds the frequency and Alt holds the gain.
    for (int i = 0; engine_ && i < engine_->FilterCount(); ++i) {
      Filter& f = *engine_->GetFilter(i);
      if (!f.selected || f.locked) continue;
      // Read before the write below, so that the linked edit carries both ends of the move.
      const double old = f.frequency;
      if (!mod.S) {
        // The upper limit is 1 below half the sample rate: 23999 at 48000.
        const double clamped = std::clamp(frequency, kMinFilterFrequency, f.sampleRate * 0.5 - 1.0);
        if (clamped != f.frequency) {
          f.frequency = clamped;
          f.dirty = 1;
          editHost_->WriteAutomationParam(f, kPropFrequency);
          changed = true;
        }
      }
      if (!mod.A && f.SetGain(gain)) {
        editHost_->WriteAutomationParam(f, kPropGain);
        changed = true;
      }
      LinkedEdit edit;
      edit.identifier = f.identifier;
      edit.frequencyChanged = !mod.S;
      edit.newFrequency = frequency;
      edit.oldFrequency = old;
      edit.gainChanged = !mod.A;
      edit.gain = gain;
      edit.refresh = true;
      editHost_->PropagateToLinked(edit);
    }
    // Done once after the loop, not once per filter.
    if (changed) editHost_->ShowSelectedFilter();
    return;
  }
  // The list of received handles may have become shorter since the press.
  if (a.draggedRecord >= receivedCount_) return;
  const ReceivedHandle r = receivedHandles_[static_cast<size_t>(a.draggedRecord)];
  // A locked filter stays where it is, whoever publishes it.
  if (r.locked) return;
  int32_t gx = a.dragCurrentX, gy = a.dragCurrentY;
  double unused = 0.0;
  // r.band belongs to the handle itself, so the gain scale is the one of the lane where that
  // filter is shown.
  PointToFrequencyGain(r.band, true, gx, gy, unused, gain);
  LinkedEdit edit;
  edit.identifier = r.identifier;
  edit.frequencyChanged = !mod.S;
  edit.newFrequency = frequency;
  edit.gainChanged = !mod.A;
  edit.gain = gain;
  edit.refresh = true;
  const bool asked = editHost_->EditReceivedFilter(r.channelNumber, r.index, r.identifier, [&](ChannelFilter& f) {
    // The lock is tested again on the filter being edited, because the handle is only a copy made
    // earlier. The old frequency is taken from the same place for the same reason.
    if (f.locked) return false;
    edit.oldFrequency = f.frequency;
    if (!mod.S) f.frequency = frequency;
    if (!mod.A && IsGainType(f.type)) f.gain = gain;
    return true;
  });
  if (!asked) return;
  IPlugBase::LockGuard lock(GetPlug()->Mutex());
  editHost_->PropagateToLinked(edit);
}

void OscControl::OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) {
  ++eventSerial_;
  AnalyserInteraction& a = interaction_;
  if (a.dragActive) {
    if (a.handleDrag && editHost_ && GetPlug()) {
      IPlugBase::LockGuard lock(GetPlug()->Mutex());
      // The modified mark is toggled once for the whole drag, here at its end, and not at each
      // movement.
      editHost_->ToggleModifiedParam();
    } else if (a.linking && editHost_ && GetPlug()) {
      // Linking, handle drag and zoom band exclude each other. A band of 3 pixels or less counts
      // as a click, so zooming starts at 4.
      FinishLink(x, y, mod.C != 0);
    } else if (!a.handleDrag && !a.linking && !ThreeD() && std::abs(a.dragCurrentX - a.dragStartX) > 3) {
      ZoomToBand();
    }
    a.dragActive = a.handleDrag = a.linking = false;
    a.linkInverted = false;
    a.dragStartX = a.dragCurrentX = a.dragCurrentY = 0;
    a.currentGroup = -1;
    // Undoes the 0.4 opacity that UpdateHoverInfo gives the window during a handle drag.
    if (FilterInfoWindow* info = editHost_ ? editHost_->HoverInfo() : nullptr) info->SetOpacity(0.8);
  }
  if (!mod.R) a.rightDrag = false;
}

// ---- Zoom and pan ---------------------------------------------------------------------------------------------

// The zoom read under the analyser mutex, changed, then pushed to its faders and parameters without the mutex (that
// push goes through the dispatch, which takes the framework lock), and taken back.
void OscControl::ChangeZoom(const std::function<bool(ViewRange&)>& change) {
  ViewRange range;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    zoom_.Update(true);
    range = zoom_;
  }
  // A change that returns false ends here, with nothing pushed and the view not marked as changed.
  if (!change(range)) return;
  range.Update(false);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the two ends are taken back, after Update may have adjusted them; other fields of zoom_
    // are left alone.
    zoom_.start = range.start;
    zoom_.end = range.end;
  }
  MarkViewChanged();
}

void OscControl::ZoomToBand() {
  const AnalyserInteraction& a = interaction_;
  const double viewWidth = mRECT.right - mRECT.left;
  if (viewWidth <= 0.0) return;
  ChangeZoom([&](ViewRange& zoom) {
    const double width = zoom.end - zoom.start;
    // The old start is saved because the end is computed after zoom.start has been overwritten.
    const double start = zoom.start;
    const int32_t left = std::min(a.dragStartX, a.dragCurrentX), right = std::max(a.dragStartX, a.dragCurrentX);
    // In a view 1000 pixels wide showing 20 to 60, a band from pixel 250 to 500 gives 250 · 40 /
    // 1000 + 20 = 30 and 40. Sorting the two ends first lets the band be drawn in either
    // direction.
    zoom.start = (left - mRECT.left) * width / viewWidth + start;
    zoom.end = (right - mRECT.left) * width / viewWidth + start;
    return true;
  });
}

void OscControl::ZoomByWheel(int32_t x, int32_t notches) {
  const double viewWidth = mRECT.right - mRECT.left;
  if (viewWidth <= 0.0) return;
  ChangeZoom([&](ViewRange& zoom) {
    const double d = -2.0 * notches;
    const double width = zoom.end - zoom.start;
    // Zooming in stops at the minimum width and zooming out at the full 100; zero notches change
    // nothing.
    if (!((d < 0.0 && width > zoom.minimumWidth) || (d > 0.0 && width < 100.0))) return false;
    const double p = std::clamp((x - mRECT.left) / viewWidth, 0.0, 1.0);
    // The change is shared out so that the point under the mouse stays put. Showing 20 to 60 with
    // the mouse a quarter of the way in, one notch gives 20.5 to 58.5, and that quarter is still
    // at 30. At the ends of the range the clamps take precedence over this.
    zoom.start = std::clamp(zoom.start - d * p, 0.0, 100.0);
    zoom.end = std::clamp(zoom.end + (1.0 - p) * d, 0.0, 100.0);
    return true;
  });
}

void OscControl::PanBy(int32_t dx) {
  const double viewWidth = mRECT.right - mRECT.left;
  if (viewWidth <= 0.0) return;
  ChangeZoom([&](ViewRange& zoom) {
    const double width = zoom.end - zoom.start;
    // The sign makes the picture follow the mouse: 50 pixels to the right in a view of 1000
    // showing 20 to 60 gives 18 to 58.
    const double s = -(width / viewWidth) * dx;
    zoom.start += s;
    zoom.end += s;
    // At either limit the range is set against the edge with its width unchanged, so panning does
    // not zoom.
    if (zoom.start < 0.0) {
      zoom.start = 0.0;
      zoom.end = width;
    }
    if (zoom.end > 100.0) {
      zoom.end = 100.0;
      zoom.start = 100.0 - width;
    }
    return true;
  });
}

// ---- Double click and wheel ----------------------------------------------------------------------------------------

void OscControl::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) {
  ++eventSerial_;
  AnalyserInteraction& a = interaction_;
  // A double click of the right button is two right clicks, nothing more.
  if (mod.R || !showHandles_ || !editHost_ || !GetPlug()) return;
  const HandleHit hit = HitHandle(x, y);
  if (hit.filter >= 0) {
    IPlugBase::LockGuard lock(GetPlug()->Mutex());
    Filter* f = OwnFilter(handles_[static_cast<size_t>(hit.filter)].identifier);
    // If SetGain reports no change, nothing is written to automation, marked as modified or passed
    // to linked filters.
    if (f && !f->locked && f->SetGain(0.0)) {
      editHost_->WriteAutomationParam(*f, kPropGain);
      editHost_->ToggleModifiedParam();
      LinkedEdit edit;
      edit.identifier = f->identifier;
      edit.gainChanged = true;
      edit.refresh = true;
      editHost_->PropagateToLinked(edit);
    }
    // Also reached for a locked filter, so a double click on a handle does not add a new filter
    // beneath it.
    return;
  }
  if (hit.record >= 0) {
    const ReceivedHandle r = receivedHandles_[static_cast<size_t>(hit.record)];
    if (r.locked || !IsGainType(r.type)) return;
    IPlugBase::LockGuard lock(GetPlug()->Mutex());
    editHost_->DeselectAllFilters();
    editHost_->UpdateFilterControlStates(true);
    const bool asked = editHost_->EditReceivedFilter(r.channelNumber, r.index, r.identifier, [](ChannelFilter& f) {
      // Tested again on the filter being edited, since r is a copy from the handle list.
      if (f.locked) return false;
      f.gain = 0.0;
      return true;
    });
    if (!asked) return;
    editHost_->ToggleModifiedParam();
    LinkedEdit edit;
    edit.identifier = r.identifier;
    edit.gainChanged = true;
    edit.refresh = true;
    editHost_->PropagateToLinked(edit);
    return;
  }
  // Empty space: a new filter where the lane takes one (the side-chain lane takes none).
  Rect lane;
  const int32_t index = LaneAt(y, &lane);
  if (index < 0) return;
  const LaneSlot source = LaneSource(index);
  if (source.channel < 0) return;
  // Must come before PointToFrequencyGain, which is called without wholeLane and so reads
  // dragHalf.
  a.dragHalf = DragHalfAt(y);
  a.dragCurrentX = x;
  a.dragCurrentY = y;
  int32_t px = x, py = y;
  double frequency = 0.0, gain = 0.0;
  if (!PointToFrequencyGain(lane, false, px, py, frequency, gain)) return;
  // Alt adds the filter at zero gain, whatever the height of the click.
  gain = mod.A ? 0.0 : std::min(gain, kMaxAddedGain);
  IPlugBase::LockGuard lock(GetPlug()->Mutex());
  // Channel 0 is this instance, which adds to its own engine; a higher channel is sent a request
  // instead.
  if (source.channel == 0) {
    const int added = engine_ ? engine_->AddFilter(true, 1, kButterworth, kBand, kBothChannels, frequency, 2.0, gain,
                                                   0.0, false, 0)
                              : -1;
    if (added < 0) return;
    // AddFilter gives an index from 0, while SelectFilter counts from 1.
    editHost_->SelectFilter(added + 1);
    a.hoverRefresh = true;
  } else {
    editHost_->DeselectAllFilters();
    editHost_->UpdateFilterControlStates(true);
    if (editHost_->RequestAddFilter(source.channel, frequency, gain)) a.hoverRefresh = true;
  }
}

void OscControl::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  ++eventSerial_;
  // The step is a share of the current quality: from 2.0, one notch gives 2.2, or 2.02 with Ctrl.
  const double step = notches * (mod.C ? 0.01 : 0.1);
  bool handled = false;
  if (mod.S && editHost_ && GetPlug()) {
    const HandleHit hit = HitHandle(x, y);
    FilterInfoWindow* info = editHost_->HoverInfo();
    if (hit.filter >= 0) {
      IPlugBase::LockGuard lock(GetPlug()->Mutex());
      int number = 0;
      Filter* f = OwnFilter(handles_[static_cast<size_t>(hit.filter)].identifier, &number);
      if (f && !f->locked) {
        // A type without quality yields 0, so wanted equals q and nothing is written.
        const double q = IsQualityType(f->type) ? f->quality : 0.0;
        const double wanted = q + step * q;
        if (wanted != q && f->SetQuality(wanted)) {
          editHost_->SelectFilter(number);
          editHost_->WriteAutomationParam(*f, kPropQuality);
        }
        editHost_->ShowSelectedFilter();
        if (info) info->SetPinned(false);
        // Set even if the quality did not change, so Shift and wheel over an unlocked own handle
        // do not fall through to zooming. A locked filter does fall through.
        handled = true;
      }
    } else if (hit.record >= 0) {
      const ReceivedHandle r = receivedHandles_[static_cast<size_t>(hit.record)];
      if (!r.locked && IsQualityType(r.type)) {
        IPlugBase::LockGuard lock(GetPlug()->Mutex());
        editHost_->DeselectAllFilters();
        editHost_->UpdateFilterControlStates(true);
        editHost_->EditReceivedFilter(r.channelNumber, r.index, r.identifier, [&](ChannelFilter& f) {
          // Both conditions are tested again because the published filter may differ from the
          // handle's copy; the step then applies to its present quality.
          if (f.locked || !IsQualityType(f.type)) return false;
          f.quality += step * f.quality;
          return true;
        });
        if (info) info->SetPinned(false);
        handled = true;
      }
    }
  }
  // The wheel goes to the 3D camera first, and the frequency zoom gets it only if the camera does
  // not take it.
  if (!handled && !Dolly3DCamera(notches)) ZoomByWheel(x, notches);
  UpdateHoverInfo(x, y);
}

// ---- Keys -----------------------------------------------------------------------------------------------------

void OscControl::ToggleParamControl(int index) {
  IPlugBase* plug = GetPlug();
  if (!plug) return;
  const double next = plug->GetParam(index)->Value() == 0.0 ? 1.0 : 0.0;
  IGraphics* graphics = GetGUI();
  // The parameter's control is preferred, so that it shows the new state and passes it on as a
  // user change. The parameter is set directly only when no control exists for it.
  if (IControl* control = graphics ? graphics->FindControlByParam(index) : nullptr) {
    control->SetValueFromUser(control->GetValue() == 0.0 ? 1.0 : 0.0);
  } else {
    plug->SetParamFromEditor(index, next);
  }
}

bool OscControl::OnKeyDown(int32_t, int32_t y, int32_t key) {
  ++eventSerial_;
  // The keys act on the lane at the height of the pointer; outside the lanes they are not
  // consumed.
  const int32_t lane = LaneAt(y);
  if (lane < 0) return false;
  const LaneSlot source = LaneSource(lane);
  const auto laneParam = [](const LaneSlot& s, int mainParam, int sideParam, int field) {
    if (s.channel == 0) return mainParam;
    if (s.channel < 0) return sideParam;
    // LaneSlot counts receive slots from 0, ReceiveSlotParamIndex from 1.
    return ReceiveSlotParamIndex(s.slot + 1, field);
  };
  switch (key) {
    case kKeyA + ('Y' - 'A'): {
      ToggleParamControl(laneParam(source, kSendSoloOn, kSideChainSoloOn, kReceiveSoloField));
      // Soloing one lane alone would leave nothing to compare it with: the neighbouring lane joins it.
      int32_t other = LaneAt(y + 10);
      if (other == lane || other < 0) other = LaneAt(y - 10);
      if (other >= 0 && other != lane) {
        ToggleParamControl(laneParam(LaneSource(other), kSendSoloOn, kSideChainSoloOn, kReceiveSoloField));
      }
      return true;
    }
    case kKeyA + ('X' - 'A'):
      ToggleParamControl(laneParam(source, kSendHideOn, kSideChainHideOn, kReceiveHideField));
      return true;
    case kKeyA + ('U' - 'A'):
      if (source.channel == 0) {
        ToggleParamControl(kAudioMuteOn);
      } else if (source.channel > 0 && editHost_) {
        editHost_->RequestMuteToggle(source.channel);
      }
      // Left to the key catcher as well.
      return false;
    default: return false;
  }
}

// ---- Hover windows ----------------------------------------------------------------------------------------------

void OscControl::UpdateHoverInfo(int32_t x, int32_t y) {
  FilterInfoWindow* info = editHost_ ? editHost_->HoverInfo() : nullptr;
  if (!info || !GetPlug()) return;
  const AnalyserInteraction& a = interaction_;
  if (!showHandles_ || ParamInt(kFilterInfoOn) != 1 || a.function >= 2) {
    info->Close();
    return;
  }
  const double opacity = a.handleDrag ? 0.4 : 0.8;
  // The filter: the dragged one, else the last own handle under the point, else the last received one.
  int32_t own = -1, slot = 0, record = -1;
  if (a.handleDrag && a.draggedRecord >= 0) {
    record = a.draggedRecord < receivedCount_ ? a.draggedRecord : -1;
  } else if (a.handleDrag) {
    // A handle drag stays with the selected filter even when the mouse is no longer over its
    // handle; with several selected, the last one is shown.
    for (int32_t i = 0; i < handleCount_; ++i) {
      if (handles_[static_cast<size_t>(i)].selected) own = i;
    }
    slot = a.dragHalf == 1 ? 1 : 0;
  } else {
    const HandleHit top = TopHandleAt(x, y);
    own = top.filter;
    // A miss has slot −1, which must not be used as an index into the handle's two halves.
    slot = std::max(top.slot, 0);
    record = top.record;
  }
  if (own < 0 && record < 0) {
    // A pinned window stays open when the mouse points at nothing.
    if (!info->Pinned()) info->Close();
    return;
  }
  ShowHoverFilter(own, slot, record, opacity);
}

bool OscControl::ShowHoverFilter(int32_t own, int32_t slot, int32_t record, double opacity) {
  // The caller gives either own or record as a valid index; own is looked at first. A false return
  // leaves the remembered hover state unchanged.
  FilterInfoWindow* info = editHost_->HoverInfo();
  Rect handle;
  FilterId identifier;
  if (own >= 0) {
    const FilterHandle& h = handles_[static_cast<size_t>(own)];
    // If the handle is not shown in the wanted half, the window is placed beside the other one.
    handle = h.shown[slot] ? h.rect[slot] : h.rect[1 - slot];
    identifier = h.identifier;
    IPlugBase::LockGuard lock(GetPlug()->Mutex());
    int number = 0;
    // The filter may have gone since the handle was built, and f is used only while the lock is
    // held.
    const Filter* f = OwnFilter(h.identifier, &number);
    if (!f) return false;
    info->ShowOwn(*f, number, LaneName(kMainLane));
  } else {
    const ReceivedHandle& r = receivedHandles_[static_cast<size_t>(record)];
    handle = r.rect;
    identifier = r.identifier;
    // Slots of received handles count from 1, hence the − 1 here.
    const ReceivedCurve& curve = receivedCurves_[static_cast<size_t>(r.slot - 1)];
    // The list may have been dropped or shortened since the handle was made.
    if (!curve.list || r.index >= curve.list->count) return false;
    info->ShowReceived(curve.list->filters[static_cast<size_t>(r.index)], r.slot, r.channelNumber, r.index,
                       LaneName(kFirstReceiveLane + r.slot - 1));
  }
  info->ShowBeside(handle, mRECT, opacity);
  // Remembered for FollowHoverHandle, which finds the filter by identifier and compares its handle
  // with this rectangle.
  hoverFilter_ = identifier;
  hoverSlot_ = slot;
  hoverHandle_ = handle;
  return true;
}

void OscControl::FollowHoverHandle() {
  FilterInfoWindow* info = editHost_ ? editHost_->HoverInfo() : nullptr;
  // A pinned window keeps its place, and during a handle drag UpdateHoverInfo positions the window
  // itself.
  if (!info || !GetPlug() || !info->IsShown() || info->Pinned() || interaction_.handleDrag || hoverFilter_.IsZero()) {
    return;
  }
  for (int32_t i = 0; i < handleCount_; ++i) {
    const FilterHandle& h = handles_[static_cast<size_t>(i)];
    if (h.identifier != hoverFilter_) continue;
    // Has to choose the half as ShowHoverFilter does; otherwise the rectangles would differ on
    // each call and the window would be placed again each time.
    const Rect now = h.shown[hoverSlot_] ? h.rect[hoverSlot_] : h.rect[1 - hoverSlot_];
    if (now != hoverHandle_) ShowHoverFilter(i, hoverSlot_, -1, 0.8);
    return;
  }
  for (int32_t r = 0; r < receivedCount_; ++r) {
    if (receivedHandles_[static_cast<size_t>(r)].identifier != hoverFilter_) continue;
    if (receivedHandles_[static_cast<size_t>(r)].rect != hoverHandle_) ShowHoverFilter(-1, 0, r, 0.8);
    return;
  }
  // An own filter deleted elsewhere (the filter row, the host) takes its window along. A received one may only be
  // missing from this frame while its owner republishes.
  if (!info->ShowsReceived()) info->Close();
}

void OscControl::UpdateTrackHover(int32_t x, int32_t y) {
  TrackWindow* track = editHost_ ? editHost_->HoverTrack() : nullptr;
  if (!track) return;
  Rect lane;
  const int32_t index = LaneAt(y, &lane);
  // The window belongs to the left 31 pixels of a lane and gives way to a handle lying there;
  // linked handles count too, so skipLinked is false.
  if (index < 0 || !HitHandleId(x, y, false).IsZero() || x >= lane.left + kTrackStrip || ParamInt(kFilterInfoOn) != 1 ||
      interaction_.function != 0) {
    track->Close();
    return;
  }
  // An open window is left as it is until one of the conditions above closes it.
  if (track->IsShown()) return;
  const LaneSlot source = LaneSource(index);
  TrackSettings t;
  if (source.channel > 0) {
    const ReceivedChannelState& state = laneStates_[static_cast<size_t>(kFirstReceiveLane + source.slot)];
    // A channel with neither a name nor a claim has nothing to show.
    if (!state.name[0] && state.claimCount == 0) return;
    t.gain = state.gain;
    t.pan = state.pan;
    t.mute = state.mute;
    t.phase = state.phase;
    t.mono = state.mono;
    t.swap = state.swap;
    t.channel = source.channel;
    t.name = LaneName(kFirstReceiveLane + source.slot);
  } else {
    t.gain = Param(kOutputGain);
    t.pan = Param(kMixPan);
    t.mute = ParamOn(kAudioMuteOn);
    t.phase = ParamOn(kPhaseOn);
    t.mono = ParamOn(kMonoOn);
    t.swap = ParamOn(kSwapLROn);
    t.name = LaneName(kMainLane);
  }
  track->ShowTrack(t);
  track->ShowBeside(mRECT, y);
}
