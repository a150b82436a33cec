// The pop-up and the about box: buttons by kind, placement, the auto-close on the frame timer with the
// editor's clock, answers (also one that shows the next message), and the solo control handed back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "gui/KQPopup.h"
#include "tests/common/PictureChecks.h"

namespace {

// Drives the two modal windows through a headless 640 by 400 editor and checks state, solo control
// and drawn pixels. A test calls OpenWithPopup first, then shows a message, sends clicks, keys or
// clock changes, and reads back what is left. Setting the clock closes nothing by itself; a Tick
// has to follow, and it also draws the frame that picture checks compare. Answers are set after
// ShowMessage, for the message then on screen. Both window pointers are replaced by each
// OpenWithPopup, so neither may be kept from an earlier editor.
class PopupTest : public GuiFixture {
 protected:
  void OpenWithPopup(EAPI api = kAPISA) {
    Open(640, 400, api);
    Look()->SetBackgroundColor(20, 24, 28);
    const TextStyle control("Tahoma", 12, Look()->main, kStyleBold, kAlignCenter);
    popup = Add(new KQPopup(plug.get(), Rect(10, 310, 310, 370), control, Look()));
    about = Add(new KQAboutBox(plug.get(), Rect(0, 0, 450, 165), control, Look()));
    about->SetOpacity(1.0);
  }
  // Presses a button of the pop-up through the editor.
  void Press(PopupButtonTag tag) {
    // The rectangle is read at the time of the press because the buttons move with the window. For
    // OK in the centred window it is 295, 209, 345, 225, so the click lands on 320, 217.
    const Rect& r = popup->Button(tag)->GetRECT();
    editor->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  bool Visible(PopupButtonTag tag) const { return !popup->Button(tag)->IsHidden(); }

  KQPopup* popup = nullptr;
  KQAboutBox* about = nullptr;
};

TEST_F(PopupTest, AQuestionOffersYesNoCancelAndAnInformationOk) {
  OpenWithPopup();
  popup->ShowMessage("QUESTION", "Overwrite the preset?", kPopupQuestion);
  EXPECT_TRUE(Visible(kPopupYes) && Visible(kPopupNo) && Visible(kPopupCancel));
  EXPECT_FALSE(Visible(kPopupOk));
  EXPECT_EQ(g->GetSoloControl(), popup);
  editor->Tick();
  // Held as a copy, so that this frame can still be compared after the next Tick has drawn the
  // information.
  const LICE_MemBitmap question = editor->Picture();
  popup->ShowMessage("INFO", "Saved.", kPopupInfo);
  EXPECT_FALSE(Visible(kPopupYes) || Visible(kPopupNo) || Visible(kPopupCancel));
  EXPECT_TRUE(Visible(kPopupOk));
  EXPECT_EQ(popup->title, "INFO");
  EXPECT_EQ(popup->Message(), "Saved.");
  editor->Tick();
  const LICE_MemBitmap info = editor->Picture();
  // As drawn: the hidden buttons leave the window's plain body where they would be, OK takes NO's place with its
  // own caption, and the title and the message are the new ones.
  for (const PopupButtonTag hidden : {kPopupYes, kPopupCancel}) {
    // One rectangle serves both pictures because both messages are centred and the window has not
    // moved between them. The check on the question proves that a button was really drawn there,
    // without which a plain area in the second picture would mean nothing.
    const Rect& r = popup->Button(hidden)->GetRECT();
    EXPECT_FALSE(Plain(question, r)) << hidden;
    EXPECT_TRUE(Plain(info, r)) << hidden;
  }
  const Rect& ok = popup->Button(kPopupOk)->GetRECT();
  EXPECT_EQ(ok, popup->Button(kPopupNo)->GetRECT());
  EXPECT_FALSE(SameInside(question, info, ok));
  const Rect& w = popup->GetRECT();
  const int titleBottom = w.top + popup->TitleBarHeight();
  EXPECT_FALSE(SameInside(question, info, Rect(w.left, w.top, w.right, titleBottom)));
  // The area ends at the top of OK, so a changed button cannot pass for a changed message.
  EXPECT_FALSE(SameInside(question, info, Rect(w.left, titleBottom + 1, w.right, ok.top))) << "the message";
  // The buttons sit 5 pixels above the bottom: a centred row of three, or OK alone in the middle.
  const Rect& r = popup->GetRECT();
  // Three buttons of 50 with gaps of 5 make 160, so in the 300 wide window the row runs from 70 to
  // 230. NO then starts at 125, which is also where a single centred button of 50 starts.
  EXPECT_EQ(popup->Button(kPopupYes)->GetRECT().left, r.left + (r.W() - 160) / 2);
  EXPECT_EQ(popup->Button(kPopupCancel)->GetRECT().right, r.left + (r.W() - 160) / 2 + 160);
  EXPECT_EQ(popup->Button(kPopupOk)->GetRECT(), Rect(r.left + 125, r.bottom - 21, r.left + 175, r.bottom - 5));
}

TEST_F(PopupTest, ShownCentredInTheEditorOrOnAPointClampedIntoIt) {
  OpenWithPopup();
  struct Case {
    int x, y;
    Rect expected;
  };
  // The window is 300 by 60, so a point becomes its top-left corner by subtracting 150 and 30.
  // 630, 395 gives 480, 365, which is clamped to 340, 340; 100, 200 gives -50, 170, and only x is
  // clamped. The pair -1, -1 asks for the centre of the editor.
  const Case cases[] = {
      {-1, -1, {170, 170, 470, 230}},
      {320, 100, {170, 70, 470, 130}},
      {100, 200, {0, 170, 300, 230}},  // its centre would be left of the editor
      {630, 395, {340, 340, 640, 400}},
  };
  for (const Case& c : cases) {
    popup->ShowMessage("INFO", "Here", kPopupInfo, c.x, c.y);
    EXPECT_EQ(popup->GetRECT(), c.expected) << c.x << "," << c.y;
    // The buttons travel with the window.
    EXPECT_EQ(popup->Button(kPopupOk)->GetRECT().left, c.expected.left + 125) << c.x << "," << c.y;
  }
}

TEST_F(PopupTest, AnAutoCloseFiresOnTheFirstFrameAtItsDeadline) {
  OpenWithPopup();
  editor->SetTimeMs(1000.0);
  // The delay counts from the clock at the time of showing: 1000 + 1500 makes 2500. The frame at
  // 2499 must leave the window open and the one at 2500 must close it.
  popup->ShowMessage("INFO", "Loaded.", kPopupInfo, -1, -1, 1500);
  EXPECT_TRUE(popup->AutoClosePending());
  editor->SetTimeMs(2499.0);
  editor->Tick();
  EXPECT_TRUE(popup->IsShown());
  editor->SetTimeMs(2500.0);
  editor->Tick();
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(g->GetSoloControl(), nullptr);
  EXPECT_FALSE(popup->AutoClosePending());
  editor->SetTimeMs(9000.0);
  editor->Tick();
  EXPECT_FALSE(popup->IsShown()) << "nothing pending reopens it";
}

TEST_F(PopupTest, ClosedEarlierItStaysClosedAndAnEarlierDeadlineClosesNoLaterMessage) {
  OpenWithPopup();
  editor->SetTimeMs(0.0);
  popup->ShowMessage("INFO", "Loaded.", kPopupInfo, -1, -1, 1500);
  editor->SetTimeMs(500.0);
  Press(kPopupOk);
  EXPECT_FALSE(popup->IsShown());
  EXPECT_FALSE(popup->AutoClosePending());

  // This deadline is 500 + 1500 = 2000. The question replaces the message at 800 without a delay
  // of its own, so the frame at 5000 would close it if the old deadline survived.
  popup->ShowMessage("INFO", "Loaded.", kPopupInfo, -1, -1, 1500);
  editor->SetTimeMs(800.0);
  popup->ShowMessage("QUESTION", "Delete the preset?", kPopupQuestion);
  editor->SetTimeMs(5000.0);
  editor->Tick();
  EXPECT_TRUE(popup->IsShown());
  EXPECT_EQ(popup->Kind(), kPopupQuestion);
}

TEST_F(PopupTest, AButtonClosesFirstThenHandsItsTagToTheAnswer) {
  OpenWithPopup();
  for (PopupButtonTag tag : {kPopupYes, kPopupNo, kPopupCancel}) {
    popup->ShowMessage("QUESTION", "Delete the preset?", kPopupQuestion);
    std::vector<int> answers;
    // Both start with the value that fails the checks below, so they pass only if the answer ran
    // and found the window closed and the solo released.
    bool shownDuringAnswer = true;
    IControl* soloDuringAnswer = popup;
    popup->SetCallback([&](int32_t t, IControl::ECallbackEvent, int32_t, int32_t) {
      answers.push_back(t);
      shownDuringAnswer = popup->IsShown();
      soloDuringAnswer = g->GetSoloControl();
    });
    Press(tag);
    EXPECT_EQ(answers, std::vector<int>{tag});
    EXPECT_FALSE(shownDuringAnswer);
    EXPECT_EQ(soloDuringAnswer, nullptr);
  }
  // Without an answer a press only closes.
  popup->ShowMessage("INFO", "Saved.", kPopupInfo);
  Press(kPopupOk);
  EXPECT_FALSE(popup->IsShown());
}

TEST_F(PopupTest, AnAnswerMayShowTheNextMessage) {
  OpenWithPopup();
  std::vector<std::string> said;
  popup->ShowMessage("QUESTION", "Delete the preset?", kPopupQuestion);
  // The answer owns heap state that it still uses after it showed the next message.
  auto name = std::make_shared<std::string>("a preset name longer than any short-string buffer");
  // Setting a new answer from inside this one replaces the function that is still running. Its
  // captures have to stay alive until it returns, since the name is read after the replacement.
  popup->SetCallback([this, &said, name](int32_t t, IControl::ECallbackEvent, int32_t, int32_t) {
    if (t != kPopupYes) return;
    popup->ShowMessage("INFO", "Deleted successfully.", kPopupInfo);
    popup->SetCallback([&said](int32_t t2, IControl::ECallbackEvent, int32_t, int32_t) {
      said.push_back("ok " + std::to_string(t2));
    });
    said.push_back("deleted " + *name);
  });
  // Drops the test's own reference, leaving the string owned by the answer alone. Otherwise it
  // would outlive the answer whatever the pop-up did.
  name.reset();
  Press(kPopupYes);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "deleted a preset name longer than any short-string buffer");
  EXPECT_TRUE(popup->IsShown());
  EXPECT_EQ(popup->Message(), "Deleted successfully.");
  EXPECT_EQ(g->GetSoloControl(), popup);
  Press(kPopupOk);
  // 3 is the value of the OK tag; the text also shows that the second answer was called and not
  // the first one again.
  EXPECT_EQ(said.back(), "ok 3");
  EXPECT_FALSE(popup->IsShown());
}

TEST_F(PopupTest, ClosingHandsBackTheSoloControlItReplaced) {
  OpenWithPopup();
  about->ShowAbout();
  ASSERT_EQ(g->GetSoloControl(), about);
  popup->ShowMessage("INFO", "Over the about box", kPopupInfo);
  // Showing an open pop-up again must not record the pop-up as the control it replaced, or Close
  // would hand the solo back to a closed window instead of the about box.
  popup->ShowMessage("INFO", "Shown again while open", kPopupInfo);
  EXPECT_EQ(g->GetSoloControl(), popup);
  popup->Close();
  EXPECT_EQ(g->GetSoloControl(), about);
  const Rect& ok = about->OkButton()->GetRECT();
  editor->Click(ok.left + 10, ok.top + 5);
  EXPECT_FALSE(about->IsShown());
  EXPECT_EQ(g->GetSoloControl(), nullptr);

  // A window that became modal after the pop-up keeps its solo when the pop-up goes.
  popup->ShowMessage("INFO", "Under the about box", kPopupInfo);
  // Here the solo belongs to the about box when the pop-up closes, so Close may give the solo back
  // only while the pop-up itself holds it.
  about->ShowAbout();
  popup->Close();
  EXPECT_EQ(g->GetSoloControl(), about);
  // Closing a closed pop-up touches nothing.
  popup->Close();
  EXPECT_EQ(g->GetSoloControl(), about);
}

TEST_F(PopupTest, EscapeAndTheCloseBoxCloseWithoutAnAnswer) {
  OpenWithPopup();
  int answers = 0;
  popup->ShowMessage("QUESTION", "Keep?", kPopupQuestion);
  popup->SetCallback([&](int32_t, IControl::ECallbackEvent, int32_t, int32_t) { ++answers; });
  const Rect& r = popup->GetRECT();
  editor->MouseMove(r.left + 20, r.top + 25);
  editor->Char(27);
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(g->GetSoloControl(), nullptr);
  popup->ShowMessage("QUESTION", "Keep?", kPopupQuestion);
  // The answer is set again for the second message, and the counter is shared, so the final zero
  // covers both ways of closing.
  popup->SetCallback([&](int32_t, IControl::ECallbackEvent, int32_t, int32_t) { ++answers; });
  editor->Click(r.right - 5, r.top + 5);
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(answers, 0);
}

TEST_F(PopupTest, TheAboutBoxNamesTheInterfaceItRunsIn) {
  struct Case {
    EAPI api;
    const char* line;
  };
  const Case cases[] = {
      {kAPIVST2, "VST Plug-In Technology by Steinberg"},
      {kAPIVST3, "VST is a registered trademark of Steinberg Media Technologies GmbH"},
      {kAPIAAX, ""},
  };
  std::vector<LICE_MemBitmap> drawn;
  for (const Case& c : cases) {
    // Each interface gets a new editor, so the picture is stored as a copy before the next round.
    OpenWithPopup(c.api);
    about->ShowAbout();
    EXPECT_EQ(about->Line(0), "GUITEST");
    EXPECT_EQ(about->Line(1), "V0.0.0");
    EXPECT_EQ(about->Line(3), c.line) << c.api;
    EXPECT_EQ(about->title, "ABOUT");
    // The box is 450 by 165: (640 - 450) / 2 = 95, and (400 - 165) / 2 = 117.5 is cut to 117.
    EXPECT_EQ(about->GetRECT(), Rect(95, 117, 545, 282)) << "centred in the editor";
    editor->Tick();
    drawn.push_back(editor->Picture());
  }
  // As drawn: each interface's own notice, and none in AAX.
  const Rect box(95, 117, 545, 282);
  EXPECT_FALSE(SameInside(drawn[0], drawn[1], box));
  // The notice is the line that differs between the interfaces, so the box without it must hold
  // less ink than either of the others.
  EXPECT_LT(Ink(drawn[2], box), Ink(drawn[0], box));
  EXPECT_LT(Ink(drawn[2], box), Ink(drawn[1], box));
}

TEST_F(PopupTest, TheAboutBoxsOkOnlyClosesAndItsTitleIsLarger) {
  Open(640, 400);
  // A style that has drawn already carries its font; the box copies it and then makes its own larger.
  const TextStyle control("Tahoma", 12, Look()->main, kStyleBold, kAlignCenter);
  // Creates the font before the box copies the style. A box that kept the copied font would show
  // the title at the control's size, which the line height check below would catch.
  ASSERT_NE(g->FindOrCreateFont(control), nullptr);
  about = Add(new KQAboutBox(plug.get(), Rect(0, 0, 450, 165), control, Look()));
  int calls = 0;
  about->SetCallback([&](int32_t, IControl::ECallbackEvent, int32_t, int32_t) { ++calls; });
  about->ShowAbout();
  editor->Tick();
  ASSERT_NE(about->GetTextStyle().font.Peek(), nullptr);
  EXPECT_EQ(about->GetTextStyle().font.Peek()->GetLineHeight(), KQAboutBox::kTitleSize);
  EXPECT_EQ(about->TitleBarHeight(), 22);
  const Rect& ok = about->OkButton()->GetRECT();
  EXPECT_EQ(ok, Rect(95 + 200, 282 - 22, 95 + 250, 282 - 6));
  editor->Click(ok.left + 10, ok.top + 5);
  EXPECT_FALSE(about->IsShown());
  EXPECT_EQ(calls, 0);
}

}  // namespace
