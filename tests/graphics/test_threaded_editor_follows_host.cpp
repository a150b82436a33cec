// Changes the controls did not make (host automation, a restore, the plug-in's own work on other threads) reach the
// bound controls on the editor's next frame, and never while the controls draw.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "GraphicsFixture.h"
#include "framework/ChunkBuffer.h"

namespace {

class EditorFollowsHost : public EditorFixture {
 protected:
  void SetUp() override {
    Open();
    gain = Add(Rect(10, 10, 50, 30), kGain);
    mode = Add(Rect(60, 10, 100, 30), kMode);
    order = Add(Rect(110, 10, 150, 30), kOrder);
    editor->Tick();
  }
  ProbeControl* gain = nullptr;
  ProbeControl* mode = nullptr;
  ProbeControl* order = nullptr;
};

TEST_F(EditorFollowsHost, AHostChangeIsShownOnTheNextFrameAndDrawnTwice) {
  plug->HostSetParam(kGain, 0.75);
  EXPECT_NE(gain->GetValue(), 0.75) << "before the frame";
  const int64_t draws = g->DrawCount();
  editor->Tick();
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.75);
  EXPECT_GT(g->DrawCount(), draws);
  // Pushed as a parameter value: the control is drawn on this frame and the next one.
  const int before = gain->draws;
  editor->Tick();
  EXPECT_EQ(gain->draws, before + 1);
  editor->Tick();
  EXPECT_EQ(gain->draws, before + 1);
  // The other controls were left alone.
  EXPECT_DOUBLE_EQ(mode->GetValue(), 0.0);
}

TEST_F(EditorFollowsHost, AfterARestoreEveryControlShowsTheRestoredValues) {
  ChunkBuffer state;
  plug->GetParam(kGain)->Set(12.0);
  plug->GetParam(kMode)->Set(2.0);
  plug->GetParam(kOrder)->Set(9.0);
  ASSERT_TRUE(plug->HostWriteState(&state));
  for (int i = 0; i < kNumTestParams; ++i) plug->GetParam(i)->Set(plug->GetParam(i)->GetDefault());
  editor->Tick();
  ASSERT_GT(plug->HostReadState(&state, 0), 0);
  editor->Tick();
  for (const ProbeControl* c : {gain, mode, order}) {
    EXPECT_DOUBLE_EQ(c->GetValue(), plug->GetParam(c->ParamIdx())->GetNormalized()) << c->ParamIdx();
  }
  EXPECT_DOUBLE_EQ(mode->GetValue(), 1.0);
}

TEST_F(EditorFollowsHost, TheEditorsOwnChangeIsNotPushedBackButAnotherThreadsIs) {
  // A value between two orders: the parameter rounds, and the control shows the order it holds at once, as a
  // restore of it would.
  order->SetValueFromUser(0.4);
  EXPECT_DOUBLE_EQ(order->GetValue(), plug->GetParam(kOrder)->GetNormalized());
  EXPECT_NE(order->GetValue(), 0.4);
  // A change made on the editor's thread is left to the code that made it: no frame pushes it.
  plug->SetParamFromEditor(kMode, 0.5);
  editor->Tick();
  EXPECT_DOUBLE_EQ(mode->GetValue(), 0.0);
  // The same call from another thread (the audio thread taking a receiver's request) is shown.
  std::thread([this] { plug->SetParamFromEditor(kMode, 1.0); }).join();
  editor->Tick();
  EXPECT_DOUBLE_EQ(mode->GetValue(), 1.0);
}

TEST_F(EditorFollowsHost, HostAutomationFromAnotherThreadWhileTheEditorTicks) {
  std::atomic<bool> stop{false};
  std::thread host([&] {
    for (int i = 0; !stop.load(); ++i) plug->HostSetParam(i % 2 ? kGain : kOrder, (i % 100) / 100.0);
  });
  for (int frame = 0; frame < 200; ++frame) editor->Tick();
  stop.store(true);
  host.join();
  editor->Tick();
  EXPECT_DOUBLE_EQ(gain->GetValue(), plug->GetParam(kGain)->GetNormalized());
  EXPECT_DOUBLE_EQ(order->GetValue(), plug->GetParam(kOrder)->GetNormalized());
}

}  // namespace
