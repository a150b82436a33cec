// The forwarding of the analyser's window calls to the editor's windows. Editor thread only.
#include "plugin/ui/HoverWindowAdapters.h"

#include "editor/KQFilterInfo.h"
#include "editor/KQTrackControl.h"

bool FilterInfoAdapter::IsShown() const { return mWindow.IsShown(); }
bool FilterInfoAdapter::Pinned() const { return mWindow.Pinned(); }
// The window offers only a toggle, so the wanted state is compared with the current one first.
// Without that, asking twice for a pinned window would pin it and then release it again.
void FilterInfoAdapter::SetPinned(bool pinned) {
  // Only a shown window takes a pin.
  if (mWindow.IsShown() && mWindow.Pinned() != pinned) mWindow.TogglePinned();
}
bool FilterInfoAdapter::ShowsReceived() const { return mWindow.Received(); }
int32_t FilterInfoAdapter::ShownNumber() const { return mWindow.OwnFilterNumber(); }
// The window takes the number before the filter, the reverse of the order here.
void FilterInfoAdapter::ShowOwn(const Filter& filter, int32_t number, const char* laneName) {
  mWindow.ShowOwnFilter(number, filter, laneName);
}
void FilterInfoAdapter::ShowReceived(const ChannelFilter& f, int32_t slot, int32_t channel, int32_t index,
                                     const char* name) {
  KQReceivedFilterRef ref;
  ref.channel = channel;
  ref.index = index;
  // ApplyDirectToReceived later reads this channel and index back from the window to find the
  // published filter to edit, and compares identifiers before it writes.
  mWindow.SetReceivedFilter(ref);
  // The lock and enable states of a channel filter are numbers, so they are compared with 0 to
  // give the window plain booleans.
  mWindow.FillFields(f.identifier, f.locked != 0, f.enabled != 0, f.type, f.frequency, f.gain, f.quality, f.order,
                     f.model, f.channel, slot, name);
}
void FilterInfoAdapter::ShowBeside(const Rect& handle, const Rect& limit, double opacity) {
  mWindow.ShowBeside(handle, limit, opacity);
}
void FilterInfoAdapter::SetOpacity(double opacity) { mWindow.SetOpacity(opacity); }
void FilterInfoAdapter::Close() { mWindow.Close(); }

bool TrackWindowAdapter::IsShown() const { return mWindow.IsShown(); }
void TrackWindowAdapter::ShowTrack(const TrackSettings& t) {
  mWindow.ShowTrack(t.gain, t.pan, t.mute, t.phase, t.mono, t.swap, t.channel, t.name);
}
void TrackWindowAdapter::ShowBeside(const Rect& view, int32_t y) { mWindow.ShowBeside(view, y); }
void TrackWindowAdapter::Close() { mWindow.Close(); }
