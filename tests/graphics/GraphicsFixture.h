/*
 * Lets editor tests run without a real window and observe both ends of the traffic. Open builds a
 * FakePlug, whose constructor attaches an IGraphics, adds a background control and then opens the
 * editor through a HeadlessEditor. Input travels from there through the graphics to the
 * ProbeControls, which log it, while calls from the plug-in to its host end up in RecordingHost.
 * The editor has to close before the plug-in is destroyed, and the host has to outlive both.
 */
#pragma once
// A small plug-in with four parameters, a control that records what reaches it, and an editor opened on
// the headless back-end.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editorhost/HeadlessEditor.h"
#include "framework/IPlugBase.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsWin.h"

// The values are parameter indices, and the last enumerator is their count, which sizes the
// configuration. A new parameter goes before it and needs an Init call in FakePlug.
enum TestParam { kGain = 0, kMode = 1, kOrder = 2, kFlag = 3, kNumTestParams };

// Writes each request as one line of text, so that tests can check order as well as content. Menu
// and resize requests return true, as from a host that accepts them.
class RecordingHost : public IPlugHostLink {
 public:
  std::vector<std::string> log;
  std::string hostName;
  void BeginInformHostOfParamChange(int idx) override { log.push_back("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChange(int idx) override { log.push_back("end " + std::to_string(idx)); }
  bool PopupHostParamMenu(int idx, int x, int y) override {
    log.push_back("menu " + std::to_string(idx) + " " + std::to_string(x) + " " + std::to_string(y));
    return true;
  }
  bool ResizeHostEditor(int w, int h) override {
    log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    return true;
  }
  const char* HostName() const override { return hostName.c_str(); }
  // rfind with position 0 matches only at the start of a line. It is a plain prefix test, so
  // "begin 1" would also count "begin 10".
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& s : log) n += s.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

inline IPlugConfig TestConfig() {
  IPlugConfig c;
  c.nParams = kNumTestParams;
  c.channelIOStr = "2-2";
  c.effectName = c.productName = "Test";
  return c;
}

class FakePlug : public IPlugBase {
 public:
  FakePlug(EAPI api, RecordingHost* host, int width = 400, int height = 300)
      : FakePlug(PlugInstanceInfo{api, host}, width, height) {}
  explicit FakePlug(const PlugInstanceInfo& info, int width = 400, int height = 300) : IPlugBase(TestConfig(), info) {
    Params()[kGain].InitDouble("Gain", 0.0, -30.0, 30.0, 0.01, "dB");
    Params()[kMode].InitEnum("Mode", 0, 3);
    Params()[kMode].SetDisplayText(0, "A");
    Params()[kMode].SetDisplayText(1, "B");
    Params()[kMode].SetDisplayText(2, "C");
    Params()[kOrder].InitInt("Order", 4, 1, 20);
    Params()[kFlag].InitBool("Flag", false);
    AttachEditorGraphics(new IGraphics(this, width, height, 25));
  }
  // Records only changes that did not come from the host, so automation leaves the list untouched.
  void HandleParamChange(int idx, bool fromHost, bool, bool) override {
    if (!fromHost) changes.push_back(idx);
  }
  void EditorResized(int w, int h) override { resized.emplace_back(w, h); }
  std::vector<int> changes;
  std::vector<std::pair<int, int>> resized;
};

// Fills its rectangle with its colour and logs every event.
class ProbeControl : public IControl {
 public:
  ProbeControl(IPlugBase* plug, const Rect& r, int param = -1, Color color = Color(255, 200, 100, 50))
      : IControl(plug, r, param), color(color) {}
  // Counts each request to draw, including one where FillRect reports failure.
  bool Draw(IGraphics* g) override {
    ++draws;
    return g->FillRect(color, mRECT, &mBlend);
  }
  // The event is logged before the base class acts on the press. onDown runs last because it may
  // close the control, and nothing of the control is touched after it.
  void OnMouseDown(int x, int y, const MouseMod& m) override {
    log.push_back("down " + std::to_string(x) + "," + std::to_string(y) + (m.R ? " R" : "") + (m.L ? " L" : ""));
    IControl::OnMouseDown(x, y, m);
    if (onDown) onDown();
  }
  void OnMouseUp(int x, int y, const MouseMod&) override {
    log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnMouseDrag(int x, int y, int dx, int dy, const MouseMod&) override {
    log.push_back("drag " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(dx) + "," +
                  std::to_string(dy));
  }
  // Replaces the base behaviour, so a double click on a probe does not reset its value. Tests that
  // want the reset call IControl::OnMouseDoubleClick by its qualified name.
  void OnMouseDoubleClick(int x, int y, const MouseMod&) override {
    log.push_back("dbl " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnMouseWheel(int, int, const MouseMod&, int notches) override { log.push_back("wheel " + std::to_string(notches)); }
  // The key is logged either way; takesKeys only decides whether the control claims it.
  bool OnKeyDown(int, int, int key) override {
    log.push_back("key " + std::to_string(key));
    return takesKeys;
  }
  void OnMouseOver(int, int, const MouseMod&) override { ++overs; }
  void OnMouseOut() override { ++outs; }
  void OnFrameTick(int) override { ++ticks; }
  void OnTextEntered(const char* text) override { entered.push_back(text); }

  Color color;
  // Runs after a press was logged (a control that closes itself on the press, for one).
  std::function<void()> onDown;
  bool takesKeys = false;
  int draws = 0, overs = 0, outs = 0, ticks = 0;
  std::vector<std::string> log;
  std::vector<std::string> entered;
};

// A plug-in at 400 × 300 with a background control, its editor open on the headless back-end.
class EditorFixture : public ::testing::Test {
 protected:
  // The background is attached before the editor opens and before any control from Add. A failed
  // assertion here leaves only this function, so the calling test continues unless it checks for
  // fatal failures.
  void Open(EAPI api = kAPISA, int width = 400, int height = 300) {
    plug = std::make_unique<FakePlug>(api, &host, width, height);
    g = plug->GetGUI();
    background = new ProbeControl(plug.get(), Rect(0, 0, width, height), -1, Color(255, 10, 20, 30));
    g->AttachControl(background);
    g->EnableMouseOver(true);
    editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return g->OpenEditor(h); });
    ASSERT_TRUE(editor->IsOpen());
  }
  ProbeControl* Add(const Rect& r, int param = -1, Color color = Color(255, 200, 100, 50)) {
    auto* c = new ProbeControl(plug.get(), r, param, color);
    g->AttachControl(c);
    return c;
  }
  IGraphicsWin* Win() const { return g->GetWindow(); }
  // The editor works on graphics that come from the plug-in, so it is closed first.
  void TearDown() override {
    editor.reset();
    plug.reset();
  }

  // Declared before plug so that it is destroyed after it, since the plug-in keeps a pointer to
  // it.
  RecordingHost host;
  std::unique_ptr<FakePlug> plug;
  IGraphics* g = nullptr;
  ProbeControl* background = nullptr;
  std::unique_ptr<HeadlessEditor> editor;
};

// An open editor as a plug-in built before paintChanged hands it out: its table is shorter, and whatever lies past
// the end must never be called by a host.
struct OlderEditorTable {
  // The function that counts gets no context of its own, so the counter is static and shared by
  // all tables. It is not reset here: a test should set it to zero or compare against an earlier
  // reading.
  static inline int callsPastTheEnd = 0;
  static int32_t PastTheEnd(VmdEditor*, uint8_t*, int32_t, int32_t, int32_t, VmdEditorRect*, int32_t) {
    ++callsPastTheEnd;
    return -1;
  }
  // The new editor shares impl with the real one, which must outlive it, and points to this
  // object's own ops. Taking that address before the table is filled is fine, but a copied object
  // would still point to the table of the original.
  explicit OlderEditorTable(VmdEditor* real) : editor{&ops, real->impl} {
    ops = *real->ops;
    // The declared size ends exactly where paintChanged begins. The slot still holds a counting
    // function, so a host that ignores structSize is noticed instead of crashing.
    ops.structSize = offsetof(VmdEditorOps, paintChanged);
    ops.paintChanged = PastTheEnd;
  }
  VmdEditorOps ops{};
  VmdEditor editor;
};
