#pragma once
// The user's application-data folder and folder creation.
#include <string>

// $VAROMINDEL_APPDATA when set and not empty (tests always set it), else $XDG_CONFIG_HOME, else $HOME/.config.
// Empty when none of them is known.
std::string AppDataFolder();

// Creates every missing level of `path`. True when `path` is a folder afterwards.
bool CreateFolderLevels(const std::string& path);
