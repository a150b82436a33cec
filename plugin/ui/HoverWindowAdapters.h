#pragma once
// The editor's filter info and track windows as the analyser fills and places them. The windows belong to the
// graphics object; these only forward to them. Editor thread only.
#include "analyser/FilterEditHost.h"

class KQFilterInfo;
class KQTrackControl;

class FilterInfoAdapter : public FilterInfoWindow {
 public:
  explicit FilterInfoAdapter(KQFilterInfo& window) : mWindow(window) {}
  bool IsShown() const override;
  bool Pinned() const override;
  void SetPinned(bool pinned) override;
  bool ShowsReceived() const override;
  int32_t ShownNumber() const override;
  void ShowOwn(const Filter& filter, int32_t number, const char* laneName) override;
  void ShowReceived(const ChannelFilter& filter, int32_t slot, int32_t channel, int32_t index,
                    const char* name) override;
  void ShowBeside(const Rect& handle, const Rect& limit, double opacity) override;
  void SetOpacity(double opacity) override;
  void Close() override;

 private:
  KQFilterInfo& mWindow;
};

class TrackWindowAdapter : public TrackWindow {
 public:
  explicit TrackWindowAdapter(KQTrackControl& window) : mWindow(window) {}
  bool IsShown() const override;
  void ShowTrack(const TrackSettings& settings) override;
  void ShowBeside(const Rect& view, int32_t y) override;
  void Close() override;

 private:
  KQTrackControl& mWindow;
};
