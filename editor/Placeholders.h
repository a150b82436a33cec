#pragma once
// Stand-ins with the final constructors for the editor's parts that are built elsewhere: the filter info and
// track windows, and the key catcher. The editor builder creates, tags and attaches them as it will the finished
// classes; each draws and does what its base does and nothing more. Swap a stand-in for the real class by
// deleting it here. Editor thread only.
#include <cstdint>
#include <string>

#include "editor/EditorLayout.h"
#include "framework/graphics/IControl.h"
#include "gui/KQWindow.h"
#include "plugin/MidiMapping.h"

class GuiLook;
class KQMultiPanel;
class KQPopup;
class KQSoloSwitchControl;
class OscControl;

// The window over a filter handle: no title, no title bar, no close box.
class KQFilterInfo : public KQWindow {
 public:
  KQFilterInfo(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look, MidiMapping* mappings,
               int32_t firstParam)
      : KQWindow(plug, rect, style, look, ""), mMappings(mappings), mFirstParam(firstParam) {
    titleBarHidden = 1;
    closeBoxHidden = 1;
  }
  MidiMapping* Mappings() const { return mMappings; }
  int32_t FirstParam() const { return mFirstParam; }

 private:
  MidiMapping* mMappings;
  int32_t mFirstParam;
};

// The window over a lane's label: no title, no title bar, no close box.
class KQTrackControl : public KQWindow {
 public:
  KQTrackControl(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look)
      : KQWindow(plug, rect, style, look, "") {
    titleBarHidden = 1;
    closeBoxHidden = 1;
  }
};

// The editor's keyboard shortcuts: an invisible control that takes the keys no other control takes. The
// stand-in takes none.
class VaromindelKeyCatcher : public IControl {
 public:
  VaromindelKeyCatcher(IPlugBase* plug, const Rect& rect, OscControl* analyser, KQMultiPanel* mainPanel,
                       EditorLayout* layout, KQSoloSwitchControl* soloSwitch, KQFilterInfo* filterInfo)
      : IControl(plug, rect, -1),
        mAnalyser(analyser),
        mMainPanel(mainPanel),
        mLayout(layout),
        mSoloSwitch(soloSwitch),
        mFilterInfo(filterInfo) {}
  bool Draw(IGraphics*) override { return false; }
  bool OnKeyDown(int32_t, int32_t, int32_t) override { return false; }

  OscControl* Analyser() const { return mAnalyser; }
  KQMultiPanel* MainPanel() const { return mMainPanel; }
  EditorLayout* Layout() const { return mLayout; }
  KQSoloSwitchControl* SoloSwitch() const { return mSoloSwitch; }
  KQFilterInfo* FilterInfo() const { return mFilterInfo; }

 private:
  OscControl* mAnalyser;
  KQMultiPanel* mMainPanel;
  EditorLayout* mLayout;
  KQSoloSwitchControl* mSoloSwitch;
  KQFilterInfo* mFilterInfo;
};
