#pragma once
// The bench with the editor's parameters that the tab panel, the menu headers, the resize grip and the
// channel fields reach by their role, at the plug-in's own indices, and a channel table the test fills.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ControlEvents.h"
#include "GuiFixture.h"
#include "gui/EditorParams.h"
#include "gui/SharedChannels.h"

enum EditorTestParam {
  kTestChannelSend = 172,
  kTestTab1 = 265,
  kTestTab2 = 266,
  kTestDirectNote = 273,
  kNumEditorTestParams = 274,
};

// Channels 1 .. 255; only those the test opens are in use.
class FakeSharedChannels : public SharedChannels {
 public:
  struct Channel {
    std::string name;
    int32_t colour = 0;
  };
  std::map<int, Channel> inUse;
  std::vector<std::string> writes;  // "channel:name" of every accepted write

  bool ReadName(int channel, char (&name)[kSharedChannelNameSize]) override {
    const auto it = inUse.find(channel);
    if (it == inUse.end()) return false;
    std::snprintf(name, sizeof name, "%s", it->second.name.c_str());
    return true;
  }
  bool ReadColour(int channel, int32_t* colour) override {
    const auto it = inUse.find(channel);
    if (it == inUse.end()) return false;
    *colour = it->second.colour;
    return true;
  }
  bool WriteName(int channel, const char* name) override {
    const auto it = inUse.find(channel);
    if (it == inUse.end()) return false;
    it->second.name = std::string(name).substr(0, kSharedChannelNameSize - 1);
    writes.push_back(std::to_string(channel) + ":" + it->second.name);
    return true;
  }
};

class EditorParamsFixture : public GuiFixture {
 protected:
  // Attaches the control with a callback that records into `events`.
  template <class T>
  T* Record(T* control) {
    control->SetCallback([this](int tag, IControl::ECallbackEvent e, int x, int y) { events.push_back({tag, e, x, y}); });
    return Add(control);
  }
  void OpenEditor(int width = 640, int height = 400) {
    Open(width, height);
    plug->AppendParams(kNumEditorTestParams - plug->NParams());
    auto& p = plug->Params();
    p[kDisplayModeParamIdx].InitInt("Display Mode", 0, 0, 2);
    p[kMenuMaskParamIdx].InitInt("Menu mask", 0x7B81FAF4, 0, 2147483647);
    InitChannelParam(p[kTestChannelSend], "Channel send");
    for (int slot = 0; slot < kEditorReceiveSlots; ++slot) InitChannelParam(p[ReceiveChannelParamIdx(slot)], "Channel receive");
    p[kPanelParamIdx].InitInt("Panel", 0, 0, 3);
    const char* tabs[] = {"Tab 1", "Tab 2", "Tab 3", "Tab 4"};
    for (int i = 0; i < 4; ++i) p[kTestTab1 + i].InitDouble(tabs[i], 0.0, 0.0, 1.0, 0.1);
    p[kTestDirectNote].InitDouble("Direct note", 0.0, 0.0, 1.0, 0.01);
    InstallSharedChannels(&channels);
  }
  static void InitChannelParam(PlugParam& param, const char* name) {
    param.InitEnum(name, 0, 256);
    param.SetDisplayText(0, "NONE");
    for (int i = 1; i < 256; ++i) param.SetDisplayText(i, std::to_string(i).c_str());
  }
  void SetParam(int idx, double real) { plug->GetParam(idx)->Set(real); }
  void TearDown() override {
    InstallSharedChannels(nullptr);
    GuiFixture::TearDown();
  }

  FakeSharedChannels channels;
  std::vector<ControlEvent> events;
};
