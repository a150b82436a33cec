#pragma once
// What the analyser's display editing asks of the plug-in: the selection and the editor's filter row, the write-back
// into automation, the link groups with their propagation, the requests into channels that other instances own, and
// the two hover windows (the filter info and the track window). The plug-in implements it.
#include <cstdint>
#include <functional>

#include "analyser/FilterLinkStore.h"
#include "dsp/Filter.h"
#include "framework/graphics/GraphicsTypes.h"
#include "vocab/SendChannel.h"

// One edit of a filter handed on to the other members of its link group. Frequencies move by ratio between filters
// of the same place (own, or one received channel) and by value across places.
struct LinkedEdit {
  FilterId identifier;            // the filter that was edited
  bool frequencyChanged = false;
  double newFrequency = 0.0;      // as asked for, before any clamping
  double oldFrequency = 0.0;
  bool gainChanged = false;
  double gain = 0.0;
  bool enableChanged = false;
  bool enabled = false;
  bool refresh = false;           // the editor's filter row shows the selected filter again
};

// The filter info window as the analyser places and fills it (the window itself is the editor's).
class FilterInfoWindow {
public:
  virtual ~FilterInfoWindow() = default;
  virtual bool IsShown() const = 0;
  virtual bool Pinned() const = 0;
  // A pinned window shows its close box and stays open; an unpinned one follows the pointer.
  virtual void SetPinned(bool pinned) = 0;
  virtual bool ShowsReceived() const = 0;
  virtual int32_t ShownNumber() const = 0;  // the own filter shown, 1-based
  // Own filter `number` (1-based) of the lane named `laneName`.
  virtual void ShowOwn(const Filter& filter, int32_t number, const char* laneName) = 0;
  // A published filter of received channel `channel` at `index` in its list, from receive slot 1 … 8.
  virtual void ShowReceived(const ChannelFilter& filter, int32_t slot, int32_t channel, int32_t index,
                            const char* name) = 0;
  // Beside the handle rectangle: right of it, else left, else below, kept inside `limit`; then shown.
  virtual void ShowBeside(const Rect& handle, const Rect& limit, double opacity) = 0;
  virtual void SetOpacity(double opacity) = 0;
  virtual void Close() = 0;
};

// The output settings a track window shows for one lane.
struct TrackSettings {
  double gain = 0.0, pan = 0.0;
  bool mute = false, phase = false, mono = false, swap = false;
  int32_t channel = -1;  // the received channel; -1 for the own lane
  const char* name = "";
};

class TrackWindow {
public:
  virtual ~TrackWindow() = default;
  virtual bool IsShown() const = 0;
  virtual void ShowTrack(const TrackSettings& settings) = 0;
  // Beside the lane labels of `view`, vertically centred on y; then shown.
  virtual void ShowBeside(const Rect& view, int32_t y) = 0;
  virtual void Close() = 0;
};

class FilterEditHost {
public:
  virtual ~FilterEditHost() = default;
  // ---- Own filters: every call below needs the framework lock held --------------------------------------------
  virtual void SelectFilter(int number) = 0;  // 1-based, clamped to the list
  virtual void DeselectAllFilters() = 0;
  virtual void UpdateFilterControlStates(bool forceGrey) = 0;
  virtual void ShowSelectedFilter() = 0;
  virtual void WriteAutomationParam(const Filter& filter, int property) = 0;
  virtual void ToggleModifiedParam() = 0;
  // The link groups; read and changed only with the framework lock held.
  virtual FilterLinkStore& Links() = 0;
  virtual void PropagateToLinked(const LinkedEdit& edit) = 0;

  // ---- Channels other instances own (editor thread; each takes the channel's record lock) ----------------------
  // Runs edit on published filter `index` of channel `channel` when the channel is in use and that filter still
  // has `identifier`; when edit returns true the owner is asked to take the change. True when it was asked.
  virtual bool EditReceivedFilter(int32_t channel, int32_t index, const FilterId& identifier,
                                  const std::function<bool(ChannelFilter&)>& edit) = 0;
  virtual bool RequestAddFilter(int32_t channel, double frequency, double gain) = 0;
  // The owner's mirrored mute, flipped through a request. False when the channel is not in use.
  virtual bool RequestMuteToggle(int32_t channel) = 0;

  // ---- The hover windows (editor thread); null until the editor build made them ---------------------------------
  virtual FilterInfoWindow* HoverInfo() { return nullptr; }
  virtual TrackWindow* HoverTrack() { return nullptr; }
};
