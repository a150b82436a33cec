#pragma once
// What the channel tests do to instances: changes from an instance's editor or its host, in the parameter's own
// units, and the process-wide channel records.
#include <gtest/gtest.h>

#include "plugin/Varomindel.h"
#include "vocab/FreezeAllFlag.h"
#include "vocab/SendChannel.h"

// Puts the process-wide freeze-all flag back as the test found it.
struct FreezeAllRestorer {
  const bool before = FreezeAllFlag::IsSet();
  ~FreezeAllRestorer() {
    if (FreezeAllFlag::IsSet() != before) FreezeAllFlag::Toggle();
  }
};

inline SendChannel& Channel(int number) { return *SendChannelTable::Instance().Channel(number); }

// A receiver's request that the owner delete published filter `index`, as the filter info window's delete button
// makes it; false when nothing was requested.
inline bool RequestDelete(SendChannel& channel, int index) {
  return channel.EditPublishedFilter(index, [](ChannelFilter& f) {
    f.deleteRequest = 1;
    return true;
  });
}

// A change made in the instance's own editor.
inline void Edit(Varomindel& plug, int index, double value) {
  plug.SetParamFromEditor(index, plug.GetParam(index)->ToNormalized(value));
}

// Host automation.
inline void Automate(Varomindel& plug, int index, double value) {
  plug.HostSetParam(index, plug.GetParam(index)->ToNormalized(value));
}

// Tests share the process's channel table: once every instance of a test went, every channel is free again.
inline void ExpectEveryChannelFree() {
  for (int n = kFirstSendChannel; n <= kLastSendChannel; ++n) {
    EXPECT_FALSE(Channel(n).InUse()) << "channel " << n << " is still owned after every instance went";
  }
}
