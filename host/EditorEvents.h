#pragma once
// Mouse and key events played into a headless editor from a text file, one event a line (render-editor --events):
//   move X Y | press X Y [right] [MODS] | drag X Y [MODS] | release X Y [MODS] | double X Y [right] [MODS]
//   wheel X Y NOTCHES [MODS] | key NAME [MODS] | text STRING | frames N | choose N
// MODS are any of shift, ctrl, alt. A `#` starting a word starts a comment, except in the STRING of text, which is
// the rest of its line.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editorhost/HeadlessEditor.h"

struct EditorEvent {
  enum Kind { kMove, kPress, kDrag, kRelease, kDouble, kWheel, kKey, kText, kFrames, kChoose };
  Kind kind = kMove;
  int32_t x = 0, y = 0;
  int32_t button = VMD_MOUSE_LEFT;
  int32_t modifiers = 0;  // VMD_MOD_SHIFT, _CTRL, _ALT
  bool modifiersNamed = false;  // the line names modifiers (a drag or release without keeps the press's)
  int32_t notches = 0;
  int32_t key = 0;        // VMD_KEY_* (the virtual-key number)
  uint32_t character = 0; // what the key types, 0 for none
  std::string text;
  int32_t frames = 0;
  int32_t item = 0;       // choose: the menu item from 1, 0 for nothing chosen
};

// False with `error` naming the line ("FILE:LINE: ...") at the first line that is not an event.
bool ParseEditorEvents(const std::string& text, const std::string& source, std::vector<EditorEvent>* events,
                       std::string* error);
// The events of the file `path`. Returns the exit status: 0 read, 1 the file cannot be read, 2 a line is wrong.
int ReadEditorEvents(const std::string& path, std::vector<EditorEvent>* events, std::string* error);

// Plays events into an editor as a window would deliver them: a key is its key-down, the character it types and
// its key-up; a double click is press, release, double click, release; a move is the move and, as the mouse rests
// there, the hover message that shows a tooltip; a drag and a release keep the modifiers held at the press unless
// their line names others. A `choose` answers the next pop-up menu; every menu the editor opens is printed with
// its items and its answer (nothing chosen when no `choose` is pending).
class EditorEventPlayer {
public:
  // Called before each editor frame with the milliseconds the frame stands for: the audio of that time.
  using BetweenFrames = std::function<void(double ms)>;

  explicit EditorEventPlayer(HeadlessEditor& editor, BetweenFrames between = {});
  ~EditorEventPlayer();
  EditorEventPlayer(const EditorEventPlayer&) = delete;
  EditorEventPlayer& operator=(const EditorEventPlayer&) = delete;

  void Play(const std::vector<EditorEvent>& events);
  // `frames` ticks of the editor's timer, its clock moving one timer period before each.
  void RunFrames(int frames);
  // Answers of `choose` lines that no menu took.
  size_t PendingChoices() const { return mChoices.size(); }

private:
  int32_t AnswerMenu(const HeadlessEditor::MenuRequest& menu);

  HeadlessEditor& mEditor;
  BetweenFrames mBetween;
  std::deque<int32_t> mChoices;  // items from 1, 0 for nothing chosen
  int32_t mButton = VMD_MOUSE_LEFT;
  int32_t mPressModifiers = 0;
};
