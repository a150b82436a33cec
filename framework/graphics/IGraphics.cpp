#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <chrono>

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphicsWin.h"
#include "lice/lice_resources.h"

IGraphics::IGraphics(IPlugBase* plug, int32_t width, int32_t height, int32_t fps)
    : mPlug(plug),
      mWidth(std::clamp(width, 1, kMaxWidth)),
      mHeight(std::clamp(height, 1, kMaxHeight)),
      mFPS(fps > 0 ? fps : 25) {}

IGraphics::~IGraphics() {
  delete mWindow;  // detaches itself
  mControls.clear();
  mKeyCatcher.reset();
}

// ---- Controls ------------------------------------------------------------------------------------------

int32_t IGraphics::AttachControl(IControl* control) {
  mControls.emplace_back(control);
  mInk.emplace_back();
  return NControls() - 1;
}

IControl* IGraphics::GetControl(int32_t idx) const {
  return idx >= 0 && idx < NControls() ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

int32_t IGraphics::GetControlIdx(const IControl* control) const {
  if (!control) return -1;
  for (int32_t i = 0; i < NControls(); ++i) {
    if (mControls[static_cast<size_t>(i)].get() == control) return i;
  }
  return -1;
}

IControl* IGraphics::FindControlByParam(int32_t paramIdx) const {
  IControl* found = nullptr;
  for (const auto& c : mControls) {
    if (c->ParamIdx() == paramIdx) found = c.get();
  }
  return found;
}

void IGraphics::SetControlsFromParam(int32_t paramIdx, double normalized) {
  // Index-based: a control's push may hide or add others.
  for (int32_t i = 0; i < NControls(); ++i) {
    IControl* c = GetControl(i);
    if (c->ParamIdx() == paramIdx) c->SetValueFromParam(normalized);
  }
}

void IGraphics::SetAllDirty() {
  for (int32_t i = 0; i < NControls(); ++i) GetControl(i)->MarkDirty(false);
}

void IGraphics::SetSoloControl(IControl* control) {
  int32_t idx = GetControlIdx(control);
  if (idx <= 0) idx = 0;
  if (idx != mSoloControl) {
    mSoloControl = idx;
    SetAllDirty();
  }
}

void IGraphics::SetKeyCatcher(IControl* control) { mKeyCatcher.reset(control); }

// ---- Layers and size -----------------------------------------------------------------------------------

void IGraphics::CreateLayers() { mDrawLayer = std::make_unique<LICE_SysBitmap>(mWidth, mHeight); }

void IGraphics::Resize(int32_t width, int32_t height) {
  // The window and the layer follow the clamped size, so neither can become empty or oversized.
  const int32_t w = std::clamp(width, kMinWidth, kMaxWidth);
  const int32_t h = std::clamp(height, kMinHeight, kMaxHeight);
  const int32_t oldW = mWidth, oldH = mHeight;
  if (w != oldW || h != oldH) {
    mWidth = w;
    mHeight = h;
    mDrawLayer = std::make_unique<LICE_SysBitmap>(w, h);
    if (mPlug) mPlug->RequestEditorResize(w, h);
  }
  if (mWindow) mWindow->OnEditorResized(w - oldW, h - oldH);
}

// ---- Frame cycle ---------------------------------------------------------------------------------------

bool IGraphics::CollectDirty(DirtyRects* update) const {
  update->Clear();
  bool any = false;
  for (int32_t i = 0; i < NControls(); ++i) {
    const IControl* c = GetControl(i);
    if (!c->IsDirty()) continue;
    any = true;
    update->Add(c->GetRECT());
    // What it drew past its rectangle (a caption wider than a switch, a drop line) goes or changes with it.
    update->Add(mInk[static_cast<size_t>(i)].kept);
  }
  return any;
}

bool IGraphics::DrawnFor(int32_t i, const DirtyRects& update) const {
  const IControl* c = GetControl(i);
  const ControlInk& ink = mInk[static_cast<size_t>(i)];
  // Unchanged and where it was when last drawn whole, it draws what it drew then: only that can reach the update.
  if (ink.known && !c->IsDirty() && ink.at == c->GetRECT()) return update.Meets(ink.kept);
  // Otherwise its rectangle tells, and what it drew before: a caption reaching past its control lies under a
  // neighbour's update without the control touching it.
  return update.Touch(c->GetRECT()) || update.Meets(ink.kept);
}

bool IGraphics::DrawControls(const DirtyRects& update, const UpdateCover& cover) {
  // Cleared with their right column and bottom row, all before any control draws: a control drawn for one
  // rectangle may reach into another, and must not be wiped there.
  for (const Rect& r : update) {
    cover.ForEachUncovered(Rect(r.left, r.top, r.right + 1, r.bottom + 1), [&](const Rect& piece) {
      LICE_FillRect(mDrawLayer.get(), piece.left, piece.top, piece.W(), piece.H(), 0, 1.0f, LICE_BLIT_MODE_COPY);
    });
  }
  // Index-based: a control may hide others while it draws. Each control is drawn once, however many
  // rectangles it touches.
  for (int32_t i = 0; i < NControls(); ++i) {
    IControl* c = GetControl(i);
    ControlInk& ink = mInk[static_cast<size_t>(i)];
    ink.drawn = false;
    if (c->IsHidden()) {
      if (cover.Holds(i)) return false;
      continue;
    }
    if (!DrawnFor(i, update)) continue;
    // As it was asked to draw: a control may settle what made it dirty while it draws.
    ink.dirty = c->IsDirty();
    mDrawing = Rect();
    mInkDeclared = false;
    c->Draw(this);
    mInkDeclared = false;
    ink.pass = mDrawing;
    ink.drawn = true;
  }
  return true;
}

bool IGraphics::DrawPass(DirtyRects* update) {
  mLastUpdateRects = *update;
  // What the controls drawn for the update paint over whole need no clearing first.
  UpdateCover cover;
  for (int32_t i = 0; i < NControls(); ++i) {
    const IControl* c = GetControl(i);
    if (!c->IsHidden() && c->PaintsOver() && DrawnFor(i, *update)) cover.Add(i, c->GetRECT());
  }
  if (!DrawControls(*update, cover)) {
    // A control hid one that was to paint over part of the update: drawn again on a clear update.
    DrawControls(*update, UpdateCover());
  }
  bool grown = false;
  for (int32_t i = 0; i < NControls(); ++i) {
    ControlInk& ink = mInk[static_cast<size_t>(i)];
    if (!ink.drawn) continue;
    const Rect& now = ink.pass;
    if (!ink.dirty) {
      // Unchanged, it shows outside the update what it drew there before; it may have left out what the update
      // did not need, so only a drawing while dirty (its whole rectangle in the update) makes its ink known.
      ink.kept = ink.kept.Union(now);
      continue;
    }
    // What it drew where it had drawn before is in the update already (see CollectDirty).
    if (!update->Covers(now) && ink.kept.Union(now) != ink.kept) {
      update->Add(now);
      grown = true;
    }
    ink.kept = now;
    ink.at = GetControl(i)->GetRECT();
    ink.known = true;
  }
  return grown;
}

void IGraphics::Draw(const DirtyRects& update) {
  if (mControls.empty() || !mDrawLayer) return;
  ++mDrawCount;
  DirtyRects rects = update;
  // A control drawing farther than before (shown again, a longer caption) grows the update once; the second pass
  // draws the same again, unless a Draw reaches farther each time it runs, which the bound stops.
  constexpr int kMaxPasses = 3;
  bool grown = DrawPass(&rects);
  for (int pass = 1; grown && pass < kMaxPasses; ++pass) grown = DrawPass(&rects);
  for (int32_t i = 0; i < NControls(); ++i) GetControl(i)->MarkDrawn();
  if (mSoloControl > 0) GreyOutsideSolo();
}

namespace {
// (r + g + b) / 8 in each colour channel, with the pixel's own alpha as the grey's opacity (weight
// a + a / 128, 0 … 256): an opaque pixel becomes the grey, a transparent one stays as it was; alpha stays.
// Unsigned and branch-free, so the loop vectorises.
void GreySpan(LICE_pixel* px, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t p = px[i];
    const uint32_t a = p >> 24;
    const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    const uint32_t grey = (r + g + b) >> 3;
    const uint32_t W = a + (a >> 7), keep = 256 - W;
    const uint32_t r2 = (r * keep + grey * W + 128) >> 8, g2 = (g * keep + grey * W + 128) >> 8,
                   b2 = (b * keep + grey * W + 128) >> 8;
    px[i] = (p & 0xFF000000u) | (r2 << 16) | (g2 << 8) | b2;
  }
}
}  // namespace

void IGraphics::GreyOutsideSolo() {
  const IControl* solo = GetControl(mSoloControl);
  if (!solo) return;
  const Rect& s = solo->GetRECT();
  LICE_IBitmap* bm = mDrawLayer.get();
  const int w = bm->getWidth(), h = bm->getHeight();
  // Inside is inclusive of the solo control's right and bottom edges.
  const int keepL = std::clamp(s.left, 0, w), keepR = std::clamp(s.right + 1, 0, w);
  for (int y = 0; y < h; ++y) {
    LICE_pixel* row = bm->row(y);
    if (y < s.top || y > s.bottom || keepL >= keepR) {
      GreySpan(row, w);
    } else {
      GreySpan(row, keepL);
      GreySpan(row + keepR, w - keepR);
    }
  }
}

// ---- Routing -------------------------------------------------------------------------------------------

int32_t IGraphics::HitControl(int32_t x, int32_t y) const {
  for (int32_t i = NControls() - 1; i >= 0; --i) {
    const IControl* c = GetControl(i);
    if (c->IsHidden() || c->IsGrayed()) continue;
    if (c->IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) {
  mCaptured = -1;
  mPressed = -1;
  mSwallowRelease = false;
  mMouseX = mMouseY = -1;
  const int32_t idx = HitControl(x, y);
  if (idx < 0 || BlockedBySolo(idx)) return;
  mCaptured = mPressed = idx;
  mMouseX = x;
  mMouseY = y;
  IControl* c = GetControl(idx);
  const int32_t param = c->GetParam() ? c->ParamIdx() : -1;
  if (mod.R && param >= 0 && !c->NoHostMenu() && mPlug && mPlug->QueryPluginApi() == kAPIVST3) {
    mCaptured = -1;
    mPlug->PopupHostParamMenu(param, x, y);
    return;
  }
  if (param >= 0) {
    // A gesture left open (its release went elsewhere) is closed before the next one begins.
    if (mEditParam >= 0) mPlug->EndHostParamEdit(mEditParam);
    mPlug->BeginHostParamEdit(param);
    mEditParam = param;
  }
  c->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) {
  const bool captured = mCaptured >= 0;
  const int32_t idx = captured ? mCaptured : HitControl(x, y);
  mCaptured = -1;
  mMouseX = -1;
  if (mSwallowRelease) {
    mSwallowRelease = false;
    return;
  }
  // The release ends the press its control took, even when that press opened a modal window: the solo filter
  // only keeps new input away from the rest of the editor.
  if (idx < 0 || (!captured && BlockedBySolo(idx))) return;
  IControl* c = GetControl(idx);
  c->OnMouseUp(x, y, mod);
  // Only a gesture that began on a press is ended.
  const int32_t param = c->GetParam() ? c->ParamIdx() : -1;
  if (param >= 0 && param == mEditParam) {
    mEditParam = -1;
    mPlug->EndHostParamEdit(param);
  }
}

void IGraphics::OnMouseDrag(int32_t x, int32_t y, const MouseMod& mod) {
  IControl* c = GetControl(mCaptured);
  if (!c || (x == mMouseX && y == mMouseY)) return;
  const int32_t dx = x - mMouseX, dy = y - mMouseY;
  mMouseX = x;
  mMouseY = y;
  c->OnMouseDrag(x, y, dx, dy, mod);
}

bool IGraphics::OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) {
  if (!mMouseOver) return false;
  int32_t idx = mCaptured >= 0 ? mCaptured : HitControl(x, y);
  if (idx >= 0 && BlockedBySolo(idx)) idx = -1;
  if (idx >= 0) {
    mMouseX = x;
    mMouseY = y;
    GetControl(idx)->OnMouseOver(x, y, mod);
  }
  // The control left behind hears it with the new one already hovered, so it can tell where the mouse went.
  const int32_t old = mHovered;
  mHovered = idx;
  if (old >= 0 && old != idx) {
    if (IControl* left = GetControl(old)) left->OnMouseOut();
  }
  return true;
}

void IGraphics::OnMouseOut() {
  mHovered = -1;
  for (int32_t i = 0; i < NControls(); ++i) GetControl(i)->OnMouseOut();
}

bool IGraphics::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) {
  mCaptured = -1;
  // The first click closed what it pressed (a window's OK, a picker's check mark, a deleting icon): the second
  // one belongs to that click and must not act on whatever lay beneath. Its release goes nowhere either.
  const IControl* first = GetControl(mPressed);
  if (mPressed >= 0 && (!first || first->IsHidden())) {
    mPressed = -1;
    mSwallowRelease = true;
    return false;
  }
  const int32_t idx = HitControl(x, y);
  mPressed = -1;
  if (idx < 0 || BlockedBySolo(idx)) return false;
  IControl* c = GetControl(idx);
  if (c->GetDblAsSingleClick()) {
    mCaptured = mPressed = idx;
    mMouseX = x;
    mMouseY = y;
    c->OnMouseDown(x, y, mod);
    return true;
  }
  c->OnMouseDoubleClick(x, y, mod);
  return false;
}

void IGraphics::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  const int32_t idx = mCaptured >= 0 ? mCaptured : HitControl(x, y);
  if (idx < 0 || BlockedBySolo(idx)) return;
  GetControl(idx)->OnMouseWheel(x, y, mod, notches);
}

bool IGraphics::OnKeyDown(int32_t x, int32_t y, int32_t key) {
  const int32_t idx = mCaptured >= 0 ? mCaptured : HitControl(x, y);
  if (idx >= 0 && !BlockedBySolo(idx)) {
    if (GetControl(idx)->OnKeyDown(x, y, key)) return true;
  }
  return mKeyCatcher ? mKeyCatcher->OnKeyDown(x, y, key) : false;
}

void IGraphics::EnableTooltips(bool on) {
  mTooltips = on;
  if (on) mMouseOver = true;
  if (mWindow) mWindow->OnTooltipsSwitched(on);
}

bool IGraphics::ToggleTooltips() {
  EnableTooltips(!mTooltips);
  return mTooltips;
}

// ---- Prompts, menus, clock -----------------------------------------------------------------------------

void IGraphics::PromptParamEntry(IControl* control) {
  PlugParam* p = control ? control->GetParam() : nullptr;
  if (!p || !mWindow) return;
  const Rect& r = control->GetRECT();
  if (p->NDisplayTexts() > 0) {
    std::vector<std::string> items;
    int32_t checked = -1;
    for (int32_t i = 0; i < p->NDisplayTexts(); ++i) {
      double v = 0.0;
      const char* text = p->GetDisplayTextAtIdx(i, &v);
      items.emplace_back(text ? text : "");
      if (v == p->Value()) checked = i;
    }
    const int32_t chosen = PopupMenu(items, checked, r);
    if (chosen >= 0) {
      double v = 0.0;
      p->GetDisplayTextAtIdx(chosen, &v);
      control->SetValueFromUser(p->ToNormalized(v));
    }
    return;
  }
  // Truncated toward zero, as the box is centred on the control's middle.
  const int32_t cx = static_cast<int32_t>((r.left + r.right) * 0.5);
  const int32_t cy = static_cast<int32_t>((r.top + r.bottom) * 0.5);
  const Rect box(cx - 30, cy - 10, cx + 30, cy + 10);
  const std::string text = p->GetDisplayForHost();
  CreateTextEntry(control, control->GetTextStyle(), box, text.c_str(), p, false);
}

void IGraphics::CreateTextEntry(IControl* control, const TextStyle& style, const Rect& rect, const char* text,
                                PlugParam* param, bool multiline) {
  if (mWindow) mWindow->CreateTextEntry(control, style, rect, text, param, multiline);
}

int32_t IGraphics::PopupMenu(const std::vector<std::string>& items, int32_t checked, const Rect& rect) {
  return mWindow ? mWindow->PopupMenu(items, checked, rect) : -1;
}

double IGraphics::NowMs() const {
  if (mWindow && mWindow->HasHostClock()) return mWindow->HostNowMs();
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---- Bitmaps -------------------------------------------------------------------------------------------

BitmapRef IGraphics::LoadBitmap(int32_t resId, const char*, int32_t frames, bool horizontal) {
  const LICE_IBitmap* bm = LICE_LoadResourceBitmap(resId);
  if (!bm) return BitmapRef();
  return BitmapRef(bm, frames, horizontal);
}
