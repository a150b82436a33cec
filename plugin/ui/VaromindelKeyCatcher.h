#pragma once
// The editor's keyboard shortcuts: an invisible control that the graphics object hands every key no control
// under the mouse takes. Most keys act on the control bound to a parameter, so a key press takes the road of
// a click: the control's value changes, the framework sets the parameter, tells the host, and the parameter
// dispatch applies it.
//
// Editor thread only, inside the window's key handling. It holds no state: every pointer is to a part of the
// editor that the graphics object owns and that lives as long as the catcher.
#include <cstdint>

#include "framework/graphics/IControl.h"

struct EditorLayout;
class KQFilterInfo;
class KQMultiPanel;
class KQSoloSwitchControl;
class KQValueControl;
class OscControl;

class VaromindelKeyCatcher : public IControl {
 public:
  // The rectangle is nominal: the catcher is never hit, only handed keys.
  VaromindelKeyCatcher(IPlugBase* plug, const Rect& rect, OscControl* analyser, KQMultiPanel* mainPanel,
                       EditorLayout* layout, KQSoloSwitchControl* soloSwitch, KQFilterInfo* filterInfo);
  ~VaromindelKeyCatcher() override;

  bool Draw(IGraphics*) override { return false; }
  // True for a shortcut (done, or nothing to do on a greyed-out control), false for every other key, which
  // the window then passes on to the host.
  bool OnKeyDown(int32_t x, int32_t y, int32_t key) override;

  OscControl* Analyser() const { return mAnalyser; }
  KQMultiPanel* MainPanel() const { return mMainPanel; }
  EditorLayout* Layout() const { return mLayout; }
  KQSoloSwitchControl* SoloSwitch() const { return mSoloSwitch; }
  KQFilterInfo* FilterInfo() const { return mFilterInfo; }

 private:
  struct Shortcut;
  static const Shortcut kShortcuts[];

  // The filter info window while it is shown, else null.
  KQFilterInfo* ShownFilterInfo() const;
  IControl* ControlOf(int32_t param) const;
  // 1.0 when the control of `param` is at 0.0, else 0.0, as a user change; -1 without a control.
  double Toggle(int32_t param) const;
  // The value `step` turns the real value into, set on the control as a user change unless it is greyed out.
  void StepReal(int32_t param, double (*step)(double, int32_t), int32_t direction) const;
  void StepBox(KQValueControl* box, double (*step)(double, int32_t), int32_t direction) const;
  static void Press(IControl* control);

  // The actions of the key table; `arg` and `follower` come from the table.
  void StepGain(int32_t direction, int32_t);
  void StepFrequency(int32_t direction, int32_t);
  void ShowPage(int32_t page, int32_t);
  void ToggleParam(int32_t param, int32_t follower);
  void ToggleHandles(int32_t, int32_t);
  void ToggleCurves(int32_t, int32_t);
  void NextDisplayMode(int32_t, int32_t);
  void ToggleEnabled(int32_t, int32_t);
  void ToggleLocked(int32_t, int32_t);
  void ToggleTooltips(int32_t, int32_t);
  void TogglePinned(int32_t, int32_t);
  void PressSolo(int32_t, int32_t);
  void ShowEveryLane(int32_t, int32_t);
  void FlipFreezeAll(int32_t, int32_t);

  OscControl* mAnalyser;
  KQMultiPanel* mMainPanel;
  EditorLayout* mLayout;
  KQSoloSwitchControl* mSoloSwitch;
  KQFilterInfo* mFilterInfo;
};
