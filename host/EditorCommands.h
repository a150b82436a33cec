#pragma once
// The host commands that show the plug-in's editor: "render-editor" draws it without a window into a PNG
// file, "run" shows it in a window while audio plays through the plug-in.
#include <string>

bool IsEditorCommand(const char* command);
// argv[1] is the command; `defaultPlugin` is used without --plugin. Returns the exit status.
int RunEditorCommand(int argc, char** argv, const std::string& defaultPlugin);
