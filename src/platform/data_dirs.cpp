/*
 * Finds the folder with the game's files and the folder with its separate parts, starting from the
 * place of the running executable. installedDataFolder gathers the environment variable and the
 * executable's path, and chooseDataFolder picks a folder from them and has missingFromDataFolder
 * check it. The answer is kept for the rest of the process, so findDataFolderAsPart has to be
 * called before the first request. partsFolderOf and launcherOfPart translate between a launcher
 * and its parts, for installed and build layouts alike.
 */
#include "platform/data_dirs.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/content.h"
#include "platform/hint_page.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// The data folder relative to the executable's folder, as the install rules
// lay it out (packaging/install.cmake).
#ifdef KEYHOLE_DATA_FROM_BIN
constexpr const char* kDataFromBin = KEYHOLE_DATA_FROM_BIN;
#else
constexpr const char* kDataFromBin = "../share/keyhole";
#endif

// The sounds a complete data folder holds, separated by commas ("" for a build
// without the window, which ships none).
#ifdef KEYHOLE_DATA_SOUNDS
constexpr const char* kShippedSounds = KEYHOLE_DATA_SOUNDS;
#else
constexpr const char* kShippedSounds = "";
#endif

// Where the window's parts are installed relative to the executable's folder,
// and back (packaging/install.cmake); and where a build folder keeps them.
#ifdef KEYHOLE_PARTS_FROM_BIN
constexpr const char* kPartsFromBin = KEYHOLE_PARTS_FROM_BIN;
constexpr const char* kBinFromParts = KEYHOLE_BIN_FROM_PARTS;
#else
constexpr const char* kPartsFromBin = "../libexec/keyhole";
// Must undo kPartsFromBin: from libexec/keyhole two steps up reach the prefix, then bin. Change
// the two together.
constexpr const char* kBinFromParts = "../../bin";
#endif
#ifdef KEYHOLE_BUILD_PARTS
constexpr const char* kBuildParts = KEYHOLE_BUILD_PARTS;
#else
constexpr const char* kBuildParts = "";
#endif
#ifdef KEYHOLE_BUILD_FOLDER
constexpr const char* kBuildFolder = KEYHOLE_BUILD_FOLDER;
#else
constexpr const char* kBuildFolder = "";
#endif

// Read once, while installedDataFolder works out its answer; setting it later has no effect on
// that answer.
bool asPart = false;

// Looks at the top level only and stops at the first match. A folder that is missing or unreadable
// gives false, not an exception.
bool hasJson(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec)) return true;
    return false;
}

// Resolves links and dots first, so two spellings of one folder compare equal. A path that cannot
// be resolved counts as different.
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

}  // namespace

// With the default layout "/opt/game/bin/keyhole" gives "/opt/game/share/keyhole". The ".." is
// removed as text only, without looking at the disk.
std::string dataFolderBeside(const std::string& executable) {
    if (executable.empty()) return "";
    return (fs::path(executable).parent_path() / kDataFromBin).lexically_normal().string();
}

std::vector<std::string> shippedSounds() {
    std::vector<std::string> names;
    std::stringstream list(kShippedSounds);
    // Empty items are dropped, so "a,,b" gives two names.
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

// Reports the first lack it meets, in the order below. It tests that things are there, not what
// they contain: an empty art folder passes.
std::string missingFromDataFolder(const std::string& folder) {
    std::error_code ec;
    const fs::path root(folder);
    if (!fs::is_directory(root, ec)) return "no such folder";
    if (!hasJson(root / "content")) return "no content files (content/*.json)";
    if (!fs::is_directory(root / "content" / "art", ec)) return "no pictures (content/art/)";
    if (!fs::is_regular_file(root / "hints" / kHintPageName, ec)) return std::string("no hint page (hints/") + kHintPageName + ")";
    for (const std::string& name : shippedSounds())
        if (!fs::is_regular_file(root / "sounds" / name, ec)) return "no sound sounds/" + name;
    return "";
}

std::string chooseDataFolder(const std::string& shareVariable, const std::string& executable,
                             const std::string& buildFolder) {
    std::string folder, from;
    if (!shareVariable.empty()) {
        // Absolute, so that the hint page's file:// address is one.
        std::error_code ec;
        fs::path given = fs::absolute(shareVariable, ec).lexically_normal();
        if (ec) given = shareVariable;
        // A trailing slash survives normalising and leaves no file name: "/data/kh/" becomes
        // "/data/kh" through parent_path.
        folder = given.has_filename() ? given.string() : given.parent_path().string();
        from = std::string("named by $") + kShareFolderVariable;
    } else {
        if (executable.empty()) return "";
        if (!buildFolder.empty() && sameFolder(fs::path(executable).parent_path(), buildFolder)) return "";
        folder = dataFolderBeside(executable), from = "beside " + executable;
        // Not told where it was built: the build's folders unless a data folder is there.
        std::error_code ec;
        // Only a folder that is absent is excused here; one that exists but is incomplete still
        // throws below.
        if (buildFolder.empty() && !fs::is_directory(folder, ec)) return "";
    }
    const std::string missing = missingFromDataFolder(folder);
    if (!missing.empty())
        throw ContentError(folder + ": the game's data folder (" + from + ") is missing or incomplete: " + missing +
                           "; reinstall the game, or set $" + kShareFolderVariable + " to a whole one");
    return folder;
}

std::string thisExecutable() {
    std::error_code ec;
    std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) return "";
    // A program replaced on disk while it runs (an upgrade) reads as "PATH (deleted)".
    const std::string deleted = " (deleted)";
    if (exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
    return exe;
}

const std::string& installedDataFolder() {
#ifdef __EMSCRIPTEN__
    static const std::string none;  // the browser's build serves its files beside the page
    return none;
#else
    // If the choice throws, the static stays unset and the next call tries again.
    static const std::string folder = [] {
        const char* share = std::getenv(kShareFolderVariable);
        std::string exe = thisExecutable();
        // A part lies in another folder than its launcher, so the path is turned into the
        // launcher's before the data folder is sought beside it.
        if (asPart && !exe.empty()) exe = launcherOfPart(exe, kBuildFolder, kBuildParts);
        // An unset variable and an empty one are treated alike.
        return chooseDataFolder(share ? share : "", exe, kBuildFolder);
    }();
    return folder;
#endif
}

std::string partsFolderOf(const std::string& launcher, const std::string& buildFolder, const std::string& buildParts) {
    const fs::path folder = fs::path(launcher).parent_path();
    if (!buildFolder.empty() && !buildParts.empty() && sameFolder(folder, buildFolder)) return buildParts;
    return (folder / kPartsFromBin).lexically_normal().string();
}

// Installed by default, "/opt/game/libexec/keyhole/keyhole-screenshot" gives
// "/opt/game/bin/keyhole". The build branch needs both build folders, since it recognises the part
// by one and answers with the other.
std::string launcherOfPart(const std::string& part, const std::string& buildFolder, const std::string& buildParts) {
    const fs::path folder = fs::path(part).parent_path();
    if (!buildFolder.empty() && !buildParts.empty() && sameFolder(folder, buildParts))
        return (fs::path(buildFolder) / "keyhole").string();
    return (folder / kBinFromParts / "keyhole").lexically_normal().string();
}

std::string partsFolder() {
    const std::string exe = thisExecutable();
    return exe.empty() ? "" : partsFolderOf(exe, kBuildFolder, kBuildParts);
}

void findDataFolderAsPart() { asPart = true; }

}  // namespace kh
