// A filter placed by the host (varomindel-host's --filter and its demo): added to the engine's own list under the
// framework lock, the way the editor's ADD adds one, and reported back with the settings the filter took.
#include "framework/PluginEntry.h"
#include "plugin/Varomindel.h"

// The host's thread (not the audio thread): takes the framework lock, so it waits for a block in progress.
int Varomindel::PlaceFilter(VmdFilterSettings* settings) {
  // Outside input: the same clean-up a state chunk's filter gets before it reaches the engine.
  StateFilterRecord record;
  record.enabled = settings->enabled != 0;
  record.locked = settings->locked != 0;
  record.frequency = settings->frequency;
  record.gain = settings->gain;
  record.channel = settings->channel;
  record.quality = settings->quality;
  record.ripple = settings->ripple;
  record.type = settings->type;
  record.model = settings->model;
  record.order = settings->order;
  SanitiseFilterRecord(record);

  const LockGuard lock(Mutex());
  const int index = mEngine->AddFilter(record.enabled, record.order, record.model, record.type, record.channel,
                                       record.frequency, record.quality, record.gain, record.ripple, record.locked, 0);
  if (index < 0) return 0;
  const Filter& f = *mEngine->GetFilter(index);
  settings->type = f.type;
  settings->model = f.model;
  settings->channel = f.channel;
  settings->order = f.order;
  settings->frequency = f.frequency;
  settings->gain = f.gain;
  settings->quality = f.quality;
  settings->ripple = f.ripple;
  settings->enabled = f.enabled;
  settings->locked = f.locked;
  // The filter row leaves its greyed, empty state once there is a filter to show.
  ShowSelectedFilter();
  return index + 1;
}
