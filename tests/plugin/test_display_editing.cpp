// Editing on the analyser through the headless window with injected mouse and keys: adding by double click, dragging a
// handle with each modifier, the wheel on a band's quality and on the zoom, the rubber band, linking by Ctrl-drag,
// the lane keys, and an edit of a received filter arriving at its owner as a request.
#include <cmath>
#include <string>

#include "FilterRowBench.h"
#include "ProcessRig.h"
#include "analyser/OscControl.h"
#include "editor/KQFilterInfo.h"
#include "editor/KQTrackControl.h"
#include "gui/KQPickers.h"
#include "gui/KQPopup.h"
#include "gui/KQTextInput.h"
#include "plugin/ui/EditorControls.h"
#include "gui/NoteNames.h"

namespace {

class DisplayEditingTest : public FilterRowBench {
 protected:
  void SetUp() override {
    FilterRowBench::SetUp();
    Frames();
  }
  OscControl& View() { return plug->Analyser(); }
  Rect ViewRect() { return View().GetRECT(); }
  // Frames so that the view analyses and draws what changed, handles included.
  void Frames(int n = 2) { editor->Tick(n); }
  // The centre of own filter i's handle (slot 0) as the last frame drew it.
  void HandleCentre(int i, int& x, int& y) {
    const Rect r = View().OwnHandles()[static_cast<size_t>(i)].rect[0];
    ASSERT_TRUE(View().OwnHandles()[static_cast<size_t>(i)].shown[0]);
    x = (r.left + r.right) / 2;
    y = (r.top + r.bottom) / 2;
  }
  void Drag(int x0, int y0, int x1, int y1, int pressKeys = 0, int dragKeys = 0, int releaseKeys = 0) {
    editor->MouseDown(x0, y0, VMD_MOUSE_LEFT, pressKeys);
    editor->MouseMove((x0 + x1) / 2, (y0 + y1) / 2, dragKeys);
    editor->MouseMove(x1, y1, dragKeys);
    editor->MouseUp(x1, y1, VMD_MOUSE_LEFT, releaseKeys);
  }
  void DoubleClick(int x, int y, int keys = 0) {
    editor->MouseDown(x, y, VMD_MOUSE_LEFT, keys);
    editor->MouseUp(x, y, VMD_MOUSE_LEFT, keys);
    editor->DoubleClick(x, y, VMD_MOUSE_LEFT, keys);
    editor->MouseUp(x, y, VMD_MOUSE_LEFT, keys);
  }
  double ZoomWidth() const { return Value(kSpectrumRight) - Value(kSpectrumLeft); }
  // The sender publishes one BAND (order 2, 1 kHz, Q 2) on `channel`, which this instance receives in its first
  // slot and shows in a lane of its own.
  void ReceiveBand(ProcessRig& sender, int channel, double gain, bool locked) {
    Edit(*sender.plug, kChannelSend, channel);
    {
      IPlugBase::LockGuard lock(sender.plug->Mutex());
      sender.plug->Engine().AddFilter(true, 2, kButterworth, kBand, kBothChannels, 1000.0, 2.0, gain, 0.1, locked, 0);
    }
    sender.Settle();
    Edit(*plug, ReceiveSlotParamIndex(1, kReceiveChannelField), channel);
    Edit(*plug, kParallelOn, 1);
    Frames(3);
  }
};

TEST_F(DisplayEditingTest, ADoubleClickOnEmptySpaceAddsABandFilterHeldToTwelveDecibels) {
  const Rect v = ViewRect();
  const int x = (v.left + v.right) / 2;
  const struct {
    const char* label;
    int y, keys;
    double gain;  // NaN: whatever the point says, below 12 dB
  } cases[] = {
      {"near the top", v.top + 20, 0, 12.0},
      {"with Alt", v.top + 20, VMD_MOD_ALT, 0.0},
      {"low down", v.bottom - 60, 0, NAN},
  };
  for (const auto& c : cases) {
    Restart();
    Frames();
    DoubleClick(x, c.y, c.keys);
    ASSERT_EQ(plug->Engine().FilterCount(), 1) << c.label;
    const Filter& f = *plug->Engine().GetFilter(0);
    EXPECT_EQ(f.type, kBand) << c.label;
    EXPECT_EQ(f.order, 1) << c.label;
    EXPECT_DOUBLE_EQ(f.quality, 2.0) << c.label;
    if (std::isnan(c.gain)) {
      EXPECT_LT(f.gain, 0.0) << c.label;
    } else {
      EXPECT_DOUBLE_EQ(f.gain, c.gain) << c.label;
    }
    EXPECT_GT(f.frequency, 100.0) << c.label;
    EXPECT_LT(f.frequency, 10000.0) << c.label;
    EXPECT_EQ(plug->ClampFilterNumber(0), 1) << c.label << ": the new filter is selected";
  }
}

TEST_F(DisplayEditingTest, NoFilterIsAddedAtOneHundredOrOnTheSideChainLane) {
  while (plug->Engine().FilterCount() < kMaxFilters) AddFilter(kHighCut, 20000.0);
  Frames();
  const Rect v = ViewRect();
  DoubleClick((v.left + v.right) / 2, v.top + 40);
  EXPECT_EQ(plug->Engine().FilterCount(), kMaxFilters);

  Restart();
  Edit(*plug, kSideChainHideOn, 0);
  Edit(*plug, kParallelOn, 1);
  Frames();
  // Two lanes from the top: the side chain, then the main lane.
  DoubleClick((v.left + v.right) / 2, v.top + 40);
  EXPECT_EQ(plug->Engine().FilterCount(), 0);
  DoubleClick((v.left + v.right) / 2, v.bottom - 40);
  EXPECT_EQ(plug->Engine().FilterCount(), 1);
}

TEST_F(DisplayEditingTest, DraggingAHandleMovesItsFilterAsTheModifiersAllow) {
  const struct {
    const char* label;
    int keys;
    bool frequencyMoves, gainMoves, onANote;
  } cases[] = {
      {"plain", 0, true, true, false},
      {"Shift keeps the frequency", VMD_MOD_SHIFT, false, true, false},
      {"Alt keeps the gain", VMD_MOD_ALT, true, false, false},
      {"Ctrl snaps to whole notes", VMD_MOD_CTRL, true, true, true},
  };
  for (const auto& c : cases) {
    Restart();
    Filter& f = AddFilter(kBand, 1000.0, 0.0);
    f.automationChannel = 2;
    Frames();
    int x = 0, y = 0;
    HandleCentre(0, x, y);
    const double modified = Value(kModifiedParam);
    Drag(x, y, x + 117, y - 40, 0, c.keys, c.keys);
    EXPECT_EQ(f.frequency != 1000.0, c.frequencyMoves) << c.label << " " << f.frequency;
    EXPECT_EQ(f.gain != 0.0, c.gainMoves) << c.label << " " << f.gain;
    if (c.gainMoves) {
      EXPECT_GT(f.gain, 0.0) << c.label << ": up is louder";
    }
    if (c.frequencyMoves) {
      EXPECT_GT(f.frequency, 1000.0) << c.label << ": right is higher";
    }
    if (c.onANote) {
      int cents = -1, octave = 0, semitone = 0;
      bool below = false;
      FrequencyToNote(f.frequency, &cents, &below, &octave, &semitone);
      EXPECT_DOUBLE_EQ(f.frequency, NoteToFrequency(octave, semitone, 0)) << c.label;
    }
    if (c.frequencyMoves) {
      EXPECT_NEAR(Value(AutomationParamIndex(2, kPropFrequency)), f.frequency, 0.01) << c.label;
    }
    if (c.gainMoves) {
      EXPECT_NEAR(Value(AutomationParamIndex(2, kPropGain)), f.gain, 0.01) << c.label;
    }
    EXPECT_NE(Value(kModifiedParam), modified) << c.label << ": the release tells the host";
  }
}

TEST_F(DisplayEditingTest, TheWheelWithShiftChangesABandsQualityByTenOrOnePercent) {
  const struct {
    int type, notches, keys;
    double quality;
  } cases[] = {
      {kBand, 1, VMD_MOD_SHIFT, 2.2},
      {kBand, -1, VMD_MOD_SHIFT, 1.8},
      {kBand, 1, VMD_MOD_SHIFT | VMD_MOD_CTRL, 2.02},
      {kNotch, 2, VMD_MOD_SHIFT, 2.4},
      {kLowShelf, 1, VMD_MOD_SHIFT, -1.0},  // no quality: unchanged
  };
  for (const auto& c : cases) {
    Restart();
    Filter& f = AddFilter(c.type, 1000.0, 0.0);
    const double before = f.quality;
    Frames();
    int x = 0, y = 0;
    HandleCentre(0, x, y);
    const double zoom = ZoomWidth();
    editor->Wheel(x, y, 120 * c.notches, c.keys);
    EXPECT_NEAR(f.quality, c.quality < 0 ? before : c.quality, 1e-9) << c.type << " " << c.notches;
    EXPECT_EQ(ZoomWidth(), zoom) << "a wheel over a handle with Shift never zooms";
  }
}

TEST_F(DisplayEditingTest, TheWheelZoomsTwoPointsANotchAroundThePointer) {
  const Rect v = ViewRect();
  const double width = ZoomWidth();
  editor->Wheel(v.left + (v.right - v.left) / 4, v.top + 50, 120);
  EXPECT_NEAR(ZoomWidth(), width - 2.0, 0.02);
  // Out again around the same point: back where it was.
  editor->Wheel(v.left + (v.right - v.left) / 4, v.top + 50, -120);
  EXPECT_NEAR(ZoomWidth(), width, 0.02);
  EXPECT_NEAR(Value(kSpectrumRight), 100.0, 0.02);
}

TEST_F(DisplayEditingTest, ARubberBandWiderThanThreePixelsZooms) {
  const Rect v = ViewRect();
  const double left = Value(kSpectrumLeft), right = Value(kSpectrumRight);
  const int x = v.left + 200, y = v.top + 60;
  Drag(x, y, x + 3, y);
  EXPECT_EQ(Value(kSpectrumLeft), left);
  EXPECT_EQ(Value(kSpectrumRight), right);
  Drag(x, y, x + 4, y);
  EXPECT_GT(Value(kSpectrumLeft), left);
  EXPECT_NEAR(ZoomWidth(), 5.0, 0.01) << "four pixels are narrower than the narrowest zoom";
  // In 3D a rubber band never zooms.
  Edit(*plug, kSpectrumLeft, left);
  Edit(*plug, kSpectrumRight, right);
  Edit(*plug, k3dMode, 1);
  Drag(x, y, x + 300, y);
  EXPECT_EQ(Value(kSpectrumLeft), left);
}

// The same gestures on empty spectrum steer the camera in 3D and move the zoom flat, never both.
TEST_F(DisplayEditingTest, OnEmptySpectrumTheMouseSteersTheCameraIn3DAndTheZoomFlat) {
  const Rect v = ViewRect();
  const int x = v.left + 200, y = v.top + 60;
  const struct {
    const char* gesture;
    bool wheel;  // one notch; else a drag with `button`
    int button;
    int camera;  // what the gesture moves in 3D
  } cases[] = {
      {"left drag", false, VMD_MOUSE_LEFT, kPositionX},
      {"right drag", false, VMD_MOUSE_RIGHT, kRotationY},
      {"wheel", true, 0, kPositionZ},
  };
  for (const auto& c : cases) {
    for (const bool threeD : {false, true}) {
      Edit(*plug, kSpectrumLeft, 20.0);
      Edit(*plug, kSpectrumRight, 60.0);
      Edit(*plug, k3dMode, threeD ? 1 : 0);
      Frames();
      const double left = Value(kSpectrumLeft), right = Value(kSpectrumRight), camera = Value(c.camera);
      if (c.wheel) {
        editor->Wheel(x, y, 120);
      } else {
        editor->MouseDown(x, y, c.button);
        editor->MouseMove(x + 20, y);
        editor->MouseMove(x + 40, y);
        editor->MouseUp(x + 40, y, c.button);
      }
      const bool zoomMoved = Value(kSpectrumLeft) != left || Value(kSpectrumRight) != right;
      EXPECT_EQ(Value(c.camera) != camera, threeD) << c.gesture << (threeD ? " in 3D" : " flat");
      EXPECT_EQ(zoomMoved, !threeD) << c.gesture << (threeD ? " in 3D" : " flat");
    }
  }
}

TEST_F(DisplayEditingTest, ACtrlDragLinksTwoFiltersInvertedUnlessCtrlIsHeldAtTheRelease) {
  const struct {
    const char* label;
    bool ontoB;
    int releaseKeys;
    int members;
    bool inverted;
  } cases[] = {
      {"released with Ctrl", true, VMD_MOD_CTRL, 2, false},
      {"released without Ctrl", true, 0, 2, true},
      {"released on empty space", false, VMD_MOD_CTRL, 0, false},
  };
  for (const auto& c : cases) {
    Restart();
    Filter& a = AddFilter(kBand, 200.0, 0.0);
    Filter& b = AddFilter(kBand, 3000.0, 0.0);
    Frames();
    int ax = 0, ay = 0, bx = 0, by = 0;
    HandleCentre(0, ax, ay);
    HandleCentre(1, bx, by);
    const int tx = c.ontoB ? bx : (ax + bx) / 2, ty = c.ontoB ? by : ay + 60;
    editor->MouseDown(ax, ay, VMD_MOUSE_LEFT, VMD_MOD_CTRL);
    editor->MouseMove(tx, ty, 0);
    EXPECT_TRUE(View().Interaction().linking) << c.label;
    EXPECT_TRUE(View().Interaction().linkInverted) << c.label << ": dragging without Ctrl shows FLT LINK INV";
    editor->MouseUp(tx, ty, VMD_MOUSE_LEFT, c.releaseKeys);
    EXPECT_FALSE(View().Interaction().linking) << c.label;
    EXPECT_DOUBLE_EQ(a.frequency, 200.0) << c.label << ": linking moves nothing";
    const int32_t g = plug->Links().GroupOf(a.identifier);
    EXPECT_EQ(g >= 0 ? plug->Links().groups[static_cast<size_t>(g)].count : 0, c.members) << c.label;
    if (c.members) {
      EXPECT_EQ(plug->Links().GroupOf(b.identifier), g) << c.label;
      EXPECT_EQ(plug->Links().groups[static_cast<size_t>(g)].inverted, c.inverted) << c.label;
    }
  }
}

TEST_F(DisplayEditingTest, DraggingALinkedHandleMovesTheOtherMember) {
  Filter& a = AddFilter(kBand, 500.0, 0.0);
  Filter& b = AddFilter(kBand, 2000.0, 0.0);
  {
    IPlugBase::LockGuard lock(plug->Mutex());
    plug->Links().groups[0].Append(a.identifier);
    plug->Links().groups[0].Append(b.identifier);
    plug->Links().groups[0].inverted = true;
  }
  Frames();
  int x = 0, y = 0;
  HandleCentre(0, x, y);
  Drag(x, y, x + 80, y - 30);
  EXPECT_NEAR(b.frequency / 2000.0, a.frequency / 500.0, 1e-9);
  EXPECT_GT(a.gain, 0.0);
  EXPECT_DOUBLE_EQ(b.gain, -a.gain);
}

TEST_F(DisplayEditingTest, TheLaneKeysSoloHideAndMuteTheLaneUnderThePointer) {
  const Rect v = ViewRect();
  editor->MouseMove((v.left + v.right) / 2, v.top + 50);
  const struct {
    char key;
    int param;
    bool handled;
  } cases[] = {{'Y', kSendSoloOn, true}, {'X', kSendHideOn, true}, {'U', kAudioMuteOn, false}};
  for (const auto& c : cases) {
    const double before = Value(c.param);
    View().OnKeyDown((v.left + v.right) / 2, v.top + 50, kKeyA + (c.key - 'A'));
    EXPECT_NE(Value(c.param), before) << c.key;
    EXPECT_EQ(View().OnKeyDown((v.left + v.right) / 2, v.top + 50, kKeyA + (c.key - 'A')), c.handled) << c.key;
    EXPECT_EQ(Value(c.param), before) << c.key << ": twice toggles back";
  }
  EXPECT_FALSE(View().OnKeyDown((v.left + v.right) / 2, v.top + 50, kKeyA + ('Q' - 'A')));
}

TEST_F(DisplayEditingTest, ARightClickSelectsAHandleAndADoubleClickResetsItsGain) {
  AddFilter(kBand, 300.0, 4.0);
  Filter& second = AddFilter(kLowShelf, 4000.0, -5.0);
  plug->SelectFilter(1);
  Frames();
  int x = 0, y = 0;
  HandleCentre(1, x, y);
  editor->Click(x, y, VMD_MOUSE_RIGHT);
  EXPECT_EQ(plug->ClampFilterNumber(0), 2);
  EXPECT_EQ(second.selected, 1);
  DoubleClick(x, y);
  EXPECT_EQ(second.gain, 0.0);
  EXPECT_EQ(plug->Engine().FilterCount(), 2);
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The pointer resting on a handle opens the filter info window beside it, titled with the own lane's name; the
// window stays while the pointer travels into it, edits the filter from there, and closes when the pointer rests
// on empty spectrum, unless a right click pinned it.
TEST_F(DisplayEditingTest, TheFilterInfoWindowShowsTheFilterUnderThePointer) {
  plug->Editor().send.name->SetText("Bass");
  AddFilter(kBand, 1000.0, 3.0);
  AddFilter(kBand, 4000.0, -3.0);
  Frames();
  KQFilterInfo& info = *plug->FilterInfo();
  int x = 0, y = 0;
  HandleCentre(1, x, y);
  editor->MouseMove(x, y);
  ASSERT_TRUE(info.IsShown());
  EXPECT_FALSE(info.Received());
  EXPECT_EQ(info.OwnFilterNumber(), 2);
  EXPECT_EQ(info.title, "M:Bass");
  EXPECT_FALSE(Overlaps(info.GetRECT(), View().OwnHandles()[1].rect[0]));

  const Rect gain = info.FieldControl(KQFilterInfo::kGain)->GetRECT();
  const int gx = (gain.left + gain.right) / 2, gy = (gain.top + gain.bottom) / 2;
  editor->MouseMove((x + gain.left) / 2, y);
  editor->MouseMove(gx, gy);
  ASSERT_TRUE(info.IsShown()) << "the pointer travelled into the window";
  editor->Wheel(gx, gy, 120);
  EXPECT_GT(plug->Engine().GetFilter(1)->gain, -3.0);
  EXPECT_DOUBLE_EQ(plug->Engine().GetFilter(0)->gain, 3.0);

  const Rect v = ViewRect();
  editor->MouseMove(v.left + 100, v.bottom - 20);
  EXPECT_FALSE(info.IsShown()) << "empty spectrum";
  // Deleted elsewhere, the filter takes its window along.
  editor->MouseMove(x, y);
  ASSERT_TRUE(info.IsShown());
  {
    IPlugBase::LockGuard lock(plug->Mutex());
    plug->Engine().RemoveFilter(1);
  }
  Frames();
  EXPECT_FALSE(info.IsShown()) << "its filter was deleted";
  HandleCentre(0, x, y);
  editor->MouseMove(x, y);
  editor->Click(x, y, VMD_MOUSE_RIGHT);
  ASSERT_TRUE(info.Pinned());
  editor->MouseMove(v.left + 100, v.bottom - 20);
  EXPECT_TRUE(info.IsShown()) << "pinned";
  EXPECT_EQ(info.OwnFilterNumber(), 1);
}

// The pointer over a lane's label strip opens the track window with the lane's settings; anywhere else on the
// spectrum closes it, as does "Filter info" switched off.
TEST_F(DisplayEditingTest, TheTrackWindowShowsTheLaneUnderThePointersLabel) {
  plug->Editor().send.name->SetText("Bass");
  Edit(*plug, kOutputGain, -6.0);
  Frames();
  KQTrackControl& track = *plug->TrackControl();
  const Rect v = ViewRect();
  const int y = (v.top + v.bottom) / 2;
  editor->MouseMove(v.left + 10, y);
  ASSERT_TRUE(track.IsShown());
  EXPECT_EQ(track.title, "M:Bass");
  EXPECT_EQ(track.Channel(), -1);
  EXPECT_DOUBLE_EQ(Value(track.FirstParam() + KQTrackControl::kGain), -6.0);
  EXPECT_FALSE(track.GetRECT().Contains(v.left + 10, y)) << "beside the label, not over it";
  editor->MouseMove(v.left + 200, y);
  EXPECT_FALSE(track.IsShown());

  Edit(*plug, kFilterInfoOn, 0);
  editor->MouseMove(v.left + 10, y);
  EXPECT_FALSE(track.IsShown());
}

// Two instances in one process: the receiver drags and double clicks a filter that the sender publishes.
TEST_F(DisplayEditingTest, AnEditOfAReceivedFilterArrivesAtItsOwnerAsARequest) {
  ProcessRig sender;
  ReceiveBand(sender, 43, 3.0, false);
  ASSERT_EQ(View().ReceivedHandleCount(), 1);
  const Rect r = View().ReceivedHandles()[0].rect;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  Drag(x, y, x + 60, y, 0, VMD_MOD_ALT, VMD_MOD_ALT);
  EXPECT_EQ(plug->Engine().FilterCount(), 0) << "nothing of the receiver's own";
  EXPECT_EQ(View().Interaction().selectedReceived, View().ReceivedHandles()[0].identifier) << "the pressed handle is selected";
  sender.Process(64);
  const Filter& owned = *sender.plug->Engine().GetFilter(0);
  EXPECT_GT(owned.frequency, 1000.0);
  EXPECT_DOUBLE_EQ(owned.gain, 3.0) << "Alt kept the gain";

  // A double click on a received handle resets its gain, through the owner as well.
  sender.Settle();
  Frames(3);
  ASSERT_EQ(View().ReceivedHandleCount(), 1);
  const Rect moved = View().ReceivedHandles()[0].rect;
  // The window shown while dragging goes beside the handle's new place, so the handle stays in reach.
  ASSERT_TRUE(plug->FilterInfo()->IsShown());
  EXPECT_TRUE(plug->FilterInfo()->Received());
  EXPECT_FALSE(Overlaps(plug->FilterInfo()->GetRECT(), moved));
  DoubleClick((moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2);
  sender.Process(64);
  EXPECT_DOUBLE_EQ(owned.gain, 0.0);
  EXPECT_EQ(plug->Engine().FilterCount(), 0);
  Edit(*sender.plug, kChannelSend, 0);
}

// A filter its owner locked stays as it is, whether the receiver drags it, double clicks it or turns the wheel on
// it with Shift; an unlocked one moves.
TEST_F(DisplayEditingTest, AReceivedLockedFilterIsLeftAsItsOwnerLockedIt) {
  const struct {
    const char* action;
    bool locked;
    bool moves;
  } kCases[] = {
      {"drag", false, true}, {"drag", true, false}, {"double", true, false}, {"shift wheel", true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.action) + (c.locked ? ", locked" : ", unlocked"));
    ProcessRig sender;
    ReceiveBand(sender, 44, 6.0, c.locked);
    ASSERT_EQ(View().ReceivedHandleCount(), 1);
    const Rect r = View().ReceivedHandles()[0].rect;
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    const std::string action = c.action;
    if (action == "drag") {
      Drag(x, y, x + 80, y - 40);
    } else if (action == "double") {
      DoubleClick(x, y);
    } else {
      editor->Wheel(x, y, 120 * 5, VMD_MOD_SHIFT);
    }
    sender.Process(64);
    const Filter& owned = *sender.plug->Engine().GetFilter(0);
    EXPECT_EQ(owned.frequency != 1000.0 || owned.gain != 6.0 || owned.quality != 2.0, c.moves);
    Edit(*plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 0);
    Edit(*sender.plug, kChannelSend, 0);
    Frames(2);
  }
}

// The first click of a double click closes what it pressed: the about box's OK, the filter info window's trash, the
// type picker's check mark. The second click then leaves the analyser and the controls beneath as they are, so a
// double click there changes what a single click changes and no more.
TEST_F(DisplayEditingTest, ADoubleClickThroughAClosingWindowLeavesWhatLiesBeneath) {
  enum Opener { kAbout, kTrash, kPicker };
  const struct {
    const char* what;
    Opener opener;
  } kCases[] = {{"about box OK", kAbout}, {"filter info trash", kTrash}, {"type picker check mark", kPicker}};
  // Opens the window and answers the point its closing control is pressed at.
  const auto open = [&](Opener opener, int& x, int& y) {
    const auto centre = [&](const IControl* c) {
      x = (c->GetRECT().left + c->GetRECT().right) / 2;
      y = (c->GetRECT().top + c->GetRECT().bottom) / 2;
    };
    if (opener == kAbout) {
      plug->AboutBox()->ShowAbout();
      centre(plug->AboutBox()->OkButton());
    } else if (opener == kTrash) {
      {
        IPlugBase::LockGuard lock(plug->Mutex());
        plug->FilterInfo()->ShowOwnFilter(1, *plug->Engine().GetFilter(0), "Mix");
      }
      plug->FilterInfo()->ShowBeside(Rect(200, 100, 230, 130), ViewRect(), 0.8);
      centre(plug->FilterInfo()->FieldControl(KQFilterInfo::kDelete));
    } else {
      const IControl* type = Row(kCurrentType);
      editor->Click((type->GetRECT().left + type->GetRECT().right) / 2, (type->GetRECT().top + type->GetRECT().bottom) / 2);
      const Rect picker = plug->Editor().bitmapPicker->GetRECT();
      x = picker.right - 12;  // the check mark fills the lower part of the button column
      y = picker.bottom - 25;
    }
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    int counts[2] = {}, modes[2] = {};
    for (int clicks = 1; clicks <= 2; ++clicks) {
      Restart();
      AddFilter();
      plug->SelectFilter(1);
      EditRow(kFilterMode, 2);
      Frames();
      int x = 0, y = 0;
      open(c.opener, x, y);
      Frames();
      if (clicks == 1) {
        editor->Click(x, y);
      } else {
        DoubleClick(x, y);
      }
      Frames();
      counts[clicks - 1] = plug->Engine().FilterCount();
      modes[clicks - 1] = static_cast<int>(Value(kFilterMode));
    }
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(modes[1], modes[0]);
    EXPECT_EQ(modes[0], 2);
  }
}

}  // namespace
