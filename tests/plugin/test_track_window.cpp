// The track window in a plug-in's editor: what it shows of the own lane or of a received channel's lane, its
// fields changing the own output through the main parameters or asking the channel's owner, and when it closes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "HoverWindowBench.h"
#include "analyser/OscControl.h"
#include "framework/PlugParam.h"
#include "gui/KQOnOffControl.h"
#include "gui/KQRmsMeterControl.h"

namespace {

using TrackField = KQTrackControl::Field;

class TrackWindowTest : public HoverWindowsTest {
 protected:
  void SetUp() override { e = &Make(); }
  // The own lane's window, as the analyser opens it when the mouse rests on the lane's label at y.
  void ShowOwn(EditorRig& r, int y = 200) {
    const auto on = [&r](int index) { return r.Value(index) == 1.0; };
    r.track().ShowTrack(r.Value(kOutputGain), r.Value(kMixPan), on(kAudioMuteOn), on(kPhaseOn), on(kMonoOn),
                        on(kSwapLROn), -1, "Mix");
    r.track().ShowBeside(kViewRect, y);
  }
  IControl* Child(EditorRig& r, TrackField f) { return r.track().FieldControl(f); }
  double Tc(EditorRig& r, TrackField f) { return r.Value(r.track().FirstParam() + f); }

  EditorRig* e = nullptr;
};

TEST_F(TrackWindowTest, TheOwnLaneShowsTheMainSettings) {
  Automate(e->plug(), kOutputGain, -6.0);
  Automate(e->plug(), kMixPan, 20.0);
  Automate(e->plug(), kAudioMuteOn, 1.0);
  Automate(e->plug(), kMonoOn, 1.0);
  ShowOwn(*e);
  KQTrackControl& w = e->track();
  ASSERT_TRUE(w.IsShown());
  EXPECT_EQ(w.title, "M:Mix");
  EXPECT_EQ(w.Channel(), -1);
  EXPECT_EQ(Tc(*e, KQTrackControl::kGain), -6.0);
  EXPECT_EQ(Tc(*e, KQTrackControl::kPan), 20.0);
  const struct {
    TrackField field;
    bool on;
  } kSwitches[] = {{KQTrackControl::kMute, true}, {KQTrackControl::kPhase, false}, {KQTrackControl::kMono, true},
                   {KQTrackControl::kSwap, false}};
  for (const auto& s : kSwitches) {
    EXPECT_EQ(Tc(*e, s.field), s.on ? 1.0 : 0.0) << s.field;
    EXPECT_EQ(static_cast<KQOnOffControl*>(Child(*e, s.field))->IsOn(), s.on) << s.field;
  }
  // Kept inside the view, its left edge 30 pixels in, centred on the label.
  EXPECT_EQ(w.GetRECT(), Rect(73, 142, 158, 258));
  EXPECT_EQ(Child(*e, KQTrackControl::kGain)->GetRECT(), Rect(76, 145, 155, 157));
  ShowOwn(*e, 430);
  EXPECT_EQ(w.GetRECT().bottom, kViewRect.bottom - 5);
}

TEST_F(TrackWindowTest, ItsFieldsChangeTheOwnOutput) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    int mainParam;
    double value;
    std::function<double(const AudioPostParams&)> stage;
  };
  const std::vector<Case> kCases = {
      {"gain one notch up", [&] { e->Wheel(Child(*e, KQTrackControl::kGain), 1); }, kOutputGain, 0.1,
       [](const AudioPostParams& p) { return p.gain; }},
      {"pan one fine notch left", [&] { e->Wheel(Child(*e, KQTrackControl::kPan), -1, VMD_MOD_SHIFT); }, kMixPan,
       -0.1, [](const AudioPostParams& p) { return p.pan; }},
      {"mute", [&] { e->Click(Child(*e, KQTrackControl::kMute)); }, kAudioMuteOn, 1,
       [](const AudioPostParams& p) { return p.mute; }},
      {"phase", [&] { e->Click(Child(*e, KQTrackControl::kPhase)); }, kPhaseOn, 1,
       [](const AudioPostParams& p) { return p.phase; }},
      {"mono", [&] { e->Click(Child(*e, KQTrackControl::kMono)); }, kMonoOn, 1,
       [](const AudioPostParams& p) { return p.mono; }},
      {"swap", [&] { e->Click(Child(*e, KQTrackControl::kSwap)); }, kSwapLROn, 1,
       [](const AudioPostParams& p) { return p.swap; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (int index : {kOutputGain, kMixPan, kAudioMuteOn, kPhaseOn, kMonoOn, kSwapLROn}) Automate(e->plug(), index, 0);
    ShowOwn(*e);
    c.edit();
    EXPECT_NEAR(e->Value(c.mainParam), c.value, 1e-9);
    EXPECT_NEAR(c.stage(e->plug().PostProcessor().Params()), c.value, 1e-9);
    // The control of "Gain", the level meter's handle, follows.
    if (c.mainParam == kOutputGain) {
      EXPECT_DOUBLE_EQ(e->plug().LevelMeter()->GetValue(), e->plug().GetParam(kOutputGain)->GetNormalized());
    }
  }
}

// The host moved the gain and the editor has not drawn a frame since, so the gain's own control still shows the
// old value: the window's change must reach the parameter all the same.
TEST_F(TrackWindowTest, ADoubleClickOnAValueResetsItInsteadOfPrompting) {
  Automate(e->plug(), kOutputGain, -6.0);
  ShowOwn(*e);
  const IControl* gain = Child(*e, KQTrackControl::kGain);
  e->editor.DoubleClick(MidX(gain), MidY(gain));
  EXPECT_EQ(e->Value(kOutputGain), 0.0);
}

// Moving the mouse from the window onto the analyser's lane label leaves it open; anywhere else on the analyser
// the analyser closes it, as does moving onto any other control, onto no control or out of the editor.
TEST_F(TrackWindowTest, ItClosesWhenTheMouseLeavesForAnythingButTheAnalyser) {
  const struct {
    const char* what;
    std::function<void(EditorRig&)> move;
    bool open;
  } kCases[] = {
      {"within the window", [](EditorRig& r) { r.editor.MouseMove(MidX(r.track().FieldControl(KQTrackControl::kSwap)), MidY(r.track().FieldControl(KQTrackControl::kSwap))); }, true},
      {"onto the analyser's lane label", [](EditorRig& r) { r.editor.MouseMove(kViewRect.left + 10, 200); }, true},
      {"onto the analyser away from the labels", [](EditorRig& r) { r.editor.MouseMove(500, 300); }, false},
      {"onto the level meter", [](EditorRig& r) { r.editor.MouseMove(MidX(r.plug().LevelMeter()), MidY(r.plug().LevelMeter())); }, false},
      // The analyser covers the editor until the layout gives it its place.
      {"onto no control",
       [](EditorRig& r) {
         r.plug().Analyser().Hide(true);
         r.editor.MouseMove(5, 590);
         r.plug().Analyser().Hide(false);
       },
       false},
      {"out of the editor", [](EditorRig& r) { r.editor.Leave(); }, false},
  };
  e->editor.Tick(2);  // the analyser knows its lanes once it has drawn them
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ShowOwn(*e);
    const IControl* gain = Child(*e, KQTrackControl::kGain);
    e->editor.MouseMove(MidX(gain), MidY(gain));
    ASSERT_EQ(e->plug().GetGUI()->HoveredControlIdx(), e->plug().GetGUI()->GetControlIdx(&e->track()));
    c.move(*e);
    EXPECT_EQ(e->track().IsShown(), c.open);
    e->track().Close();
  }
}

// Another instance owns channel 12, named "Drums"; the receiver shows it in a receive slot.
class ReceivedTrackTest : public TrackWindowTest {
 protected:
  void SetUp() override {
    owner = &Make();
    receiver = &Make();
    Automate(owner->plug(), kOutputGain, -3.0);
    Automate(owner->plug(), kAudioMuteOn, 1.0);
    Edit(owner->plug(), kChannelSend, 12);
    ASSERT_TRUE(Channel(12).SetName("Drums"));
    Automate(receiver->plug(), ReceiveSlotParamIndex(2, kReceiveChannelField), 12);
  }
  // As the analyser opens it on a received lane: the channel's mirrored settings.
  void ShowReceived() {
    ChannelSettings s;
    ASSERT_TRUE(Channel(12).ReadSettings(s));
    const ChannelMirrors& m = s.mirrors;
    receiver->track().ShowTrack(m.gain, m.pan, m.mute, m.phase, m.mono, m.swap, 12, s.name);
    receiver->track().ShowBeside(kViewRect, 300);
  }

  EditorRig* owner = nullptr;
  EditorRig* receiver = nullptr;
};

TEST_F(ReceivedTrackTest, ItShowsTheOwnersSettingsUnderTheChannelsNumber) {
  ShowReceived();
  EXPECT_EQ(receiver->track().title, "R12:Drums");
  EXPECT_EQ(receiver->track().Channel(), 12);
  EXPECT_EQ(Tc(*receiver, KQTrackControl::kGain), -3.0);
  EXPECT_TRUE(static_cast<KQOnOffControl*>(Child(*receiver, KQTrackControl::kMute))->IsOn());
}

TEST_F(ReceivedTrackTest, ItsFieldsAskTheOwnerWhoAppliesThemAtItsNextBlock) {
  ShowReceived();
  receiver->Wheel(Child(*receiver, KQTrackControl::kGain), 1);
  receiver->Click(Child(*receiver, KQTrackControl::kMute));
  receiver->Click(Child(*receiver, KQTrackControl::kPhase));
  EXPECT_EQ(owner->Value(kOutputGain), -3.0);
  EXPECT_EQ(owner->Value(kAudioMuteOn), 1.0);
  owner->rig.Process(64);
  EXPECT_NEAR(owner->Value(kOutputGain), -2.9, 1e-9);
  EXPECT_EQ(owner->Value(kAudioMuteOn), 0.0);
  EXPECT_EQ(owner->Value(kPhaseOn), 1.0);
  // The receiver's own output stays as it was.
  EXPECT_EQ(receiver->Value(kOutputGain), 0.0);
  EXPECT_EQ(receiver->Value(kPhaseOn), 0.0);

  // A channel its owner let go takes no requests.
  Edit(owner->plug(), kChannelSend, 0);
  receiver->Wheel(Child(*receiver, KQTrackControl::kGain), 1);
  owner->rig.Process(64);
  EXPECT_NEAR(owner->Value(kOutputGain), -2.9, 1e-9);
}

}  // namespace
