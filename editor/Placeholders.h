#pragma once
// Stand-ins with the final constructors for the editor's parts that are built elsewhere: the preset manager
// and the key catcher. The editor builder creates, tags and attaches them as it will the finished classes; each
// draws and does what its base does and nothing more. Swap a stand-in for the real class by deleting it here.
// Editor thread only.
#include <cstdint>
#include <string>

#include "editor/EditorLayout.h"
#include "editor/KQFilterInfo.h"
#include "framework/graphics/IControl.h"
#include "gui/KQWindow.h"

class GuiLook;
class KQMultiPanel;
class KQPopup;
class KQSoloSwitchControl;
class OscControl;

// The preset manager window: not modal, closed at the start.
class KQPresetManager : public KQWindow {
 public:
  KQPresetManager(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look, const char* title,
                  KQPopup* popup, const char* productName)
      : KQWindow(plug, rect, style, look, title), mPopup(popup), mProductName(productName ? productName : "") {}
  KQPopup* Popup() const { return mPopup; }
  const std::string& ProductName() const { return mProductName; }

 private:
  KQPopup* mPopup;
  std::string mProductName;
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
