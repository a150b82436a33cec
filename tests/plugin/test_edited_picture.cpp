// An editor used with the mouse against a fresh editor opened on the state that use leaves: the window of each,
// as the headless back-end keeps it (only what a frame repaints is copied in), pixel for pixel. Nothing is
// processed, so the spectra and the meter stand still in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HoverWindowBench.h"

namespace {

std::vector<LICE_pixel> WindowPixels(HeadlessEditor& editor) {
  const LICE_MemBitmap& picture = editor.Picture();
  return std::vector<LICE_pixel>(picture.getBits(),
                                 picture.getBits() + static_cast<size_t>(picture.getRowSpan()) * picture.getHeight());
}

TEST(EditedPicture, AZoomClickAndAResizeShowWhatTheSavedStateShows) {
  const struct {
    const char* what;
    std::function<void(HeadlessEditor&)> use;
  } uses[] = {
      // The lower zoom fader of the default editor: the range's top end falls on a dB grid line at the view's top.
      {"a click on the lower zoom fader", [](HeadlessEditor& e) { e.Click(15, 203); }},
      {"that click, then the grip dragged 2 px down and back",
       [](HeadlessEditor& e) {
         e.Click(15, 203);
         e.Tick();
         e.MouseDown(1020, 596);
         e.MouseMove(1020, 598);
         e.MouseMove(1020, 596);
         e.MouseUp(1020, 596);
       }},
  };
  for (const auto& u : uses) {
    SCOPED_TRACE(u.what);
    EditorRig edited;
    u.use(edited.editor);
    edited.editor.Tick(3);
    const std::vector<LICE_pixel> used = WindowPixels(edited.editor);
    ChunkBuffer state;
    ASSERT_TRUE(edited.plug().WriteState(&state));

    EditorRig fresh;
    ASSERT_GT(fresh.plug().ReadState(&state, 0), 0);
    fresh.editor.Tick();
    const std::vector<LICE_pixel> shown = WindowPixels(fresh.editor);
    ASSERT_EQ(used.size(), shown.size());
    const auto differs = std::mismatch(used.begin(), used.end(), shown.begin()).first;
    const size_t at = static_cast<size_t>(differs - used.begin()), span = fresh.editor.Picture().getRowSpan();
    EXPECT_EQ(differs, used.end()) << "first at pixel " << at % span << "," << at / span;
  }
}

}  // namespace
