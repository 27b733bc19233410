#pragma once
// Where an installed game finds the files it ships: one data folder,
// PREFIX/share/keyhole, holding content/ (the JSON files, the pictures in
// content/art/), sounds/ and hints/hints.html. It is found from the
// executable's own place (PREFIX/bin/keyhole), so a prefix that is moved or
// unpacked elsewhere still works. A game run from its build folder has no
// such folder beside it and keeps the source and build folders it was built
// with (content.cpp, hint_page.cpp, desktop/sound.cpp).
//
// Order, for each kind of file: what the command line or an environment
// variable names for that kind alone (--content, $KEYHOLE_CONTENT,
// $KEYHOLE_SOUNDS), then the data folder of $KEYHOLE_SHARE, then the one
// beside the executable, then the build's own folders.
#include <string>
#include <vector>

namespace kh {

// Names a whole data folder (laid out as PREFIX/share/keyhole) to use instead
// of the one beside the executable.
inline constexpr const char* kShareFolderVariable = "KEYHOLE_SHARE";

// The data folder an executable at PREFIX/bin/keyhole ships with
// (PREFIX/share/keyhole); "" for an empty path.
std::string dataFolderBeside(const std::string& executable);

// The sound files a complete data folder holds in sounds/ (none for a build
// without the window).
std::vector<std::string> shippedSounds();

// What a data folder lacks to be played from ("no hints/hints.html", ...);
// "" when it is complete.
std::string missingFromDataFolder(const std::string& folder);

// The data folder to play from: shareVariable (made absolute) when not empty; else "" for an
// executable in buildFolder (or an unknown one), which plays from the build's
// own folders; else the folder beside the executable (with no buildFolder
// given, only when that folder exists). Throws ContentError
// "FOLDER: ..." naming the folder looked in when it is missing or lacks a part:
// an installed game never falls back on folders of the machine it was built on.
std::string chooseDataFolder(const std::string& shareVariable, const std::string& executable,
                             const std::string& buildFolder);

// chooseDataFolder for this process ($KEYHOLE_SHARE, /proc/self/exe, the
// folder this build wrote its executable to), found once; "" in a build-folder
// run and in the browser's build.
const std::string& installedDataFolder();

}  // namespace kh
