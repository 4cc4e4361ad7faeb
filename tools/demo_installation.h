// The demo installation: a complete installation folder made only from our
// own content, so the game can start without any original data.
#pragma once
#include <string>

// Creates `folder` (and its missing parents) with the sub-folders Players,
// Players/Player, Maps, Screenshots, cd/music and cd/video, the data file
// Veskarn.dat, and the settings file registry.ini that points the game at
// the folder. Over an existing installation the data file and the machine
// settings are written anew, while the player's own settings (the user
// section of registry.ini) and the player folders stay. False with a
// message in `error` when something cannot be created or written.
bool writeDemoInstallation(const std::string& folder, std::string& error);
// Points the settings file registry.ini in `folder` at that folder, as
// writeDemoInstallation does: the machine values anew, the player's own kept.
// A copied installation needs it, since the file names its folder.
bool writeDemoSettings(const std::string& folder, std::string& error);
