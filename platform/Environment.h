#pragma once
// The process environment and the file system, read only, as the manual opener asks for them.
#include <optional>
#include <string>

// The variable's value; nullopt when it is not set. Names are matched exactly (case-sensitive here).
std::optional<std::string> EnvironmentValue(const char* name);

// True when a file or folder of that name exists (a dangling link does not).
bool PathExists(const std::string& path);
