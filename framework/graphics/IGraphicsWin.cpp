/*
 * Connects a host application to one editor's graphics through a table of C functions that turn a
 * handle back into its window object. A timer tick collects dirty controls, draws them into the
 * layer and copies the result to the screen bitmap; asking for the picture does the pending
 * drawing too, then lays the entry box and tooltip over a second bitmap. Two lists of changed
 * areas run side by side, one for composing that bitmap and one for what the host has yet to
 * receive. Input handlers mostly set the entry box's state, and a later tick applies or drops the
 * typed text. The window must be opened through the graphics object, which allows one at a time.
 */
#include "framework/graphics/IGraphicsWin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

#include "framework/IPlugBase.h"
#include "framework/NoThrow.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "platform/Utf8.h"

namespace {
constexpr size_t kMaxEntryText = 255;  // bytes applied on commit

// A leading decimal number; 0 when there is none (or it is not finite).
double ParseDecimal(const char* text) {
  char* end = nullptr;
  // Text after the number is ignored, so "3.5 dB" gives 3.5, while "1e999" overflows to infinity
  // and falls to 0.
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return 0.0;
  return v;
}

MouseMod ModOf(const VmdEditorEvent& e) {
  MouseMod m;
  m.L = (e.modifiers & VMD_MOD_LEFT_BUTTON) ? 1 : 0;
  m.R = (e.modifiers & VMD_MOD_RIGHT_BUTTON) ? 1 : 0;
  m.S = (e.modifiers & VMD_MOD_SHIFT) ? 1 : 0;
  m.C = (e.modifiers & VMD_MOD_CTRL) ? 1 : 0;
  m.A = (e.modifiers & VMD_MOD_ALT) ? 1 : 0;
  return m;
}

// The key number a control sees for a key press, or -1 for keys that have none.
int32_t KeyCodeFor(int32_t vk) {
  switch (vk) {
    case VMD_KEY_SPACE: return kKeySpace;
    case VMD_KEY_UP: return kKeyUp;
    case VMD_KEY_DOWN: return kKeyDown;
    case VMD_KEY_LEFT: return kKeyLeft;
    case VMD_KEY_RIGHT: return kKeyRight;
    case VMD_KEY_PLUS: return kKeyPlus;
    case VMD_KEY_MINUS: return kKeyMinus;
    default: break;
  }
  // Digit and letter key codes equal their ASCII characters, with letters in upper case, so an
  // offset is enough: 'C' gives kKeyA + 2 whether or not shift is down.
  if (vk >= '0' && vk <= '9') return kKeyDigit0 + (vk - '0');
  if (vk >= 'A' && vk <= 'Z') return kKeyA + (vk - 'A');
  return -1;
}

// The bounding rectangle of a minus b.
Rect BoundsWithout(const Rect& a, const Rect& b) {
  // The result is one rectangle, so b can be cut away only where it spans a whole side of a. With
  // a = (0,0,100,50) and b = (0,30,100,60), b covers the full width and the bottom, leaving
  // (0,0,100,30). A b that touches just a corner or the middle leaves a unchanged, which redraws
  // too much rather than too little.
  if (b.Empty() || a.Empty()) return a;
  const bool coversX = b.left <= a.left && b.right >= a.right;
  const bool coversY = b.top <= a.top && b.bottom >= a.bottom;
  Rect r = a;
  if (coversX && coversY) return Rect();
  if (coversX) {
    if (b.top <= a.top && b.bottom > a.top) r.top = b.bottom;
    if (b.bottom >= a.bottom && b.top < a.bottom) r.bottom = b.top;
  } else if (coversY) {
    if (b.left <= a.left && b.right > a.left) r.left = b.right;
    if (b.right >= a.right && b.left < a.right) r.right = b.left;
  }
  return r.W() > 0 && r.H() > 0 ? r : Rect();
}

// The control's most derived class, as written in the source, without namespaces.
std::string ControlClassName(const IControl& control) {
  // typeid on a reference to a polymorphic object gives its run-time type, so a derived control
  // reports its own class.
  const char* mangled = typeid(control).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  // The demangler allocates its result with malloc, so it is released with free once the string
  // holds a copy; a null from a failed call is fine here, and the mangled name is used instead.
  std::free(demangled);
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// ---- The C table ------------------------------------------------------------------------------------------
void OpClose(VmdEditor* editor) {
  // The handle is a member of the window, so it dies with it and the host must not use it after
  // this call.
  GuardedVoid([&] { delete IGraphicsWin::FromHandle(editor); });
}
void OpGetInfo(VmdEditor* editor, VmdEditorInfo* info) {
  if (info) GuardedVoid([&] { IGraphicsWin::FromHandle(editor)->GetInfo(info); });
}
int32_t OpSetSize(VmdEditor* editor, int32_t w, int32_t h) {
  return Guarded(0, [&] { return IGraphicsWin::FromHandle(editor)->SetSize(w, h) ? 1 : 0; });
}
int32_t OpEvent(VmdEditor* editor, const VmdEditorEvent* e) {
  if (!e) return 0;
  return Guarded(0, [&] { return IGraphicsWin::FromHandle(editor)->OnEvent(*e) ? 1 : 0; });
}
void OpTick(VmdEditor* editor) {
  GuardedVoid([&] { IGraphicsWin::FromHandle(editor)->OnTimer(); });
}
// The rectangle must lie inside both the picture and the buffer, as nothing is clipped here.
// Stride is in bytes, and the four-byte pixels are copied to the same position they have in the
// picture.
void CopyPictureRect(const LICE_IBitmap& pic, const Rect& r, uint8_t* pixels, int32_t stride) {
  const size_t bytes = static_cast<size_t>(r.W()) * 4;
  for (int y = r.top; y < r.bottom; ++y) {
    std::memcpy(pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(r.left) * 4, pic.row(y) + r.left, bytes);
  }
}

int32_t OpPaint(VmdEditor* editor, uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
  if (!pixels || width <= 0 || height <= 0 || stride < width * 4) return 0;
  return Guarded(0, [&] {
    IGraphicsWin* win = IGraphicsWin::FromHandle(editor);
    // Picture comes before TakeUnsent because it may draw and add changed areas. In the other
    // order those areas would be copied now and reported again at the next call.
    const LICE_IBitmap& pic = win->Picture();
    // The host has everything now.
    win->TakeUnsent();
    CopyPictureRect(pic, Rect(0, 0, std::min(width, pic.getWidth()), std::min(height, pic.getHeight())), pixels,
                    stride);
    return 1;
  });
}

// Gives the host just the areas that changed since the last delivery, and answers how many
// rectangles it wrote, 0 when nothing changed. A null buffer is allowed: the areas are still
// listed and count as delivered, which suits a host that reads the pixels through OpGetPicture.
int32_t OpPaintChanged(VmdEditor* editor, uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                       VmdEditorRect* rects, int32_t maxRects) {
  if (width <= 0 || height <= 0 || (pixels && stride < width * 4) || !rects || maxRects < 1) return -1;
  return Guarded(-1, [&] {
    IGraphicsWin* win = IGraphicsWin::FromHandle(editor);
    const LICE_IBitmap& pic = win->Picture();
    DirtyRects changed = win->TakeUnsent();
    if (width != pic.getWidth() || height != pic.getHeight()) {
      // A buffer of another size holds nothing of the picture yet.
      changed.Clear();
      // For a picture of 400 by 300 and a buffer of 500 by 200, the single area becomes
      // (0,0,400,200), the part they share.
      changed.Add(Rect(0, 0, std::min(width, pic.getWidth()), std::min(height, pic.getHeight())));
    }
    if (pixels) {
      // The pixels are copied for the full list before it is shortened for the answer, so a small
      // rectangle array does not cost any pixels.
      for (const Rect& r : changed) CopyPictureRect(pic, r, pixels, stride);
    }
    const auto put = [&](int32_t i, const Rect& r) { rects[i] = VmdEditorRect{r.left, r.top, r.right, r.bottom}; };
    if (changed.Count() <= maxRects) {
      for (int32_t i = 0; i < changed.Count(); ++i) put(i, changed[i]);
      return changed.Count();
    }
    // With more areas than places, one rectangle around them all is reported. It may also cover
    // unchanged pixels.
    put(0, changed.Bounds());
    return 1;
  });
}
// Lends the window's own pixels without copying. The address can change between calls, since
// Picture answers one of two bitmaps depending on whether an overlay is showing, and a resize may
// move either. Nothing is marked as delivered, so a later OpPaintChanged still reports these
// changes.
const uint8_t* OpGetPicture(VmdEditor* editor, int32_t* width, int32_t* height, int32_t* stride) {
  return Guarded(static_cast<const uint8_t*>(nullptr), [&]() -> const uint8_t* {
    const LICE_IBitmap& pic = IGraphicsWin::FromHandle(editor)->Picture();
    if (width) *width = pic.getWidth();
    if (height) *height = pic.getHeight();
    // The row span counts pixels, the host expects bytes.
    if (stride) *stride = pic.getRowSpan() * 4;
    return reinterpret_cast<const uint8_t*>(pic.getBits());
  });
}

int32_t OpGetControlInfo(VmdEditor* editor, int32_t index, VmdControlInfo* info) {
  if (!info) return 0;
  return Guarded(0, [&] {
    const IControl* control = IGraphicsWin::FromHandle(editor)->Graphics()->GetControl(index);
    if (!control) return 0;
    *info = VmdControlInfo{};
    const std::string name = ControlClassName(*control);
    // A name longer than the field is cut to fit, and snprintf still closes it with a zero.
    std::snprintf(info->className, sizeof info->className, "%s", name.c_str());
    const Rect& r = control->GetRECT();
    info->left = r.left;
    info->top = r.top;
    info->right = r.right;
    info->bottom = r.bottom;
    info->tag = control->GetTag();
    info->param = control->ParamIdx();
    info->hidden = control->IsHidden() ? 1 : 0;
    info->greyed = control->IsGrayed() ? 1 : 0;
    return 1;
  });
}

// Copies what fits of `source` with a closing zero; answers the whole length, so a host can ask again.
int32_t CopyOut(const char* source, char* text, int32_t textSize) {
  const size_t length = std::strlen(source);
  if (text && textSize > 0) {
    // One byte is kept back for the zero: a 10-byte source and a textSize of 8 copy 7 bytes and
    // answer 10. A null or empty buffer just asks for the length.
    const size_t n = std::min(length, static_cast<size_t>(textSize - 1));
    std::memcpy(text, source, n);
    text[n] = '\0';
  }
  return static_cast<int32_t>(length);
}

int32_t OpGetControlHelpText(VmdEditor* editor, int32_t index, char* text, int32_t textSize) {
  return Guarded(-1, [&] {
    const IControl* control = IGraphicsWin::FromHandle(editor)->Graphics()->GetControl(index);
    return control ? CopyOut(control->GetHelpText(), text, textSize) : -1;
  });
}

// Unlike the help text call, this answers the index of the control the tooltip belongs to, not a
// length. With no tooltip up, the buffer receives an empty string and the answer is -1.
int32_t OpGetTooltip(VmdEditor* editor, char* text, int32_t textSize) {
  return Guarded(-1, [&] {
    const IGraphicsWin* win = IGraphicsWin::FromHandle(editor);
    const bool shown = win->TooltipShown();
    CopyOut(shown ? win->TooltipText().c_str() : "", text, textSize);
    return shown ? win->TooltipControlIdx() : -1;
  });
}

// The entries are matched to the fields of VmdEditorOps by position, so their order must follow
// that record. The leading size tells a host how much of the table exists.
const VmdEditorOps kEditorOps = {sizeof(VmdEditorOps), OpClose,      OpGetInfo,        OpSetSize,
                                 OpEvent,              OpTick,       OpPaint,          OpGetPicture,
                                 OpGetControlInfo,     OpGetControlHelpText, OpGetTooltip, OpPaintChanged};
}  // namespace

// ---- IGraphics::OpenEditor -------------------------------------------------------------------------------

VmdEditor* IGraphics::OpenEditor(const VmdEditorHost* host) {
  // A second open while a window exists is refused with null, because the graphics object holds a
  // single window pointer.
  if (mWindow) return nullptr;
  if (!mDrawLayer) CreateLayers();
  // The window registers itself with the graphics in its constructor, so the plug-in's open
  // callback already finds it there. From here the host owns it through the handle and ends it
  // with the table's close function.
  auto* win = new IGraphicsWin(this, host);
  if (mPlug) mPlug->OnEditorOpen();
  return win->Handle();
}

// ---- Window ----------------------------------------------------------------------------------------------

IGraphicsWin::IGraphicsWin(IGraphics* graphics, const VmdEditorHost* host) : mGraphics(graphics) {
  if (host) {
    // A host built against a shorter record leaves the newer callbacks null.
    const size_t size = std::min<size_t>(host->structSize ? host->structSize : sizeof(VmdEditorHost), sizeof(VmdEditorHost));
    std::memcpy(&mHost, host, size);
  }
  // The copy above brought in the host's own size, so it is set again to match the record held
  // here.
  mHost.structSize = sizeof(VmdEditorHost);
  mHandle.ops = &kEditorOps;
  mHandle.impl = this;
  mGraphics->mWindow = this;
  if (IPlugBase* plug = mGraphics->GetPlug()) plug->MarkEditorThread();
  mTooltipStyle = TextStyle("Verdana", 12, Color(255, 0, 0, 0), kStyleNormal, kAlignNear);
  mScreen.resize(mGraphics->Width(), mGraphics->Height());
  mGraphics->SetAllDirty();
  // Nothing is drawn yet. The whole area is queued, and the first tick or request for the picture
  // paints it.
  Invalidate(Rect(0, 0, mGraphics->Width(), mGraphics->Height()));
}

IGraphicsWin::~IGraphicsWin() {
  // The box goes without settling: closing the editor is no commit.
  mEntry = Entry();
  SetCapture(false);
  // The capture and any open parameter edit are ended while the graphics still knows this window;
  // OnWindowClosed comes last.
  EndPress();
  mGraphics->mHovered = -1;
  mGraphics->OnWindowClosed();
}

void IGraphicsWin::EndPress() {
  IGraphics* g = mGraphics;
  g->mCaptured = -1;
  // A press may have begun a parameter edit with the host. It is ended here before the index is
  // cleared, so a press that stops without a normal release does not leave the host waiting. An
  // index of -1 means no edit is running.
  if (g->mEditParam >= 0 && g->GetPlug()) g->GetPlug()->EndHostParamEdit(g->mEditParam);
  g->mEditParam = -1;
}

void IGraphicsWin::GetInfo(VmdEditorInfo* info) const {
  info->width = mGraphics->Width();
  info->height = mGraphics->Height();
  info->minWidth = IGraphics::kMinWidth;
  info->minHeight = IGraphics::kMinHeight;
  info->maxWidth = IGraphics::kMaxWidth;
  info->maxHeight = IGraphics::kMaxHeight;
  // Whole milliseconds, rounded down: 60 frames a second give 16. The frame rate must not be 0.
  info->timerMs = 1000 / mGraphics->FPS();
}

bool IGraphicsWin::SetSize(int32_t width, int32_t height) {
  mGraphics->Resize(width, height);
  return true;
}

// Queues an area for redrawing and tells the host. Controls are not drawn here but in Paint, so
// several calls before it are drawn together.
void IGraphicsWin::Invalidate(const Rect& r) {
  if (r.Empty()) return;
  mInvalid.Add(r);
  if (mHost.invalidate) mHost.invalidate(mHost.context, r.left, r.top, r.right, r.bottom);
}

// The same area goes on two lists because they are emptied at different times: Picture empties
// mStale when it has composed, TakeUnsent empties mUnsent when the host collects. One shared list
// would lose changes for whichever asked second.
void IGraphicsWin::MarkPictureChanged(const Rect& r) {
  mStale.Add(r);
  mUnsent.Add(r);
}

void IGraphicsWin::Paint() {
  if (mInvalid.Empty()) return;
  // The list is copied and emptied before drawing, so an area invalidated by a control while it
  // draws stays queued for the next Paint instead of being wiped.
  const DirtyRects rects = mInvalid;
  mInvalid.Clear();
  if (mScreen.getWidth() != mGraphics->Width() || mScreen.getHeight() != mGraphics->Height()) {
    mScreen.resize(mGraphics->Width(), mGraphics->Height());
  }
  mGraphics->Draw(rects);
  if (const LICE_IBitmap* layer = mGraphics->DrawLayer()) {
    // The update as drawn: a control that drew past it grew it.
    for (const Rect& r : mGraphics->LastUpdateRects()) {
      LICE_Blit(&mScreen, layer, r.left, r.top, r.left, r.top, r.W(), r.H(), 1.0f, LICE_BLIT_MODE_COPY);
      MarkPictureChanged(r);
    }
  }
}

void IGraphicsWin::OnTimer() {
  // While the user types, the editor stands still.
  if (Editing()) return;
  IPlugBase* plug = mGraphics->GetPlug();
  // Taking the posted request also clears it, so one post leads to one layout update, made here on
  // the tick rather than where it was posted.
  if (plug && plug->TakePostedEditorLayout()) plug->UpdateEditorLayout();
  if (plug) {
    // Host changes and restores first, so the plug-in's own frame work and the controls' ticks see them.
    plug->PushMarkedParamsToEditor();
    plug->OnEditorFrame();
  }
  const int32_t fps = mGraphics->FPS();
  // The count is read again at each step, so a tick that changes the number of controls does not
  // leave the loop running to an old end.
  for (int32_t i = 0; i < mGraphics->NControls(); ++i) mGraphics->GetControl(i)->OnFrameTick(fps);
  if (mEntry.open) {
    // The input handlers only set these states; the box is settled here. The value is applied
    // outside the event that ended the typing, and the controls it changes are drawn on a later
    // tick.
    if (mEntry.state == kEntryCancel || mEntry.state == kEntryCommit) {
      SettleEntry(mEntry.state == kEntryCommit);
      return;
    }
    // A tick that painted under an open box is followed by one that only puts the state back, so
    // such painting happens at most every other tick.
    if (mEntry.state == kEntryUpdating) {
      mEntry.state = kEntryNone;
      return;
    }
  }
  DirtyRects update;
  if (!mGraphics->CollectDirty(&update)) return;
  for (const Rect& r : update) {
    // With a box open, the area of its control is cut from the update where a single rectangle can
    // express that. An update wholly inside the control becomes empty, and Invalidate drops it.
    Invalidate(mEntry.open ? BoundsWithout(r, mEntry.control ? mEntry.control->GetRECT() : Rect()) : r);
  }
  Paint();
  if (mEntry.open) mEntry.state = kEntryUpdating;
}

void IGraphicsWin::SetCapture(bool on) {
  // The host hears only about changes, so repeated calls with the same value are harmless.
  if (on == mCapture) return;
  mCapture = on;
  if (mHost.setMouseCapture) mHost.setMouseCapture(mHost.context, on ? 1 : 0);
}

void IGraphicsWin::PassKey(const VmdEditorEvent& e) {
  if (mHost.passKey) mHost.passKey(mHost.context, e.type, e.key, e.modifiers);
}

// Decides whether keys are offered to the controls or go straight back to the host. With no
// plug-in, with AAX or standalone, or with a recognised host, the controls get them first; any
// other interface under an unknown host keeps its keys. An entry box with the focus does not ask
// here.
bool IGraphicsWin::TakesKeys() const {
  const IPlugBase* plug = mGraphics->GetPlug();
  if (!plug) return true;
  const EAPI api = plug->QueryPluginApi();
  return api == kAPIAAX || api == kAPISA || plug->QueryHostId() != kHostUnknown;
}

bool IGraphicsWin::OnEvent(const VmdEditorEvent& e) {
  // Where the pointer was last seen is where a tooltip shows.
  if (e.type <= VMD_EDITOR_MOUSE_WHEEL) {
    mCursorX = e.x;
    mCursorY = e.y;
  }
  switch (e.type) {
    case VMD_EDITOR_MOUSE_MOVE: return PointerMoved(e);
    case VMD_EDITOR_MOUSE_DOWN: return ButtonPressed(e);
    case VMD_EDITOR_MOUSE_UP: return ButtonReleased(e);
    case VMD_EDITOR_MOUSE_DOUBLE_CLICK: return DoubleClicked(e);
    case VMD_EDITOR_MOUSE_WHEEL: return WheelTurned(e);
    case VMD_EDITOR_MOUSE_HOVER: return PointerRested();
    case VMD_EDITOR_FOCUS_LOST: return FocusLost();
    case VMD_EDITOR_MOUSE_LEAVE: return PointerLeft();
    case VMD_EDITOR_KEY_DOWN:
    case VMD_EDITOR_KEY_UP:
    case VMD_EDITOR_CHAR: return KeyEvent(e);
    default: return false;
  }
}

bool IGraphicsWin::PointerMoved(const VmdEditorEvent& e) {
  if (Editing()) return false;
  const MouseMod mod = ModOf(e);
  if (mod.L || mod.R) {
    // A move with a button down is a drag only when the press was captured here. A button pressed
    // elsewhere and moved over the editor does nothing.
    if (mCapture && !mEntry.open) mGraphics->OnMouseDrag(e.x, e.y, mod);
  } else if (mGraphics->OnMouseOver(e.x, e.y, mod)) {
    TrackTooltip();
  }
  return true;
}

bool IGraphicsWin::ButtonPressed(const VmdEditorEvent& e) {
  HideTooltip();
  if (mEntry.open) {
    if (mEntry.box.Contains(e.x, e.y) && e.button != VMD_MOUSE_MIDDLE) {
      EntryClick(e.x, e.y, ModOf(e).S != 0);
    } else {
      // A press outside the box keeps what was typed, as losing the focus does.
      mEntry.state = kEntryCommit;
    }
    // The box took the press; its release reaches no control either.
    mSwallowRelease |= 1 << e.button;
    return true;
  }
  // The middle button reaches no control: nothing is captured, no press or hold begins.
  if (e.button == VMD_MOUSE_MIDDLE) return false;
  // Capture is set before the control sees the press, because PointerMoved forwards drags only
  // while it is on.
  SetCapture(true);
  mGraphics->OnMouseDown(e.x, e.y, ModOf(e));
  return true;
}

bool IGraphicsWin::ButtonReleased(const VmdEditorEvent& e) {
  if (mSwallowRelease & (1 << e.button)) {
    mSwallowRelease &= ~(1 << e.button);
    return true;
  }
  if (e.button == VMD_MOUSE_MIDDLE) return false;
  SetCapture(false);
  if (Editing()) {
    // The press opened the box: its release reaches no control, but the pointer is free to hover again.
    EndPress();
    return false;
  }
  mGraphics->OnMouseUp(e.x, e.y, ModOf(e));
  return true;
}

bool IGraphicsWin::DoubleClicked(const VmdEditorEvent& e) {
  if (mEntry.open && mEntry.box.Contains(e.x, e.y)) {
    HideTooltip();
    // A double click in the box selects the whole text: the anchor goes to the start and the caret
    // to the end.
    mEntry.anchor = 0;
    mEntry.caret = mEntry.text.size();
    ShowOverlayChange(mEntry.box);
    return true;
  }
  if (Editing() || e.button == VMD_MOUSE_MIDDLE) return false;
  // A control that accepts the double click is treated as pressed, so the moves that follow reach
  // it as a drag.
  if (mGraphics->OnMouseDoubleClick(e.x, e.y, ModOf(e))) SetCapture(true);
  return true;
}

bool IGraphicsWin::WheelTurned(const VmdEditorEvent& e) {
  if (Editing()) return false;
  // The box is open but no longer being typed in here, so the wheel drops it at the next tick and
  // does not turn any control.
  if (mEntry.open) {
    mEntry.state = kEntryCancel;
    return true;
  }
  mGraphics->OnMouseWheel(e.x, e.y, ModOf(e), e.wheelDelta / 120);
  return true;
}

bool IGraphicsWin::PointerRested() {
  if (Editing() || !mHoverArmed || !mGraphics->TooltipsEnabled()) return false;
  // Disarmed by the first rest, so a tooltip hidden by a click does not return while the pointer
  // stays on the same control. TrackTooltip arms it again on another one.
  mHoverArmed = false;
  ShowTooltip();
  return true;
}

bool IGraphicsWin::FocusLost() {
  if (mEntry.open && mEntry.focused) {
    HideTooltip();
    mEntry.focused = false;
    // The text is kept, as with a press outside the box, and applied at the next tick.
    mEntry.state = kEntryCommit;
    // Without the focus the box shows no caret or selection.
    ShowOverlayChange(mEntry.box);
    return true;
  }
  // With no box to settle, losing the focus is leaving.
  return PointerLeft();
}

bool IGraphicsWin::PointerLeft() {
  if (Editing()) return false;
  HideTooltip();
  mGraphics->OnMouseOut();
  return true;
}

// A focused entry box takes every key. Otherwise a key goes to the controls first, and one they do
// not handle is passed to the host with false as the answer. Releases skip the controls
// altogether.
bool IGraphicsWin::KeyEvent(const VmdEditorEvent& e) {
  if (mEntry.open && mEntry.focused) return EntryKey(e);
  if (e.type == VMD_EDITOR_KEY_UP || !TakesKeys()) {
    PassKey(e);
    return false;
  }
  int32_t code = -1;
  if (e.type == VMD_EDITOR_KEY_DOWN) {
    code = KeyCodeFor(e.key);
  } else if (e.key == 27) {
    code = kKeyEscape;
  } else if (e.key == 13) {
    code = kKeyEnter;
  }
  if (code >= 0 && mGraphics->OnKeyDown(e.x, e.y, code)) return true;
  PassKey(e);
  return false;
}

// ---- Tooltips --------------------------------------------------------------------------------------------

void IGraphicsWin::TrackTooltip() {
  const int32_t hovered = mGraphics->HoveredControlIdx();
  // Moves within the same control stop here. Without this check each small move would arm the
  // tooltip again and hide the one being shown.
  if (!mGraphics->TooltipsEnabled() || hovered == mTooltipControl) return;
  mTooltipControl = hovered;
  if (hovered >= 0) mHoverArmed = true;
  HideTooltip();
}

void IGraphicsWin::ShowTooltip() {
  const IControl* c = mGraphics->GetControl(mTooltipControl);
  if (!c) return;
  const char* text = c->GetHelpText();
  if (!text || !*text) return;
  // The old tooltip's area is marked before mTooltipRect is overwritten, or its pixels would
  // remain in the picture.
  if (mTooltipShown) ShowOverlayChange(mTooltipRect);
  mTooltipText = text;
  mTooltipShown = true;
  mTooltipX = mCursorX;
  mTooltipY = mCursorY;
  std::vector<std::string> lines;
  // The layout reads the text and position members, so they are set first. The lines are not
  // needed here, just the rectangle.
  mTooltipRect = TooltipLayout(mGraphics->Width(), mGraphics->Height(), &lines);
  ShowOverlayChange(mTooltipRect);
}

void IGraphicsWin::HideTooltip() {
  if (!mTooltipShown) return;
  // The flag is cleared before the change is announced, so a host that fetches the picture from
  // inside its invalidate callback gets it without the tooltip.
  mTooltipShown = false;
  ShowOverlayChange(mTooltipRect);
}

void IGraphicsWin::OnTooltipsSwitched(bool on) {
  if (on) return;
  HideTooltip();
  // Forgetting the control lets the one under the pointer count as new when tooltips are switched
  // on again.
  mTooltipControl = -1;
  mHoverArmed = false;
}

void IGraphicsWin::ShowOverlayChange(const Rect& r) {
  // Only the picture changes, not the layer: the back-end hears of it, nothing is redrawn.
  if (r.Empty()) return;
  MarkPictureChanged(r);
  if (mHost.invalidate) mHost.invalidate(mHost.context, r.left, r.top, r.right, r.bottom);
}

namespace {
constexpr int kTooltipPad = 4;
}  // namespace

// Breaks mTooltipText into lines, measures them and places the box near the remembered pointer
// position, within a picture of W by H. The lines go to the caller's vector, whose old content is
// dropped. An empty rectangle means there is no font.
Rect IGraphicsWin::TooltipLayout(int32_t W, int32_t H, std::vector<std::string>* out) {
  std::vector<std::string>& lines = *out;
  lines.clear();
  LICE_CachedFont* font = mGraphics->FindOrCreateFont(mTooltipStyle);
  if (!font) return Rect();
  const int maxText = kTooltipMaxWidth - 2 * kTooltipPad;
  // Greedy word wrap of each paragraph to the tooltip's width.
  size_t start = 0;
  // The test includes the end of the text, so a closing newline gives a last blank line and an
  // empty text still gives one line.
  while (start <= mTooltipText.size()) {
    size_t nl = mTooltipText.find('\n', start);
    if (nl == std::string::npos) nl = mTooltipText.size();
    const std::string para = mTooltipText.substr(start, nl - start);
    std::string line;
    size_t i = 0;
    while (i <= para.size()) {
      size_t sp = para.find(' ', i);
      if (sp == std::string::npos) sp = para.size();
      const std::string word = para.substr(i, sp - i);
      const std::string trial = line.empty() ? word : line + " " + word;
      int w = 0, h = 0;
      font->MeasureText(trial.c_str(), static_cast<int>(trial.size()), &w, &h);
      // A word too wide for a line by itself is not split. It stays alone on its line, and the
      // width taken below is capped at maxText.
      if (w > maxText && !line.empty()) {
        lines.push_back(line);
        line = word;
      } else {
        line = trial;
      }
      i = sp + 1;
    }
    lines.push_back(line);
    start = nl + 1;
  }
  int textW = 0;
  for (const std::string& l : lines) {
    int w = 0, h = 0;
    font->MeasureText(l.c_str(), static_cast<int>(l.size()), &w, &h);
    textW = std::max(textW, std::min(w, maxText));
  }
  const int lineH = font->GetLineHeight();
  const int w = textW + 2 * kTooltipPad, h = static_cast<int>(lines.size()) * lineH + 2 * kTooltipPad;
  // The box starts right of and below the pointer, then is moved to fit. With the pointer at
  // (390,290), a 400 by 300 picture and a 100 by 20 box, x goes from 392 to 300 and y flips above
  // the pointer to 290 - 20 - 4 = 266. The final limits keep the top left corner visible when the
  // box is too large.
  int x = mTooltipX + 2, y = mTooltipY + 20;
  if (x + w > W) x = W - w;
  if (y + h > H) y = mTooltipY - h - 4;
  x = std::max(0, x);
  y = std::max(0, y);
  return Rect(x, y, x + w, y + h);
}

void IGraphicsWin::ComposeTooltip(LICE_IBitmap* dest) {
  std::vector<std::string> lines;
  const Rect box = TooltipLayout(dest->getWidth(), dest->getHeight(), &lines);
  LICE_CachedFont* font = mGraphics->FindOrCreateFont(mTooltipStyle);
  if (!font || box.Empty()) return;
  // The layout is made again for the current picture size, and the rectangle is stored so that
  // HideTooltip marks the area really drawn.
  mTooltipRect = box;
  const int lineH = font->GetLineHeight();
  const int x = box.left, y = box.top, w = box.W(), h = box.H();
  LICE_FillRect(dest, x, y, w, h, LICE_RGBA(255, 255, 225, 255));
  LICE_DrawRect(dest, x, y, w - 1, h - 1, LICE_RGBA(118, 118, 118, 255));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int top = y + kTooltipPad + static_cast<int>(i) * lineH;
    LICE_Rect r{x + kTooltipPad, top, x + w - kTooltipPad, top + lineH};
    font->DrawText(dest, lines[i].c_str(), static_cast<int>(lines[i].size()), &r, LICE_DT_LEFT, LICE_RGBA(0, 0, 0, 255));
  }
}

// ---- Picture ---------------------------------------------------------------------------------------------

const LICE_IBitmap& IGraphicsWin::Picture() {
  // While the user types, controls are not redrawn; their queued areas wait in mInvalid, and just
  // the overlays change.
  if (!Editing()) Paint();
  const int32_t W = mGraphics->Width(), H = mGraphics->Height();
  if (mScreen.getWidth() != W || mScreen.getHeight() != H) {
    mScreen.resize(W, H);
    MarkPictureChanged(Rect(0, 0, W, H));
  }
  if (!mEntry.open && !mTooltipShown) {
    // Nothing lies over the layer's pixels: the screen is the picture, with no copy.
    mPictureCurrent = false;
    mStale.Clear();
    return mScreen;
  }
  if (!mPictureCurrent || mPicture.getWidth() != W || mPicture.getHeight() != H) {
    // The host holds the screen already; only the overlays are news to it, and they said so themselves.
    mPicture.resize(W, H);
    mStale.Clear();
    mStale.Add(Rect(0, 0, W, H));
    mPictureCurrent = true;
  }
  // Areas marked before the editor shrank may reach past the new edges, so they are cut before
  // copying.
  mStale.ClipTo(W, H);
  if (mStale.Empty()) return mPicture;
  for (const Rect& r : mStale) {
    LICE_Blit(&mPicture, &mScreen, r.left, r.top, r.left, r.top, r.W(), r.H(), 1.0f, LICE_BLIT_MODE_COPY);
  }
  // An overlay is composed whole over what was there, so where it lies outside the stale area it gives the same
  // pixels again; the tooltip comes after the entry box, whichever of the two was hit.
  const bool entry = mEntry.open && mStale.Overlaps(mEntry.box);
  // Composing the entry box paints over any part of the tooltip lying on it, so the tooltip is
  // drawn again even if its own area was not stale.
  const bool tooltip = mTooltipShown && (mStale.Overlaps(mTooltipRect) || (entry && mEntry.box.Overlaps(mTooltipRect)));
  if (entry) ComposeEntry(&mPicture);
  if (tooltip) ComposeTooltip(&mPicture);
  mStale.Clear();
  return mPicture;
}

// Hands over the list and empties it, so the caller must really deliver these areas. They are
// clipped because some may date from before a shrink.
DirtyRects IGraphicsWin::TakeUnsent() {
  DirtyRects unsent = mUnsent;
  mUnsent.Clear();
  unsent.ClipTo(mGraphics->Width(), mGraphics->Height());
  return unsent;
}

void IGraphicsWin::OnEditorResized(int32_t dw, int32_t dh) {
  mScreen.resize(mGraphics->Width(), mGraphics->Height());
  MarkPictureChanged(Rect(0, 0, mGraphics->Width(), mGraphics->Height()));
  if (dw != 0 || dh != 0) {
    const IPlugBase* plug = mGraphics->GetPlug();
    const EAPI api = plug ? plug->QueryPluginApi() : kAPISA;
    if (mHost.resizeWindow) {
      // Level 0 is the editor's own window and higher levels are its parents. At most two parents
      // are resized: with parentLevels at 3, levels 1 and 2 are asked for. Without a plug-in the
      // standalone rules apply.
      if (api != kAPIAAX) mHost.resizeWindow(mHost.context, 0, dw, dh);
      // Hosts of these interfaces size their own frames.
      if (api != kAPIVST3 && api != kAPIRTAS && api != kAPIAAX) {
        for (int level = 1; level <= std::min(2, mHost.parentLevels); ++level) {
          mHost.resizeWindow(mHost.context, level, dw, dh);
        }
      }
    }
  }
  Invalidate(Rect(0, 0, mGraphics->Width(), mGraphics->Height()));
}

int32_t IGraphicsWin::PopupMenu(const std::vector<std::string>& items, int32_t checked, const Rect& rect) {
  if (!mHost.popupMenu || items.empty()) return -1;
  HideTooltip();
  // The pointers borrow the strings in items and are valid just for the length of the host call.
  std::vector<const char*> ptrs;
  ptrs.reserve(items.size());
  for (const std::string& s : items) ptrs.push_back(s.c_str());
  const int32_t chosen = mHost.popupMenu(mHost.context, ptrs.data(), static_cast<int32_t>(ptrs.size()), checked,
                                         rect.left, rect.top, rect.right, rect.bottom);
  // An answer outside the list counts as no choice, so callers can use any result other than -1 as
  // an index.
  return chosen >= 0 && chosen < static_cast<int32_t>(items.size()) ? chosen : -1;
}

// ---- Entry box -------------------------------------------------------------------------------------------

void IGraphicsWin::CreateTextEntry(IControl* control, const TextStyle& style, const Rect& rect, const char* text,
                                   PlugParam* param, bool multiline) {
  mEntry.multiline = multiline;
  if (!control || mEntry.open) return;
  HideTooltip();
  mEntry.open = true;
  // The control and parameter are kept as plain pointers until the box is settled, so both must
  // outlive it.
  mEntry.control = control;
  mEntry.param = param;
  // The box covers the rectangle with its right column and bottom row.
  mEntry.box = Rect(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  mEntry.style = style;
  mEntry.style.orientation = 0;
  mEntry.style.quality = kQualityDefault;
  mEntry.limit = std::max(1, control->TextEntryLength());
  mEntry.text = text ? text : "";
  // The whole text starts out selected, so the first typed character replaces it.
  mEntry.anchor = 0;
  mEntry.caret = mEntry.text.size();
  mEntry.scrollX = mEntry.scrollY = 0;
  mEntry.focused = true;
  mEntry.state = kEntryEditing;
  ShowOverlayChange(mEntry.box);
}

// Filters single typed characters. Control codes are refused, and a box tied to a parameter takes
// digits and signs, plus a point when the parameter is a double. The newline of a multiline box
// does not pass through here; EntryKey inserts it directly.
bool IGraphicsWin::EntryAccepts(uint32_t cp) const {
  if (cp < 32 || cp == 127) return false;
  if (!mEntry.param) return true;
  if (cp >= '0' && cp <= '9') return true;
  if (cp == '+' || cp == '-') return true;
  return cp == '.' && mEntry.param->Type() == PlugParam::kTypeDouble;
}

void IGraphicsWin::EntryDeleteSelection() {
  const size_t a = std::min(mEntry.anchor, mEntry.caret), b = std::max(mEntry.anchor, mEntry.caret);
  mEntry.text.erase(a, b - a);
  mEntry.caret = mEntry.anchor = a;
}

void IGraphicsWin::EntryInsert(const std::string& utf8) {
  const size_t a = std::min(mEntry.anchor, mEntry.caret), b = std::max(mEntry.anchor, mEntry.caret);
  const std::string_view text = mEntry.text;
  // The limit counts characters, not bytes, and the selection is about to go: 10 characters with 3
  // selected and 1 typed make 8.
  const size_t after = Utf8CountChars(text) - Utf8CountChars(text.substr(a, b - a)) + Utf8CountChars(utf8);
  if (after > static_cast<size_t>(mEntry.limit)) return;
  std::string candidate = mEntry.text;
  // The result is tried on a copy, so when the control refuses it the text and selection stay as
  // they were.
  candidate.replace(a, b - a, utf8);
  if (mEntry.control && !mEntry.control->KeepsEntryText(candidate)) return;
  EntryDeleteSelection();
  mEntry.text.insert(mEntry.caret, utf8);
  mEntry.caret += utf8.size();
  mEntry.anchor = mEntry.caret;
}

bool IGraphicsWin::EntryKey(const VmdEditorEvent& e) {
  HideTooltip();
  Entry& en = mEntry;
  // Releases are consumed as well, so the host does not see the end of a key whose press it was
  // not given.
  if (e.type == VMD_EDITOR_KEY_UP) return true;
  const bool shift = (e.modifiers & VMD_MOD_SHIFT) != 0;
  if (e.type == VMD_EDITOR_KEY_DOWN) {
    switch (e.key) {
      case VMD_KEY_LEFT: en.caret = Utf8PrevBoundary(en.text, en.caret); break;
      case VMD_KEY_RIGHT: en.caret = Utf8NextBoundary(en.text, en.caret); break;
      case VMD_KEY_HOME: en.caret = 0; break;
      case VMD_KEY_END: en.caret = en.text.size(); break;
      case VMD_KEY_DELETE:
        // With nothing selected, the caret steps over the next character to select it, and the
        // common deletion removes it. Backspace does the same backwards with the anchor.
        if (en.anchor == en.caret) en.caret = Utf8NextBoundary(en.text, en.caret);
        EntryDeleteSelection();
        ShowOverlayChange(en.box);
        return true;
      default: return true;
    }
    // With shift held the anchor stays behind and the selection grows; otherwise it follows the
    // caret and the selection collapses.
    if (!shift) en.anchor = en.caret;
    ShowOverlayChange(en.box);
    return true;
  }
  const uint32_t cp = static_cast<uint32_t>(e.key);
  if (cp == 27) {
    en.state = kEntryCancel;
  } else if (cp == 13) {
    if (en.multiline) {
      EntryInsert("\n");
    } else {
      en.state = kEntryCommit;
    }
  } else if (cp == 8) {
    if (en.anchor == en.caret) en.anchor = Utf8PrevBoundary(en.text, en.caret);
    EntryDeleteSelection();
  } else if (cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) && EntryAccepts(cp)) {
    std::string typed;
    Utf8Append(typed, cp);
    EntryInsert(typed);
  }
  ShowOverlayChange(en.box);
  return true;
}

void IGraphicsWin::EntryClick(int32_t x, int32_t y, bool extend) {
  Entry& en = mEntry;
  en.focused = true;
  // A click inside the box resumes typing, which also calls off a commit or cancel that no tick
  // has settled yet.
  en.state = kEntryEditing;
  const std::vector<LineLayout> lines = LayoutEntry();
  if (lines.empty()) return;
  size_t li = 0;
  while (li + 1 < lines.size() && y >= lines[li + 1].y) ++li;
  const LineLayout& L = lines[li];
  size_t best = L.begin;
  int bestDist = std::abs(x - L.x);
  // Tries each character boundary of the line and keeps the nearest. With boundaries at 10, 18 and
  // 26, a click at 21 picks 18; on a tie the earlier one stays. Stepping by boundaries keeps the
  // caret out of the middle of a multi-byte character, and i > L.begin stops the loop on an empty
  // line.
  for (size_t i = Utf8NextBoundary(en.text, L.begin); i <= L.end && i > L.begin; i = Utf8NextBoundary(en.text, i)) {
    const int d = std::abs(x - (L.x + MeasureEntry(L.begin, i)));
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
    if (i == L.end) break;
  }
  en.caret = best;
  if (!extend) en.anchor = best;
  ShowOverlayChange(en.box);
}

// Width in pixels of a byte range of the entry text. Both offsets must lie on character boundaries
// within the text.
int32_t IGraphicsWin::MeasureEntry(size_t begin, size_t end) {
  if (end <= begin) return 0;
  LICE_CachedFont* font = mGraphics->FindOrCreateFont(mEntry.style);
  if (!font) return 0;
  int w = 0, h = 0;
  font->MeasureText(mEntry.text.c_str() + begin, static_cast<int>(end - begin), &w, &h);
  return w;
}

std::vector<IGraphicsWin::LineLayout> IGraphicsWin::LayoutEntry() {
  Entry& en = mEntry;
  std::vector<LineLayout> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = en.multiline ? en.text.find('\n', start) : std::string::npos;
    if (nl == std::string::npos) nl = en.text.size();
    // A line's range leaves out its newline: "ab\ncd" gives 0 to 2 and 3 to 5. At least one line
    // is always added, even for empty text, so caretLine below has something to index.
    lines.push_back(LineLayout{start, nl, 0, 0});
    if (nl >= en.text.size()) break;
    start = nl + 1;
  }
  const int lineH = std::max(1, en.style.size);
  const int avail = std::max(1, en.box.W() - 2);
  // Scroll so that the caret stays inside the box.
  size_t caretLine = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (en.caret >= lines[i].begin && en.caret <= lines[i].end) caretLine = i;
  }
  const int caretX = MeasureEntry(lines[caretLine].begin, en.caret);
  // Scrolls just far enough: with 100 pixels available and the caret at 130, scrollX becomes 31
  // and the caret lands on the last column, 99. The offset is kept between calls, so the text does
  // not jump while the caret moves within view.
  if (caretX - en.scrollX > avail - 1) en.scrollX = caretX - avail + 1;
  if (caretX < en.scrollX) en.scrollX = caretX;
  const int caretY = static_cast<int>(caretLine) * lineH;
  if (caretY + lineH - en.scrollY > en.box.H()) en.scrollY = caretY + lineH - en.box.H();
  // Checked after the lower edge, so when a line is taller than the box its top stays in view.
  if (caretY < en.scrollY) en.scrollY = caretY;
  for (size_t i = 0; i < lines.size(); ++i) {
    LineLayout& L = lines[i];
    const int w = MeasureEntry(L.begin, L.end);
    int x = en.box.left + 1 - en.scrollX;
    // Alignment applies to lines that fit while nothing is scrolled; otherwise text starts at the
    // left so that scrolling can reach all of it. Centred, a 40-pixel line in 98 is shifted by 29.
    if (w <= avail && en.scrollX == 0) {
      if (en.style.align == kAlignCenter) x = en.box.left + 1 + (avail - w) / 2;
      if (en.style.align == kAlignFar) x = en.box.left + 1 + avail - w;
    }
    L.x = x;
    L.y = en.box.top + static_cast<int>(i) * lineH - en.scrollY;
  }
  return lines;
}

void IGraphicsWin::ComposeEntry(LICE_IBitmap* dest) {
  Entry& en = mEntry;
  const Rect& b = en.box;
  if (b.W() <= 0 || b.H() <= 0) return;
  // The box is drawn in a bitmap of its own size, whose edges cut off scrolled text, and is then
  // copied over in one piece. This is why unclipped text drawing below cannot spill onto the
  // controls.
  LICE_MemBitmap box(b.W(), b.H());
  LICE_Clear(&box, LICE_RGBA(en.style.entryBackground.R, en.style.entryBackground.G, en.style.entryBackground.B, 255));
  LICE_CachedFont* font = mGraphics->FindOrCreateFont(en.style);
  if (font) {
    const std::vector<LineLayout> lines = LayoutEntry();
    const int lineH = std::max(1, en.style.size);
    const size_t s0 = std::min(en.anchor, en.caret), s1 = std::max(en.anchor, en.caret);
    const LICE_pixel ink = en.style.entryText.Pixel() | 0xFF000000u;
    for (const LineLayout& L : lines) {
      const int x = L.x - b.left, y = L.y - b.top;
      LICE_Rect r{x, y, b.W() + 4096, y + lineH};
      font->DrawText(&box, en.text.c_str() + L.begin, static_cast<int>(L.end - L.begin), &r, LICE_DT_LEFT | LICE_DT_NOCLIP,
                     ink);
      // The part of the selection on this line. A selection from 1 to 4 in "ab\ncd" colours 1 to 2
      // on the first line and 3 to 4 on the second. That part is filled and its text drawn again
      // in white over the first pass.
      const size_t a = std::max(s0, L.begin), z = std::min(s1, L.end);
      if (en.focused && a < z) {
        const int xa = x + MeasureEntry(L.begin, a), xz = x + MeasureEntry(L.begin, z);
        LICE_FillRect(&box, xa, y, xz - xa, lineH, LICE_RGBA(0, 120, 215, 255));
        LICE_Rect rs{xa, y, b.W() + 4096, y + lineH};
        font->DrawText(&box, en.text.c_str() + a, static_cast<int>(z - a), &rs, LICE_DT_LEFT | LICE_DT_NOCLIP,
                       LICE_RGBA(255, 255, 255, 255));
      }
      // The caret shows only without a selection, as a bar one pixel wide.
      if (en.focused && s0 == s1 && en.caret >= L.begin && en.caret <= L.end) {
        const int xc = x + MeasureEntry(L.begin, en.caret);
        LICE_FillRect(&box, xc, y, 1, lineH, ink);
      }
    }
  }
  LICE_Blit(dest, &box, b.left, b.top, 0, 0, b.W(), b.H(), 1.0f, LICE_BLIT_MODE_COPY);
}

void IGraphicsWin::CloseEntry() {
  // The rectangle is saved first, because the reset wipes it and the area must still be marked to
  // bring the screen pixels back.
  const Rect box = mEntry.box;
  const bool multiline = mEntry.multiline;
  mEntry = Entry();
  mEntry.multiline = multiline;
  ShowOverlayChange(box);
}

void IGraphicsWin::SettleEntry(bool commit) {
  IControl* control = mEntry.control;
  PlugParam* param = mEntry.param;
  const std::string text = mEntry.text.substr(0, Utf8CutBytes(mEntry.text, kMaxEntryText));
  // Gone before the value is applied, so whatever the control does next may open a new box.
  CloseEntry();
  if (!commit || !control) return;
  if (!param) {
    control->OnTextEntered(text.c_str());
    return;
  }
  double v = 0.0;
  const PlugParam::EParamType type = param->Type();
  if (type == PlugParam::kTypeBool || type == PlugParam::kTypeEnum) {
    // Text that matches none of the parameter's display texts counts as 0, before the range is
    // applied.
    if (!param->MapDisplayText(text.c_str(), &v)) v = 0.0;
  } else {
    v = ParseDecimal(text.c_str());
    // Such a parameter shows its value with the sign turned, so a typed -5 means a stored 5. This
    // comes before the clamp, as the limits are those of the stored value.
    if (param->GetDisplayNegated()) v = -v;
  }
  const double lo = param->GetMin(), hi = param->GetMax();
  v = std::clamp(v, lo, hi);
  // Undoes the parameter's curve to get a 0 to 1 position: 2.5 in a range of 0 to 10 with shape 2
  // is 0.25 to the power 0.5, so 0.5. The clamp keeps the base from being negative, and a range
  // without width gives 0 instead of dividing by zero.
  const double norm = hi > lo ? std::pow((v - lo) / (hi - lo), 1.0 / param->GetShape()) : 0.0;
  control->SetValueFromUser(norm);
}
