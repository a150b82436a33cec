// The plug-in's channel table as the channel lists, name fields and colour swatches see it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChannelSupport.h"
#include "RedirectAppData.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQSmallControls.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"

namespace {

// Runs two plug-in instances without a host link side by side and checks that what one puts on a
// channel reaches the other's controls. The sender takes channel 5 and sets its colour through
// parameter edits, then its name through a text field. The receiver finds them through a channel
// list and a swatch, which are read again once the sender has left the channel.
std::unique_ptr<Varomindel> BarePlug() {
  return std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, nullptr});
}

// Hands the control to the plug-in's graphics and returns it under its own class, so the test can
// call methods such as ChannelMenuItems on it.
template <class T>
T* Attach(Varomindel& plug, T* control) {
  plug.GetGUI()->AttachControl(control);
  return control;
}

TEST(EditorControlsOnChannels, ListsNamesAndColoursComeFromTheSharedTable) {
  auto sender = BarePlug();
  auto receiver = BarePlug();
  Edit(*sender, kSendColor, 0x0000FF);
  Edit(*sender, kChannelSend, 5);
  ASSERT_TRUE(Channel(5).InUse());
  const TextStyle style;

  // The sender names its channel through its name field.
  auto* name = Attach(*sender, new KQTextInputControl(sender.get(), Rect(0, 0, 50, 15), kTab2, style, &sender->Look(),
                                                      40, 8, "-", -1, kChannelSend));
  name->OnTextEntered("Bass");
  char stored[kChannelNameSize];
  ASSERT_TRUE(Channel(5).ReadName(stored));
  EXPECT_STREQ(stored, "Bass");
  // A long name is cut to what the channel holds, never inside a character.
  std::string accents;
  for (int i = 0; i < 30; ++i) accents += "\xC3\xA9";
  name->OnTextEntered(accents.c_str());
  ASSERT_TRUE(Channel(5).ReadName(stored));
  // Each of the 30 characters takes two bytes, 60 in all; the 38 bytes kept are 19 whole
  // characters.
  EXPECT_EQ(std::string(stored), accents.substr(0, 38));

  // The receiver's channel list and its receive swatch see the sender.
  auto* list = Attach(*receiver, new KQCaptionControl(receiver.get(), Rect(0, 0, 50, 15),
                                                      ReceiveSlotParamIndex(1, kReceiveChannelField), style,
                                                      &receiver->Look(), "", true));
  const std::vector<std::string> items = list->ChannelMenuItems();
  // NONE comes first, so an entry's index is its channel number and the last one is 255.
  ASSERT_EQ(items.size(), 256u);
  EXPECT_EQ(items[0], "NONE");
  EXPECT_EQ(items[4], "4");
  EXPECT_EQ(items[5], "5 * " + accents.substr(0, 38));
  Edit(*receiver, ReceiveSlotParamIndex(1, kReceiveChannelField), 5);
  // With the slot's own colour at 0, the swatch shows the sender's.
  Edit(*receiver, ReceiveSlotParamIndex(1, kReceiveColorField), 0);
  auto* swatch = Attach(*receiver, new KQColorControl(receiver.get(), Rect(0, 0, 40, 30),
                                                      ReceiveSlotParamIndex(1, kReceiveColorField), Color(),
                                                      &receiver->Look(), {}, 0));
  bool fromChannel = false;
  EXPECT_EQ(swatch->ShownColor(&fromChannel), 0x0000FF);
  EXPECT_TRUE(fromChannel);

  Edit(*sender, kChannelSend, 0);
  EXPECT_EQ(list->ChannelMenuItems()[5], "5");
  EXPECT_EQ(swatch->ShownColor(&fromChannel), 0);
  EXPECT_FALSE(fromChannel);
}

}  // namespace
