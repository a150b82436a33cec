#pragma once
// The help texts the editor shows as tooltips: one string each, the title, a line feed and the description.
// Fixed English texts, kept by parameter index and by editor tag; "" means no text.
#include <cstdint>

class IGraphics;

// The text of a parameter's controls; "" for an index without one or outside the table. Any thread.
const char* ParamHelpText(int32_t index);
// The text of a tagged control (EditorTag); "" for a tag without one or outside the table. Any thread.
const char* TagHelpText(int32_t tag);

// Gives every control of the graphics object its help text, in the order the controls were added: the text
// of its parameter, or else the text of its tag. A control that gets neither keeps the text it already has,
// so the texts that a builder or a control sets itself (the channel names, the help button, the resize
// grip) stay. Run once, on the thread that builds the editor, before the editor opens.
void AssignHelpTexts(IGraphics& graphics);
