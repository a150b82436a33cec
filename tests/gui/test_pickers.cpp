// The bitmap and colour pickers driven through the headless editor: the palette, the sizes, where a press
// selects, how a drag sweeps, which actions keep and which restore, what the owner and its channel receive,
// where an opened picker lands and what it draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "ControlEvents.h"
#include "GuiFixture.h"
#include "framework/PlugParam.h"
#include "gui/KQPickers.h"

namespace {

constexpr int kPickerFrameW = 20, kPickerFrameH = 16;

// Frame k of a test strip is one flat colour, so one pixel tells which frame a cell shows.
LICE_pixel PickerFrameColor(int frame) { return LICE_RGBA(30 + 30 * frame, 220 - 25 * frame, 60, 255); }

// A colour as its packed parameter value.
double Packed(const Color& c) { return c.R + 256.0 * c.G + 65536.0 * c.B; }

// An owner as the swatch and the filter-type selector are to a picker: a control bound to a parameter.
class Owner : public IControl {
 public:
  using IControl::IControl;
  bool Draw(IGraphics*) override { return true; }
};

class Pickers : public GuiFixture {
 protected:
  void SetUp() override { Open(640, 400); }

  BitmapRef Strip(int frames, int w = kPickerFrameW, int h = kPickerFrameH) {
    auto bm = std::make_unique<LICE_MemBitmap>(w, h * frames);
    for (int f = 0; f < frames; ++f) {
      LICE_FillRect(bm.get(), 0, f * h, w, h, PickerFrameColor(f + 1), 1.0f, LICE_BLIT_MODE_COPY);
    }
    strips.push_back(std::move(bm));
    return BitmapRef(strips.back().get(), frames);
  }
  Owner* AddOwner(int param) {
    Owner* owner = Add(new Owner(plug.get(), Rect(600, 380, 620, 390), param));
    owner->SetTag(77);
    owner->SetCallback(log.Callback());
    return owner;
  }
  KQBitmapPickerControl* AddBitmapPicker(int frames) {
    return Add(new KQBitmapPickerControl(plug.get(), Rect(0, 0, 10, 10), Look(), Strip(frames)));
  }
  KQColorPickerControl* AddColorPicker() {
    auto* picker = Add(new KQColorPickerControl(plug.get(), Rect(0, 0, 220, 140), Look()));
    picker->SetChannelColorWriter([this](int32_t channel, int32_t packed) {
      channelWrites.emplace_back(channel, packed);
      return true;
    });
    return picker;
  }
  // The centre of a bitmap-picker cell.
  static std::pair<int, int> CellCentre(const KQBitmapPickerControl* p, int column, int row) {
    const Rect& r = p->GetRECT();
    return {r.left + 5 + column * (kPickerFrameW + 5) + kPickerFrameW / 2, r.top + 5 + row * (kPickerFrameH + 5) + kPickerFrameH / 2};
  }
  static std::pair<int, int> Swatch(const KQColorPickerControl* p, int column, int row) {
    const Rect& r = p->GetRECT();
    return {r.left + 9 + 10 * column, r.top + 9 + 10 * row};
  }

  std::vector<std::unique_ptr<LICE_MemBitmap>> strips;
  ControlEventLog log;
  std::vector<std::pair<int32_t, int32_t>> channelWrites;
};

// ---- The palette --------------------------------------------------------------------------------------------

TEST(PickerPaletteTest, NamedCellsHoldTheirColours) {
  const PickerPalette palette;
  const struct {
    int column, row;
    Color color;
  } cells[] = {
      {0, 0, Color(255, 0, 0, 0)},         {17, 12, Color(255, 255, 255, 255)}, {1, 12, Color(255, 15, 15, 15)},
      {5, 0, Color(255, 0, 0, 255)},       {6, 0, Color(255, 51, 0, 255)},      {12, 11, Color(255, 255, 0, 0)},
      {12, 6, Color(255, 255, 255, 0)},    {17, 11, Color(255, 255, 0, 255)},   {0, 5, Color(255, 0, 255, 0)},
      {11, 0, Color(255, 51, 0, 0)},       {0, 6, Color(255, 153, 255, 0)},     {9, 8, Color(255, 204, 153, 102)},
  };
  for (const auto& c : cells) EXPECT_EQ(palette.At(c.column, c.row), c.color) << c.column << "," << c.row;
  for (int c = 0; c < PickerPalette::kColumns; ++c) EXPECT_EQ(palette.At(c, 12), Color(255, 15 * c, 15 * c, 15 * c));
}

TEST(PickerPaletteTest, TheBlocksHoldEveryWebColourOnceAndNeighboursDifferInOneComponent) {
  const PickerPalette palette;
  std::set<std::tuple<int, int, int>> seen;
  for (int c = 0; c < PickerPalette::kColumns; ++c) {
    for (int r = 0; r < 12; ++r) {
      const Color& k = palette.At(c, r);
      EXPECT_EQ(k.A, 255);
      for (int v : {k.R, k.G, k.B}) EXPECT_EQ(v % 51, 0) << c << "," << r;
      seen.insert({k.R, k.G, k.B});
      auto differing = [&](const Color& o) { return (o.R != k.R) + (o.G != k.G) + (o.B != k.B); };
      if (c + 1 < PickerPalette::kColumns) {
        EXPECT_EQ(differing(palette.At(c + 1, r)), 1) << c << "," << r;
      }
      if (r + 1 < 12) {
        EXPECT_EQ(differing(palette.At(c, r + 1)), 1) << c << "," << r;
      }
    }
  }
  EXPECT_EQ(seen.size(), 216u);
}

// ---- Sizes and placement ------------------------------------------------------------------------------------

TEST_F(Pickers, TheBitmapPickerIsSizedByItsStrip) {
  const struct {
    int w, h, frames;
    int rows, width, height;
  } cases[] = {
      {64, 64, 8, 2, 306, 143},  // the filter-type strip
      {20, 16, 4, 1, 130, 26},
      {20, 16, 6, 2, 130, 47},
      {20, 16, 9, 3, 130, 68},
  };
  for (const auto& c : cases) {
    KQBitmapPickerControl picker(plug.get(), Rect(7, 9, 8, 10), Look(), Strip(c.frames, c.w, c.h));
    EXPECT_EQ(picker.Rows(), c.rows);
    EXPECT_EQ(picker.GetRECT(), Rect(7, 9, 7 + c.width, 9 + c.height)) << c.frames << " frames";
    EXPECT_TRUE(picker.IsHidden());
  }
}

TEST_F(Pickers, AnOpenedPickerIsKeptInsideTheEditor) {
  auto* bitmap = AddBitmapPicker(6);  // 130 × 47
  auto* colour = AddColorPicker();    // fits 215 × 140 of its 220 × 140
  Owner* owner = AddOwner(kGuiColor);
  const struct {
    int x, y;
    Rect bitmapAt, colourAt;
  } cases[] = {
      {100, 50, Rect(100, 50, 230, 97), Rect(100, 50, 320, 190)},
      {600, 390, Rect(510, 353, 640, 400), Rect(425, 260, 645, 400)},
      {-20, -5, Rect(0, 0, 130, 47), Rect(0, 0, 220, 140)},
  };
  for (const auto& c : cases) {
    bitmap->OpenFor(owner, c.x, c.y);
    colour->OpenFor(owner, c.x, c.y);
    EXPECT_EQ(bitmap->GetRECT(), c.bitmapAt) << c.x << "," << c.y;
    EXPECT_EQ(bitmap->GetTargetRECT(), c.bitmapAt);
    EXPECT_EQ(colour->GetRECT(), c.colourAt) << c.x << "," << c.y;
    EXPECT_FALSE(bitmap->IsHidden());
  }
  // An editor smaller than the picker: the top-left corner wins.
  Open(200, 100);
  auto* small = AddColorPicker();
  small->OpenFor(AddOwner(kGuiColor), 150, 80);
  EXPECT_EQ(small->GetRECT(), Rect(0, 0, 220, 140));
}

TEST_F(Pickers, MovingAnOpenPickerRepaintsWhereItWas) {
  auto* picker = AddColorPicker();
  Owner* owner = AddOwner(kGuiColor);
  picker->OpenFor(owner, 10, 10);
  editor->Tick();
  const auto [wx, wy] = Swatch(picker, 17, 12);
  EXPECT_EQ(editor->PixelAt(wx, wy), LICE_RGBA(255, 255, 255, 255));
  picker->OpenFor(owner, 300, 200);
  editor->Tick();
  EXPECT_EQ(editor->PixelAt(wx, wy), LICE_RGBA(0, 0, 0, 255));
  const auto [nx, ny] = Swatch(picker, 17, 12);
  EXPECT_EQ(editor->PixelAt(nx, ny), LICE_RGBA(255, 255, 255, 255));
}

// An open colour picker is drawn on every frame; once closed, the frame it leaves is drawn once and then the editor
// stands still (a closed picker kept the top left of the editor redrawn on every frame).
TEST_F(Pickers, AClosedColourPickerLeavesTheEditorStill) {
  auto* picker = AddColorPicker();
  Owner* owner = AddOwner(kGuiColor);
  IGraphics* graphics = plug->GetGUI();
  editor->Tick();
  picker->OpenFor(owner, 10, 10);
  for (int frame = 0; frame < 2; ++frame) {
    const int64_t before = graphics->DrawCount();
    editor->Tick();
    EXPECT_EQ(graphics->DrawCount(), before + 1) << "open, frame " << frame;
  }
  picker->Hide(true);
  // Where it was is drawn anew (a control hidden or shown is drawn on two frames).
  editor->Tick();
  const auto [wx, wy] = Swatch(picker, 17, 12);
  EXPECT_NE(editor->PixelAt(wx, wy), LICE_RGBA(255, 255, 255, 255));
  editor->Tick();
  const int64_t before = graphics->DrawCount();
  editor->Tick();
  editor->Tick();
  EXPECT_EQ(graphics->DrawCount(), before) << "closed, nothing to draw";
}

// ---- Opening --------------------------------------------------------------------------------------------------

TEST_F(Pickers, OpeningHighlightsTheOwnersFrame) {
  auto* picker = AddBitmapPicker(6);
  const struct {
    int param;
    double value;
    int column, row, opening;
  } cases[] = {
      {kGuiType, 0, 0, 0, 0},
      {kGuiType, 3, 3, 0, 3},
      {kGuiOrder, 5, 1, 1, 5},
      {kGuiOrder, 6, -1, -1, 6},  // beyond the last frame: no highlight
  };
  for (const auto& c : cases) {
    HostSets(c.param, c.value);
    picker->OpenFor(AddOwner(c.param), 50, 50);
    EXPECT_EQ(picker->SelectedColumn(), c.column) << c.value;
    EXPECT_EQ(picker->SelectedRow(), c.row) << c.value;
    EXPECT_EQ(picker->OpeningFrame(), c.opening);
  }
}

TEST_F(Pickers, OpeningHighlightsTheFirstCellOfTheOwnersColour) {
  auto* picker = AddColorPicker();
  Owner* owner = AddOwner(kGuiColor);
  const struct {
    int packed, column, row;
  } cases[] = {
      {0x000000, 0, 0},    // black is also the first grey; the blocks come first
      {0xFFFFFF, 17, 6},   // white in the blocks, before the last grey
      {0x0000FF, 12, 11},  // pure red
      {0x123456, -1, -1},  // not in the palette
  };
  for (const auto& c : cases) {
    HostSets(kGuiColor, c.packed);
    picker->OpenFor(owner, 0, 0);
    EXPECT_EQ(picker->SelectedColumn(), c.column) << std::hex << c.packed;
    EXPECT_EQ(picker->SelectedRow(), c.row) << std::hex << c.packed;
    EXPECT_EQ(picker->OpeningColor(), Color(255, c.packed & 255, (c.packed >> 8) & 255, c.packed >> 16));
  }
  EXPECT_TRUE(plug->changes.empty());  // opening tells the plug-in nothing
}

// ---- Selecting ----------------------------------------------------------------------------------------------

TEST_F(Pickers, APressOnACellSelectsItAndAnEmptyCellOnlyMovesTheHighlight) {
  auto* picker = AddBitmapPicker(6);
  Owner* owner = AddOwner(kGuiType);
  HostSets(kGuiType, 1);
  picker->OpenFor(owner, 0, 0);
  const struct {
    int dx, dy;  // from the picker's top-left corner
    bool selects;
    int column, row;
    double type;
  } cases[] = {
      {5, 5, true, 0, 0, 0},     // the grid's first pixel
      {24, 5, true, 0, 0, 0},    // the gap after a cell belongs to it
      {30, 5, true, 1, 0, 1},
      {99, 41, true, 3, 1, 1},   // an empty cell: highlight only
      {55, 30, true, 2, 1, 1},   // empty as well
      {4, 10, false, 2, 1, 1},   // the frame around the grid
      {100, 10, false, 2, 1, 1}, // the button column starts at right - 30
      {30, 42, false, 2, 1, 1},  // the bottom margin
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picker->SelectAt(c.dx, c.dy), c.selects) << c.dx << "," << c.dy;
    EXPECT_EQ(picker->SelectedColumn(), c.column) << c.dx << "," << c.dy;
    EXPECT_EQ(picker->SelectedRow(), c.row) << c.dx << "," << c.dy;
    EXPECT_DOUBLE_EQ(Value(kGuiType), c.type) << c.dx << "," << c.dy;
  }
  // Four texts, six frames: frame 3 of 0 .. 5 is 0.6 normalised, which the enum rounds to its text 2; the owner
  // shows text 2 then, as a restore of it would.
  picker->SelectAt(80, 10);
  EXPECT_DOUBLE_EQ(owner->GetValue(), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(Value(kGuiType), 2);
}

TEST_F(Pickers, WithoutATargetSelectingOnlyMovesTheHighlight) {
  auto* bitmap = AddBitmapPicker(6);
  auto* colour = AddColorPicker();
  EXPECT_TRUE(bitmap->SelectAt(30, 10));
  EXPECT_EQ(bitmap->SelectedColumn(), 1);
  EXPECT_TRUE(colour->SelectAt(30, 10));
  EXPECT_EQ(colour->CurrentColor(), colour->Palette().At(2, 0));
  EXPECT_TRUE(plug->changes.empty());
  EXPECT_TRUE(channelWrites.empty());
}

TEST_F(Pickers, ADragSweepsTheSelectionAndStopsAtTheEdgeCells) {
  auto* picker = AddColorPicker();
  Owner* owner = AddOwner(kGuiColor);
  picker->OpenFor(owner, 100, 100);
  const struct {
    int x, y, column, row;
  } path[] = {
      {106, 106, 0, 0},  // the press
      {136, 126, 3, 2},
      {500, 126, 17, 2},  // far right: the last column
      {500, 390, 17, 12},
      {10, 10, 0, 0},
  };
  editor->MouseDown(path[0].x, path[0].y);
  for (const auto& p : path) {
    editor->MouseMove(p.x, p.y);
    EXPECT_EQ(picker->SelectedColumn(), p.column) << p.x << "," << p.y;
    EXPECT_EQ(picker->SelectedRow(), p.row) << p.x << "," << p.y;
    EXPECT_EQ(Value(kGuiColor), Packed(picker->Palette().At(p.column, p.row)));
  }
  editor->MouseUp(10, 10);
  EXPECT_FALSE(picker->IsHidden());
  // A drag that began outside the grid selects nothing.
  editor->MouseDown(300, 167);  // between the cross and the check mark
  editor->MouseMove(120, 120);
  EXPECT_EQ(picker->SelectedColumn(), 0);
  editor->MouseUp(120, 120);
}

// ---- Keeping and restoring ------------------------------------------------------------------------------------

enum class Outcome { kOpen, kKept, kRestored };
enum Where { kGrid, kCross, kCheck, kGap, kBesideGrid, kNumWheres };

// One way of ending (or not ending) a pick, done at one of the picker's points.
struct CloseCase {
  const char* action;
  std::function<void(HeadlessEditor&, int x, int y)> act;
  Where where;
  Outcome outcome;
  bool selectsThere;  // the action's first press selects the cell at kGrid
};

void DoubleClickAt(HeadlessEditor& e, int x, int y) {
  e.Click(x, y);
  e.DoubleClick(x, y);
  e.MouseUp(x, y);
}
void ClickAt(HeadlessEditor& e, int x, int y) { e.Click(x, y); }

const std::vector<CloseCase>& CloseCases() {
  static const std::vector<CloseCase> cases = {
      {"Escape",
       [](HeadlessEditor& e, int x, int y) {
         e.MouseMove(x, y);
         e.Char(27);
       },
       kGrid, Outcome::kRestored, false},
      {"Enter",
       [](HeadlessEditor& e, int x, int y) {
         e.MouseMove(x, y);
         e.Char(13);
       },
       kGrid, Outcome::kKept, false},
      {"another key",
       [](HeadlessEditor& e, int x, int y) {
         e.MouseMove(x, y);
         e.KeyDown('A');
       },
       kGrid, Outcome::kOpen, false},
      {"right click", [](HeadlessEditor& e, int x, int y) { e.Click(x, y, VMD_MOUSE_RIGHT); }, kGrid,
       Outcome::kRestored, false},
      {"cross", ClickAt, kCross, Outcome::kRestored, false},
      {"check mark", ClickAt, kCheck, Outcome::kKept, false},
      {"between cross and check", ClickAt, kGap, Outcome::kOpen, false},
      {"double click in the grid", DoubleClickAt, kGrid, Outcome::kKept, true},
      {"double click beside the grid", DoubleClickAt, kBesideGrid, Outcome::kOpen, false},
  };
  return cases;
}

TEST_F(Pickers, TheBitmapPickerKeepsOrRestoresAsItIsClosed) {
  auto* picker = AddBitmapPicker(6);  // 130 x 47 at (200, 100): buttons from x 305, cross above y 121, check from 126
  Owner* owner = AddOwner(kGuiType);
  const std::pair<int, int> at[kNumWheres] = {{206, 110}, {315, 110}, {315, 130}, {315, 123}, {203, 110}};
  for (const CloseCase& c : CloseCases()) {
    HostSets(kGuiType, 1);
    picker->OpenFor(owner, 200, 100);
    picker->SelectAt(206 + 25 * 3, 110);  // frame 3 of 0 .. 5: the type's text 2
    ASSERT_DOUBLE_EQ(Value(kGuiType), 2) << c.action;
    c.act(*editor, at[c.where].first, at[c.where].second);
    EXPECT_EQ(picker->IsHidden(), c.outcome != Outcome::kOpen) << c.action;
    const double expected = c.outcome == Outcome::kRestored ? 1 : c.selectsThere ? 0 : 2;
    EXPECT_DOUBLE_EQ(Value(kGuiType), expected) << c.action;
    picker->Hide(true);
  }
}

TEST_F(Pickers, TheColourPickerKeepsOrRestoresAsItIsClosed) {
  auto* picker = AddColorPicker();
  Owner* owner = AddOwner(kGuiColor);
  const Color opening(255, 0x56, 0x34, 0x12);  // not in the palette
  const std::pair<int, int> at[kNumWheres] = {{106, 106}, {300, 130}, {300, 200}, {300, 167}, {287, 106}};
  for (const CloseCase& c : CloseCases()) {
    HostSets(kGuiColor, 0x123456);
    picker->OpenFor(owner, 100, 100);
    picker->SelectAt(150, 150);
    const Color picked = picker->CurrentColor();
    ASSERT_NE(picked, opening);
    log.Clear();
    c.act(*editor, at[c.where].first, at[c.where].second);
    EXPECT_EQ(picker->IsHidden(), c.outcome != Outcome::kOpen) << c.action;
    const double expected = c.outcome == Outcome::kRestored ? 0x123456
                            : c.selectsThere                ? Packed(picker->Palette().At(0, 0))
                                                            : Packed(picked);
    EXPECT_EQ(Value(kGuiColor), expected) << c.action;
    if (c.outcome == Outcome::kRestored) {
      EXPECT_EQ(picker->CurrentColor(), opening) << c.action;
      ASSERT_FALSE(log.events.empty()) << c.action;
      EXPECT_EQ(log.events.back(), (ControlEvent{77, IControl::kValueChanged, 0, 0})) << c.action;
    }
    picker->Hide(true);
  }
}

TEST_F(Pickers, RestoringAnOpeningFrameBeyondTheStripChangesNothing) {
  auto* picker = AddBitmapPicker(6);
  Owner* owner = AddOwner(kGuiOrder);
  HostSets(kGuiOrder, 9);
  picker->OpenFor(owner, 0, 0);
  picker->SelectAt(10, 10);
  const double picked = Value(kGuiOrder);
  editor->MouseMove(10, 10);
  editor->Char(27);
  EXPECT_TRUE(picker->IsHidden());
  EXPECT_DOUBLE_EQ(Value(kGuiOrder), picked);
}

// ---- What the owner and its channel receive -------------------------------------------------------------------

TEST_F(Pickers, PickingAColourReachesTheOwnerItsCallbackAndItsChannel) {
  auto* picker = AddColorPicker();
  Owner* owner = AddOwner(kGuiColor);
  const struct {
    double sendChannel;  // the linked parameter's value
    int linked;          // the linked parameter, or -1
    bool writes;
  } cases[] = {{5, kGuiMask, true}, {0, kGuiMask, false}, {5, -1, false}};
  for (const auto& c : cases) {
    HostSets(kGuiMask, c.sendChannel);
    HostSets(kGuiColor, 0);
    picker->OpenFor(owner, 0, 0, c.linked);
    plug->changes.clear();
    log.Clear();
    channelWrites.clear();
    const auto [x, y] = Swatch(picker, 12, 11);  // pure red
    editor->Click(x, y);
    EXPECT_DOUBLE_EQ(owner->GetValue(), 255.0 / 16777215.0);
    EXPECT_EQ(Value(kGuiColor), 255);
    EXPECT_FALSE(plug->changes.empty());
    for (int changed : plug->changes) EXPECT_EQ(changed, kGuiColor);
    EXPECT_EQ(log.events, (std::vector<ControlEvent>{{77, IControl::kValueChanged, 0, 0}}));
    using Writes = std::vector<std::pair<int32_t, int32_t>>;
    const Writes expected = c.writes ? Writes{{5, 255}} : Writes{};
    EXPECT_EQ(channelWrites, expected) << c.sendChannel << " " << c.linked;
  }
}

// ---- Drawing ----------------------------------------------------------------------------------------------------

TEST_F(Pickers, TheBitmapPickerDrawsItsFramesHighlightAndMarksInsideItself) {
  auto* picker = AddBitmapPicker(6);
  Owner* owner = AddOwner(kGuiType);
  HostSets(kGuiType, 2);
  picker->OpenFor(owner, 200, 100);
  editor->Tick();
  const LICE_MemBitmap& pic = editor->Picture();
  auto at = [&](int x, int y) { return LICE_GetPixel(&pic, x, y); };
  for (int f = 0; f < 6; ++f) {
    const auto [x, y] = CellCentre(picker, f % 4, f / 4);
    EXPECT_EQ(at(x, y), PickerFrameColor(f + 1)) << "frame " << f;
  }
  const auto [ex, ey] = CellCentre(picker, 3, 1);
  EXPECT_EQ(at(ex, ey), LICE_RGBA(0, 0, 0, 255)) << "an empty cell";
  // The highlight runs along the top edge of cell 2, one pixel above it.
  const Rect& r = picker->GetRECT();
  EXPECT_GT(LICE_GETR(at(r.left + 4 + 2 * 25 + 10, r.top + 4)), 200);
  EXPECT_EQ(LICE_GETR(at(r.left + 4 + 1 * 25 + 10, r.top + 4)), 0);
  // Red in the upper part of the button column, green in the lower, and nothing anywhere outside the picker.
  const Rect upper(r.left + 105, r.top + 5, r.right - 5, r.top + 21), lower(r.left + 105, r.top + 26, r.right - 5, r.bottom);
  auto count = [&](const Rect& area, auto pred) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += pred(at(x, y)) ? 1 : 0;
    return n;
  };
  const auto red = [](LICE_pixel p) { return LICE_GETR(p) > 128 && LICE_GETG(p) < 64; };
  const auto green = [](LICE_pixel p) { return LICE_GETG(p) > 128 && LICE_GETR(p) < 64; };
  EXPECT_GT(count(upper, red), 10);
  EXPECT_GT(count(lower, green), 10);
  const auto lit = [](LICE_pixel p) { return (p & 0xFFFFFF) != 0; };
  int outside = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) outside += !r.Contains(x, y) && lit(at(x, y)) ? 1 : 0;
  EXPECT_EQ(outside, 0);
}

TEST_F(Pickers, TheColourPickerDrawsEveryCellAndItsHighlight) {
  auto* picker = AddColorPicker();
  Owner* owner = AddOwner(kGuiColor);
  HostSets(kGuiColor, 0x00FF00);  // green: column 0, row 5
  picker->OpenFor(owner, 100, 100);
  editor->Tick();
  const LICE_MemBitmap& pic = editor->Picture();
  for (int c = 0; c < PickerPalette::kColumns; ++c) {
    for (int r = 0; r < PickerPalette::kRows; ++r) {
      const auto [x, y] = Swatch(picker, c, r);
      EXPECT_EQ(LICE_GetPixel(&pic, x, y), picker->Palette().At(c, r).Pixel()) << c << "," << r;
    }
  }
  // The outline sits in the black gap around the cell.
  EXPECT_EQ(editor->PixelAt(100 + 4, 100 + 4 + 50 + 5), LICE_RGBA(255, 255, 255, 255));
  EXPECT_EQ(editor->PixelAt(100 + 14, 100 + 4 + 50 + 5), LICE_RGBA(255, 255, 255, 255));
  EXPECT_EQ(editor->PixelAt(100 + 14, 100 + 4 + 60 + 5), LICE_RGBA(0, 0, 0, 255));
  // Closing repaints the editor where the picker was.
  editor->MouseMove(110, 110);
  editor->Char(13);
  editor->Tick();
  EXPECT_EQ(editor->PixelAt(100 + 9, 100 + 59), LICE_RGBA(0, 0, 0, 255));
}

}  // namespace
