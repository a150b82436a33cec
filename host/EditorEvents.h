#pragma once
// Mouse and key events played into a headless editor from a text file, one event a line (render-editor --events):
//   move X Y | press X Y [right] [MODS] | drag X Y | release X Y | double X Y [right] [MODS]
//   wheel X Y NOTCHES [MODS] | key NAME [MODS] | text STRING | frames N
// MODS are any of shift, ctrl, alt. A `#` starting a word starts a comment, except in the STRING of text, which is
// the rest of its line.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/HeadlessEditor.h"

struct EditorEvent {
  enum Kind { kMove, kPress, kDrag, kRelease, kDouble, kWheel, kKey, kText, kFrames };
  Kind kind = kMove;
  int32_t x = 0, y = 0;
  int32_t button = VMD_MOUSE_LEFT;
  int32_t modifiers = 0;  // VMD_MOD_SHIFT, _CTRL, _ALT
  int32_t notches = 0;
  int32_t key = 0;        // VMD_KEY_* (the virtual-key number)
  uint32_t character = 0; // what the key types, 0 for none
  std::string text;
  int32_t frames = 0;
};

// False with `error` naming the line ("FILE:LINE: ...") at the first line that is not an event.
bool ParseEditorEvents(const std::string& text, const std::string& source, std::vector<EditorEvent>* events,
                       std::string* error);
bool ReadEditorEvents(const std::string& path, std::vector<EditorEvent>* events, std::string* error);

// Plays the events into the editor, as a window would deliver them (a key is its key-down, the character it types
// and its key-up; a double click is press, release, double click, release; a move is the move and, as the mouse
// rests there, the hover message that shows a tooltip).
void PlayEditorEvents(HeadlessEditor& editor, const std::vector<EditorEvent>& events);
// `frames` ticks of the editor's timer, its clock moving one timer period before each.
void RunEditorFrames(HeadlessEditor& editor, int frames);
