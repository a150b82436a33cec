#pragma once
// A stand-in with the final constructor for the key catcher, built elsewhere: the editor builder creates and
// installs it as it will the finished class; it takes no key. Swap it for the real class by deleting it here.
// Editor thread only.
#include <cstdint>
#include <string>

#include "editor/EditorLayout.h"
#include "editor/KQFilterInfo.h"
#include "framework/graphics/IControl.h"

class GuiLook;
class KQMultiPanel;
class KQPopup;
class KQSoloSwitchControl;
class OscControl;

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
