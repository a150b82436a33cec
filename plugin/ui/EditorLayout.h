#pragma once
// The plug-in keeps one layout record; the layout engine lives with the editor. Editor thread.
#include "editor/EditorLayout.h"
