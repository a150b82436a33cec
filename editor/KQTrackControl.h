#pragma once
// The small window that shows the output settings of one analyser lane: this instance's own lane or the lane
// of a received channel. Its gain, pan and switch fields are bound to the "TC" parameters from the first one
// on; the parameter dispatch applies a changed field to the own output through the main parameters, or leaves
// the owner of the received channel a request. It closes as soon as the mouse leaves it for anything but the
// analyser. Editor thread only.
#include <cstdint>

#include "gui/KQWindow.h"
#include "vocab/Params.h"

class KQOnOffControl;
class KQTextControl;
class KQValueControl;

class KQTrackControl : public KQWindow {
 public:
  static constexpr int32_t kTag = 22;
  // The analyser's tag: moving onto the analyser leaves the window open.
  static constexpr int32_t kStayOpenTag = 20;
  // The fields' parameters, as offsets from the first one; the solo has no field here.
  enum Field : int32_t { kGain = 0, kPan, kSolo, kMute, kPhase, kMono, kSwap, kNumFields };

  // Closed, without title bar and close box; the own lane (slot and channel -1).
  KQTrackControl(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look,
                 int32_t firstParam = kTcGain);
  ~KQTrackControl() override;

  // Fills the window: channel kept, gain and pan set (clamped, the host not told) and the switches
  // (1 or 0) with their controls following; the title when a text is given ("M:" and the text for channel 0
  // or less, else "R", the channel, ":" and the text).
  void ShowTrack(double gain, double pan, bool mute, bool phase, bool mono, bool swap, int32_t channel,
                 const char* text);
  // Limited to (view left + 30, view top + 5, view right, view bottom - 5) at opacity 0.8, its left edge at
  // view left + 30 and vertically centred on y; then shown.
  void ShowBeside(const Rect& view, int32_t y);

  // Clears the hover, then closes unless the mouse moved onto the analyser. The control the mouse moved onto
  // is the graphics object's hovered control by now (none when it left the editor).
  void OnMouseOut() override;

  // The received channel 1 .. 255, or -1 for the own lane; read by the parameter dispatch.
  int32_t Channel() const { return mChannel; }
  int32_t FirstParam() const { return mFirstParam; }
  // The child bound to a field's parameter; null for the solo.
  IControl* FieldControl(Field field) const;

 private:
  void SetField(Field field, double value);

  int32_t mFirstParam;
  KQValueControl* mGainBox = nullptr;
  KQValueControl* mPanBox = nullptr;
  KQOnOffControl* mMuteSwitch = nullptr;
  KQOnOffControl* mPhaseSwitch = nullptr;
  KQOnOffControl* mMonoSwitch = nullptr;
  KQOnOffControl* mSwapSwitch = nullptr;
  KQTextControl* mTitleText = nullptr;
  int32_t mChannel = -1;
};
