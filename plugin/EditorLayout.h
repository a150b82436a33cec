#pragma once
// Where the editor's regions go; the layout engine fills in the regions. The size is the one the editor
// was last laid out for.
struct EditorLayout {
  int width = 1024;
  int height = 600;
};
