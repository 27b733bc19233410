// keyhole_make_content CONTENT_DIR OUT.khc: checks the content the way the
// game does when it loads the JSON (every file, every placed picture against
// the SVG rules) and when it binds the behaviours (every class's rules), then
// writes the compiled form the game loads at start (platform/compiled_content.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/compiled_content.h"
#include "platform/content.h"
#include "platform/doubles.h"
#include "platform/scheduler.h"
#include "platform/sim_ads.h"
#include "platform/store.h"
#include "shell/game.h"

namespace {

// Building the game binds every class that names a kind: its rules are read
// and checked there, so a fault in them stops the build, not a player.
void checkBehaviours(const kh::ContentLibrary& content) {
    kh::Scheduler scheduler;
    kh::RecordingSound sound;
    kh::MemoryStoreProvider stores;
    kh::FakeNetwork network;
    kh::RecordingUrlOpener urls;
    kh::FakeHost host;
    kh::SimulatedAdService ads(scheduler);
    kh::Game game(content, kh::Services{sound, stores, network, urls, host, ads}, scheduler);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: keyhole_make_content CONTENT_DIR OUT.khc\n";
        return 2;
    }
    const std::string dir = argv[1];
    const std::filesystem::path out(argv[2]);
    try {
        kh::ContentLibrary content;
        content.loadJsonDirectory(dir);
        content.validate();
        checkBehaviours(content);
        const std::string bytes =
            kh::CompiledContent::write(content, dir, kh::fingerprintSources(dir, content.pictures()));
        // Read back before it is kept: a file the game could not load is a fault of this build.
        kh::ContentLibrary back;
        kh::SourceFingerprint sources;
        std::string problem = kh::CompiledContent::read(bytes, dir, back, sources);
        try {
            if (problem.empty()) back.readAllClasses();  // the game reads each class on its first use
        } catch (const kh::ContentError& e) {
            problem = e.what();
        }
        if (!problem.empty()) {
            std::cerr << "keyhole_make_content: " << out.string() << ": does not read back: " << problem << "\n";
            return 1;
        }
        if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
        // Written beside and renamed, so a game starting meanwhile sees the old file or the new one.
        const std::filesystem::path part = out.string() + ".part";
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::cerr << "keyhole_make_content: cannot write " << part.string() << "\n";
            return 1;
        }
        std::filesystem::rename(part, out);
    } catch (const std::exception& e) {
        std::cerr << "keyhole_make_content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
