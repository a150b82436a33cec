// The channel table as the editor's controls read and change it. Editor thread; each call takes a channel's lock.
#include "plugin/ui/ControlChannels.h"

#include <cstring>

#include "gui/SharedChannels.h"
#include "platform/Utf8.h"
#include "vocab/Params.h"
#include "vocab/SendChannel.h"

static_assert(kSharedChannelNameSize == kChannelNameSize);

namespace {

// Each call takes the channel's record lock inside SendChannel.
class SendChannelTableView final : public SharedChannels {
 public:
  bool ReadName(int channel, char (&name)[kSharedChannelNameSize]) override {
    SendChannel* c = SendChannelTable::Instance().Channel(channel);
    return c && c->ReadName(name);
  }
  bool ReadColour(int channel, int32_t* colour) override {
    SendChannel* c = SendChannelTable::Instance().Channel(channel);
    ChannelSettings settings;
    if (!c || !c->ReadSettings(settings)) return false;
    *colour = settings.mirrors.colour;
    return true;
  }
  bool WriteName(int channel, const char* name) override {
    SendChannel* c = SendChannelTable::Instance().Channel(channel);
    if (!c) return false;
    // Cut on a character boundary before the table cuts it to its size.
    char cut[kChannelNameSize] = {};
    const char* text = name ? name : "";
    std::memcpy(cut, text, Utf8CutBytes(text, kChannelNameSize - 1));
    return c->SetName(cut);
  }
};

}  // namespace

void InstallSendChannelsForControls() {
  static SendChannelTableView view;
  InstallSharedChannels(&view);
}
