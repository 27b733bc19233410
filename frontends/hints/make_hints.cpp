// keyhole_make_hints CONTENT_DIR OUT.html: writes the hint page from the
// hints of the content (the same loader and checks as the game's).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/content.h"
#include "platform/hint_page.h"

// Exit code 2 means wrong usage and 1 a failure, told in one line on stderr. The content is loaded
// and validated before the output is opened, so bad content leaves an existing page as it was.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: keyhole_make_hints CONTENT_DIR OUT.html\n";
        return 2;
    }
    try {
        kh::ContentLibrary content;
        content.loadJsonDirectory(argv[1]);
        content.validate();
        if (content.hints().empty()) {
            std::cerr << "keyhole_make_hints: " << argv[1] << ": no hints in the content\n";
            return 1;
        }
        const std::filesystem::path out(argv[2]);
        // A bare name such as hints.html has no parent path, so there is no folder to make.
        if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file << kh::hintPageHtml(content.hints());
        // Closing flushes the buffer, so the one test after it catches a failed open, write or
        // flush.
        file.close();
        if (!file) {
            std::cerr << "keyhole_make_hints: cannot write " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "keyhole_make_hints: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
