/*
 * Runs a plug-in's editor without a real window: injected calls become VmdEditorEvents sent
 * through the editor's ops table, and the editor's calls to its host are recorded or answered from
 * a script. The static callbacks get the instance back from mHost.context. Mouse position and held
 * buttons persist between calls, so key, hover and leave events repeat the last position. Without
 * an open editor nothing is sent.
 */
#include "editorhost/HeadlessEditor.h"

#include <algorithm>
#include <cstddef>

#include "editorhost/TypedText.h"

HeadlessEditor::HeadlessEditor(const OpenProc& open, int32_t parentLevels) {
  // The table is complete before open runs, as the editor may call back while it is being created.
  mHost.structSize = sizeof(VmdEditorHost);
  mHost.context = this;
  mHost.nowMs = CbNow;
  mHost.popupMenu = CbMenu;
  mHost.passKey = CbPassKey;
  mHost.setMouseCapture = CbCapture;
  mHost.resizeWindow = CbResize;
  mHost.parentLevels = parentLevels;
  if (open) mEditor = open(&mHost);
}

HeadlessEditor::~HeadlessEditor() { Close(); }

void HeadlessEditor::Close() {
  if (mEditor) mEditor->ops->close(mEditor);
  // Cleared so that the destructor can call Close again after an explicit one.
  mEditor = nullptr;
}

int32_t HeadlessEditor::Mods(int32_t keys) const {
  // Only the three key bits are taken from the caller; the button bits come from mButtons, where a
  // held button is the bit 1 << button.
  int32_t m = keys & (VMD_MOD_SHIFT | VMD_MOD_CTRL | VMD_MOD_ALT);
  if (mButtons & (1 << VMD_MOUSE_LEFT)) m |= VMD_MOD_LEFT_BUTTON;
  if (mButtons & (1 << VMD_MOUSE_RIGHT)) m |= VMD_MOD_RIGHT_BUTTON;
  if (mButtons & (1 << VMD_MOUSE_MIDDLE)) m |= VMD_MOD_MIDDLE_BUTTON;
  return m;
}

bool HeadlessEditor::Send(VmdEditorEvent e) { return mEditor && mEditor->ops->event(mEditor, &e) != 0; }

void HeadlessEditor::Tick(int32_t count) {
  // mEditor is tested on each pass, so a tick that leads to Close ends the loop.
  for (int32_t i = 0; i < count && mEditor; ++i) mEditor->ops->tick(mEditor);
}

bool HeadlessEditor::MouseDown(int32_t x, int32_t y, int32_t button, int32_t keys) {
  mX = x;
  mY = y;
  // Changed before Send, so that the press already reports its own button as held; MouseUp clears
  // the bit first for the same reason.
  mButtons |= 1 << button;
  return Send(VmdEditorEvent{VMD_EDITOR_MOUSE_DOWN, x, y, button, Mods(keys), 0, 0});
}

bool HeadlessEditor::MouseUp(int32_t x, int32_t y, int32_t button, int32_t keys) {
  mX = x;
  mY = y;
  mButtons &= ~(1 << button);
  return Send(VmdEditorEvent{VMD_EDITOR_MOUSE_UP, x, y, button, Mods(keys), 0, 0});
}

void HeadlessEditor::Click(int32_t x, int32_t y, int32_t button, int32_t keys) {
  MouseDown(x, y, button, keys);
  MouseUp(x, y, button, keys);
}

bool HeadlessEditor::DoubleClick(int32_t x, int32_t y, int32_t button, int32_t keys) {
  mX = x;
  mY = y;
  // Held from here as after MouseDown, so a MouseUp must follow or later events keep reporting the
  // button.
  mButtons |= 1 << button;
  return Send(VmdEditorEvent{VMD_EDITOR_MOUSE_DOUBLE_CLICK, x, y, button, Mods(keys), 0, 0});
}

bool HeadlessEditor::MouseMove(int32_t x, int32_t y, int32_t keys) {
  mX = x;
  mY = y;
  return Send(VmdEditorEvent{VMD_EDITOR_MOUSE_MOVE, x, y, 0, Mods(keys), 0, 0});
}

bool HeadlessEditor::Wheel(int32_t x, int32_t y, int32_t delta, int32_t keys) {
  mX = x;
  mY = y;
  return Send(VmdEditorEvent{VMD_EDITOR_MOUSE_WHEEL, x, y, 0, Mods(keys), delta, 0});
}

bool HeadlessEditor::Hover() { return Send(VmdEditorEvent{VMD_EDITOR_MOUSE_HOVER, mX, mY, 0, Mods(0), 0, 0}); }
bool HeadlessEditor::Leave() { return Send(VmdEditorEvent{VMD_EDITOR_MOUSE_LEAVE, mX, mY, 0, Mods(0), 0, 0}); }
bool HeadlessEditor::FocusLost() { return Send(VmdEditorEvent{VMD_EDITOR_FOCUS_LOST, mX, mY, 0, Mods(0), 0, 0}); }

bool HeadlessEditor::KeyDown(int32_t key, int32_t keys) {
  return Send(VmdEditorEvent{VMD_EDITOR_KEY_DOWN, mX, mY, 0, Mods(keys), 0, key});
}
bool HeadlessEditor::KeyUp(int32_t key, int32_t keys) {
  return Send(VmdEditorEvent{VMD_EDITOR_KEY_UP, mX, mY, 0, Mods(keys), 0, key});
}
bool HeadlessEditor::Char(uint32_t codepoint, int32_t keys) {
  // The code point travels in the field that holds the key code in key events; the event type
  // tells them apart.
  return Send(VmdEditorEvent{VMD_EDITOR_CHAR, mX, mY, 0, Mods(keys), 0, static_cast<int32_t>(codepoint)});
}

void HeadlessEditor::Type(const char* utf8) {
  for (uint32_t code : TypedCodePoints(utf8 ? utf8 : "")) Char(code);
}

bool HeadlessEditor::SetSize(int32_t width, int32_t height) {
  return mEditor && mEditor->ops->setSize(mEditor, width, height) != 0;
}

VmdEditorInfo HeadlessEditor::Info() const {
  VmdEditorInfo info{};
  if (mEditor) mEditor->ops->getInfo(mEditor, &info);
  return info;
}

const LICE_MemBitmap& HeadlessEditor::Picture() {
  copied.clear();
  if (!mEditor) return mPicture;
  const VmdEditorInfo info = Info();
  // A partial copy relies on the rest of mPicture being current, which fails before the first
  // successful paint and after a resize.
  bool whole = !mPainted;
  if (mPicture.getWidth() != info.width || mPicture.getHeight() != info.height) {
    mPicture.resize(info.width, info.height);
    whole = true;
  }
  const int32_t w = mPicture.getWidth(), h = mPicture.getHeight();
  if (w <= 0 || h <= 0) return mPicture;
  auto* pixels = reinterpret_cast<uint8_t*>(mPicture.getBits());
  // The row span counts pixels, the stride bytes.
  const int32_t stride = mPicture.getRowSpan() * 4;
  const VmdEditorOps* ops = mEditor->ops;
  // structSize tells how far the plug-in's table reaches; paintChanged may only be read once it is
  // known to lie inside.
  const bool partial = ops->structSize >= offsetof(VmdEditorOps, paintChanged) + sizeof ops->paintChanged && ops->paintChanged;
  if (partial && !whole) {
    VmdEditorRect rects[VMD_EDITOR_MAX_CHANGED_RECTS];
    const int32_t n = ops->paintChanged(mEditor, pixels, w, h, stride, rects, VMD_EDITOR_MAX_CHANGED_RECTS);
    // A negative count is recorded as no rectangles.
    copied.assign(rects, rects + std::max(n, 0));
  } else {
    // A paint that returns 0 leaves mPainted false, so the next call paints the whole again.
    mPainted = ops->paint(mEditor, pixels, w, h, stride) != 0;
    copied.push_back(VmdEditorRect{0, 0, w, h});
  }
  return mPicture;
}

double HeadlessEditor::CbNow(void* ctx) { return static_cast<HeadlessEditor*>(ctx)->mNow; }

int32_t HeadlessEditor::CbMenu(void* ctx, const char* const* items, int32_t count, int32_t checked, int32_t l,
                               int32_t t, int32_t r, int32_t b) {
  auto* self = static_cast<HeadlessEditor*>(ctx);
  MenuRequest req;
  // A null item becomes an empty text, so the indexes of the others stay as the editor counts
  // them.
  for (int32_t i = 0; i < count; ++i) req.items.emplace_back(items[i] ? items[i] : "");
  req.checked = checked;
  req.left = l;
  req.top = t;
  req.right = r;
  req.bottom = b;
  // Stored before it is answered, so unanswered menus are listed too.
  self->menus.push_back(std::move(req));
  if (self->answerMenu) return self->answerMenu(self->menus.back());
  if (self->menuAnswers.empty()) return -1;
  const int32_t answer = self->menuAnswers.front();
  self->menuAnswers.pop_front();
  return answer;
}

void HeadlessEditor::CbPassKey(void* ctx, int32_t type, int32_t key, int32_t modifiers) {
  static_cast<HeadlessEditor*>(ctx)->passedKeys.push_back(PassedKey{type, key, modifiers});
}

void HeadlessEditor::CbCapture(void* ctx, int32_t captured) { static_cast<HeadlessEditor*>(ctx)->captured = captured != 0; }

void HeadlessEditor::CbResize(void* ctx, int32_t level, int32_t dw, int32_t dh) {
  static_cast<HeadlessEditor*>(ctx)->windowResizes.push_back(WindowResize{level, dw, dh});
}
