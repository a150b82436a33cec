/*
 * Turns a text script into a list of editor events and plays that list into a headless editor.
 * ParseLine picks the event by a line's first word and hands the rest to helpers for numbers, key
 * names and trailing words; the first wrong line stops the reading. EditorEventPlayer then sends
 * the events in order as mouse, key and timer calls. It remembers the last press's button and
 * modifiers for the drags and releases after it, and queues menu choices until the editor asks for
 * one through a callback, so a choice must be played before the event that opens its menu.
 */
#include "host/EditorEvents.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host/TextFile.h"

namespace {

struct KeyName {
  const char* name;
  int32_t key;
  uint32_t character;
};
// Names are in lower case because ParseKey compares them with a lowered word. A character of 0
// marks a key that types nothing: Play then sends no Char for it.
constexpr KeyName kKeyNames[] = {
    {"space", VMD_KEY_SPACE, ' '},   {"enter", VMD_KEY_RETURN, 13},  {"return", VMD_KEY_RETURN, 13},
    {"escape", VMD_KEY_ESCAPE, 27},  {"esc", VMD_KEY_ESCAPE, 27},    {"backspace", VMD_KEY_BACKSPACE, 8},
    {"tab", VMD_KEY_TAB, 9},         {"delete", VMD_KEY_DELETE, 0},  {"home", VMD_KEY_HOME, 0},
    {"end", VMD_KEY_END, 0},         {"left", VMD_KEY_LEFT, 0},      {"right", VMD_KEY_RIGHT, 0},
    {"up", VMD_KEY_UP, 0},           {"down", VMD_KEY_DOWN, 0},      {"plus", VMD_KEY_PLUS, '+'},
    {"minus", VMD_KEY_MINUS, '-'},
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Reads a decimal number that must fill the word and lie in lo .. hi; `value` is untouched
// otherwise. A number too long for strtol comes back as LONG_MAX or LONG_MIN, which the range
// check refuses for the narrow ranges used here. The empty word needs its own test, as its end is
// '\0' too.
bool Whole(const std::string& word, long lo, long hi, int32_t* value) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || v < lo || v > hi) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// A key name: a letter, a digit, F1 .. F12 or one of the table's names.
bool ParseKey(const std::string& word, EditorEvent* event) {
  const std::string name = Lower(word);
  // Tested before the F keys, so "f" alone is the letter. The key is the upper-case code and the
  // character the lower-case one: "A" and "a" both give key 65, character 97.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    event->key = std::toupper(static_cast<unsigned char>(name[0]));
    event->character = static_cast<uint32_t>(name[0]);
    return true;
  }
  int32_t f = 0;
  if (name.size() >= 2 && name[0] == 'f' && Whole(name.substr(1), 1, 12, &f)) {
    // "f5" gives VMD_KEY_F1 + 4. "f13" fails the range, finds no table entry below and is refused.
    event->key = VMD_KEY_F1 + f - 1;
    return true;
  }
  for (const KeyName& k : kKeyNames) {
    if (name == k.name) {
      event->key = k.key;
      event->character = k.character;
      return true;
    }
  }
  return false;
}

// The words after the fixed ones: `right` (when a button may be named) and modifiers.
bool ParseExtras(const std::vector<std::string>& words, size_t from, bool buttonAllowed, EditorEvent* event,
                 std::string* problem) {
  for (size_t i = from; i < words.size(); ++i) {
    const std::string word = Lower(words[i]);
    if (word == "shift") {
      event->modifiers |= VMD_MOD_SHIFT;
    } else if (word == "ctrl") {
      event->modifiers |= VMD_MOD_CTRL;
    } else if (word == "alt") {
      event->modifiers |= VMD_MOD_ALT;
    } else if (word == "right" && buttonAllowed) {
      event->button = VMD_MOUSE_RIGHT;
      // Skips the line after the chain, as naming a button does not count as naming modifiers.
      continue;
    } else {
      *problem = "unexpected \"" + words[i] + "\"";
      return false;
    }
    event->modifiersNamed = true;
  }
  return true;
}

// A blank or comment line returns true with `empty` set. On false the event may be half filled, so
// the caller must drop it.
bool ParseLine(const std::string& line, EditorEvent* event, bool* empty, std::string* problem) {
  std::istringstream in(line);
  std::string command;
  *empty = !(in >> command) || command[0] == '#';
  if (*empty) return true;
  if (command == "text") {
    event->kind = EditorEvent::kText;
    // The rest of the line after one blank, as it stands.
    const size_t at = line.find("text") + 4;
    // Only the one separator goes: "text  hi" with two blanks types " hi". The size check covers a
    // bare "text", where substr(at + 1) would start past the end and throw.
    event->text = at < line.size() ? line.substr(at + 1) : "";
    return true;
  }
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    // Only a # that starts a word cuts the line; "2#3" stays one word and then fails as a number.
    if (word[0] == '#') break;
    words.push_back(word);
  }
  // Keeps every value well inside int32_t, also after Play multiplies the notches: 120 * 1000000
  // is 120000000.
  constexpr long kFar = 1000000;
  const auto point = [&]() {
    if (words.size() < 2 || !Whole(words[0], -kFar, kFar, &event->x) || !Whole(words[1], -kFar, kFar, &event->y)) {
      *problem = command + " wants X Y";
      return false;
    }
    return true;
  };
  // `count` words are expected, so words[count] is the first one too many.
  const auto nothingAfter = [&](size_t count) {
    if (words.size() > count) {
      *problem = "unexpected \"" + words[count] + "\"";
      return false;
    }
    return true;
  };
  static const struct {
    const char* name;
    EditorEvent::Kind kind;
  } kPointer[] = {{"move", EditorEvent::kMove},       {"press", EditorEvent::kPress},   {"drag", EditorEvent::kDrag},
                  {"release", EditorEvent::kRelease}, {"double", EditorEvent::kDouble}, {"wheel", EditorEvent::kWheel}};
  for (const auto& p : kPointer) {
    if (command != p.name) continue;
    event->kind = p.kind;
    if (!point()) return false;
    // A drag or release cannot name a button: Play releases with the button of the press.
    switch (p.kind) {
      case EditorEvent::kPress:
      case EditorEvent::kDouble: return ParseExtras(words, 2, true, event, problem);
      case EditorEvent::kDrag:
      case EditorEvent::kRelease: return ParseExtras(words, 2, false, event, problem);
      case EditorEvent::kWheel:
        if (words.size() < 3 || !Whole(words[2], -kFar, kFar, &event->notches)) {
          *problem = "wheel wants X Y NOTCHES";
          return false;
        }
        return ParseExtras(words, 3, false, event, problem);
      default: return nothingAfter(2);
    }
  }
  if (command == "key") {
    event->kind = EditorEvent::kKey;
    if (words.empty() || !ParseKey(words[0], event)) {
      *problem = words.empty() ? "key wants a NAME" : "no key \"" + words[0] + "\"";
      return false;
    }
    if (!ParseExtras(words, 1, false, event, problem)) return false;
    // Has to follow ParseExtras, which finds the shift: "key a shift" turns 97 into 65. Digits and
    // named keys keep their character.
    if ((event->modifiers & VMD_MOD_SHIFT) && event->character >= 'a' && event->character <= 'z') event->character -= 32;
    return true;
  }
  if (command == "choose") {
    event->kind = EditorEvent::kChoose;
    if (words.empty() || !Whole(words[0], 0, 100000, &event->item)) {
      *problem = "choose wants a menu item's number from 1, or 0 for nothing chosen";
      return false;
    }
    return nothingAfter(1);
  }
  if (command == "frames") {
    event->kind = EditorEvent::kFrames;
    if (words.empty() || !Whole(words[0], 0, 100000, &event->frames)) {
      *problem = "frames wants a whole number from 0 to 100000";
      return false;
    }
    return nothingAfter(1);
  }
  *problem = "unknown event \"" + command + "\"";
  return false;
}

}  // namespace

bool ParseEditorEvents(const std::string& text, const std::string& source, std::vector<EditorEvent>* events,
                       std::string* error) {
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines are counted too, so the number in an error is the line's number in the
  // file.
  for (int number = 1; std::getline(lines, line); ++number) {
    // getline leaves the '\r' of a CRLF line ending, which a text event would otherwise type.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Made anew for each line, so no field carries over from the one before.
    EditorEvent event;
    bool empty = false;
    std::string problem;
    if (!ParseLine(line, &event, &empty, &problem)) {
      *error = source + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
    // Appends without clearing: events already in the list stay, as do those read before a wrong
    // line.
    if (!empty) events->push_back(event);
  }
  return true;
}

int ReadEditorEvents(const std::string& path, std::vector<EditorEvent>* events, std::string* error) {
  return ReadUserFile(path, error,
                      [&](const std::string& text) { return ParseEditorEvents(text, path, events, error); });
}

EditorEventPlayer::EditorEventPlayer(HeadlessEditor& editor, BetweenFrames between)
    : mEditor(editor), mBetween(std::move(between)) {
  mEditor.answerMenu = [this](const HeadlessEditor::MenuRequest& menu) { return AnswerMenu(menu); };
}

// The callback holds `this`, so it must not outlive the player; the editor in turn must outlive
// the player, as it is written to here.
EditorEventPlayer::~EditorEventPlayer() { mEditor.answerMenu = nullptr; }

void EditorEventPlayer::Play(const std::vector<EditorEvent>& events) {
  for (const EditorEvent& e : events) {
    // As a mouse does: the keys held at the press stay held through the drag unless the line says otherwise.
    const int32_t held = e.modifiersNamed ? e.modifiers : mPressModifiers;
    switch (e.kind) {
      case EditorEvent::kMove:
        // The mouse rests where it was moved to, so the hover time passes: a tooltip shows.
        mEditor.MouseMove(e.x, e.y, e.modifiers);
        mEditor.Hover();
        break;
      case EditorEvent::kDrag: mEditor.MouseMove(e.x, e.y, held); break;
      case EditorEvent::kPress:
        // Kept for the release, whose line names no button.
        mButton = e.button;
        mPressModifiers = e.modifiers;
        mEditor.MouseDown(e.x, e.y, e.button, e.modifiers);
        break;
      case EditorEvent::kRelease:
        mEditor.MouseUp(e.x, e.y, mButton, held);
        // A later drag without a press then has no modifiers left over from this one.
        mPressModifiers = 0;
        break;
      case EditorEvent::kDouble:
        mEditor.MouseDown(e.x, e.y, e.button, e.modifiers);
        mEditor.MouseUp(e.x, e.y, e.button, e.modifiers);
        mEditor.DoubleClick(e.x, e.y, e.button, e.modifiers);
        mEditor.MouseUp(e.x, e.y, e.button, e.modifiers);
        break;
      case EditorEvent::kWheel: mEditor.Wheel(e.x, e.y, 120 * e.notches, e.modifiers); break;
      case EditorEvent::kKey:
        mEditor.KeyDown(e.key, e.modifiers);
        if (e.character) mEditor.Char(e.character, e.modifiers);
        mEditor.KeyUp(e.key, e.modifiers);
        break;
      case EditorEvent::kText: mEditor.Type(e.text.c_str()); break;
      case EditorEvent::kFrames: RunFrames(e.frames); break;
      // Sends nothing to the editor; the number waits for AnswerMenu.
      case EditorEvent::kChoose: mChoices.push_back(e.item); break;
    }
  }
}

void EditorEventPlayer::RunFrames(int frames) {
  // At least 1 ms, so the clock moves even if the editor reports a period of 0.
  const int32_t period = std::max(1, mEditor.Info().timerMs);
  for (int i = 0; i < frames; ++i) {
    // The audio of the period comes first, then the clock, then the tick. With a period of 30,
    // three frames advance the clock by 90 ms. An empty function must be skipped, as calling it
    // would throw.
    if (mBetween) mBetween(period);
    mEditor.AdvanceMs(period);
    mEditor.Tick();
  }
}

// Returns the chosen item's index from 0, or -1 for nothing chosen.
int32_t EditorEventPlayer::AnswerMenu(const HeadlessEditor::MenuRequest& menu) {
  std::printf("Pop-up menu beside (%d, %d) - (%d, %d):\n", menu.left, menu.top, menu.right, menu.bottom);
  for (size_t i = 0; i < menu.items.size(); ++i) {
    std::printf("  %3zu  %s%s\n", i + 1, menu.items[i].c_str(), static_cast<int32_t>(i) == menu.checked ? "  (ticked)" : "");
  }
  const int count = static_cast<int>(menu.items.size());
  int32_t answer = -1;
  if (mChoices.empty()) {
    std::printf("  nothing chosen: no choose was pending\n");
  } else {
    const int32_t item = mChoices.front();
    // Taken from the queue even when it is 0 or beyond the menu's last item, so each menu uses up
    // one choice and later ones stay matched to their menus.
    mChoices.pop_front();
    if (item == 0) {
      std::printf("  nothing chosen (choose 0)\n");
    } else if (item > count) {
      std::printf("  nothing chosen: choose %d, but the menu has %d item%s\n", item, count, count == 1 ? "" : "s");
    } else {
      // Choices count from 1 as the printed list does: choose 3 answers 2.
      answer = item - 1;
      std::printf("  chosen: %d  %s\n", item, menu.items[static_cast<size_t>(answer)].c_str());
    }
  }
  return answer;
}
