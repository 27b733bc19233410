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
//
// The window and the screenshot are parts of their own (they load the
// window's libraries, which a headless run never needs): PREFIX/bin/keyhole
// hands over to PREFIX/libexec/keyhole/keyhole and keyhole-screenshot (in a
// build folder, BUILD/libexec/keyhole/ beside BUILD/keyhole). A part finds
// the data folder from the place of the keyhole it belongs to, so a moved
// prefix works for it too.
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

// The folder of the parts that belong to the keyhole at `launcher`:
// buildParts when launcher is in buildFolder (a build writes its parts
// there), else the one the install rules put beside it
// (PREFIX/libexec/keyhole for PREFIX/bin/keyhole).
std::string partsFolderOf(const std::string& launcher, const std::string& buildFolder, const std::string& buildParts);
// The keyhole a part at `part` belongs to: the inverse of partsFolderOf.
std::string launcherOfPart(const std::string& part, const std::string& buildFolder, const std::string& buildParts);
// partsFolderOf for this process's executable and build ("" when the
// executable is not known).
std::string partsFolder();
// This process's executable (/proc/self/exe, also while it is replaced on
// disk); "" when it cannot be read.
std::string thisExecutable();
// Tells installedDataFolder() that this process is a part: it finds the data
// folder from launcherOfPart(its executable). Called first in a part's main.
void findDataFolderAsPart();

}  // namespace kh
