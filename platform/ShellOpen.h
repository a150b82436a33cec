#pragma once
// Opening a file with the program the desktop associates with it, and the detached start behind it.
// Nothing here goes through a shell: the path reaches the opener as one argument, whatever it contains.
#include <string>

// Starts `OPENER PATH` (xdg-open unless another opener is given), detached from this process. True when the
// opener was started; false when it is not installed or could not be started. Whether the opener then finds
// a program for the file is not known here. A path that begins with '-' is passed as "./-…", so the opener
// never reads it as an option.
bool ShellOpen(const std::string& path, const std::string& opener = "xdg-open");

// Runs `program` (a path, or a name looked up on PATH) with the single argument `argument`, in its own
// session, without waiting for it; the process reaps nothing later. True when the program's exec succeeded.
bool SpawnDetached(const std::string& program, const std::string& argument);
