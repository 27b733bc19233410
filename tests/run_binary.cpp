/*
 * Starts a program as a child process with its three standard streams tied to files in a fresh
 * directory, waits for it to end, and hands back its exit code and what it wrote. The input file
 * is written before the start and the output files are read only after the wait, so neither side
 * has to keep pace with the other. The remaining helpers turn the captured output into JSON and
 * look up clips in a printed tree.
 */
#include "run_binary.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace kh::test {

namespace {
// A file that cannot be opened reads as empty text, not as an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

nlohmann::json lastDump(const std::string& out) {
    std::istringstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    // If the run printed nothing, last is still empty and the parse throws.
    return nlohmann::json::parse(last);
}

std::vector<nlohmann::json> printedLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The result points into the tree passed in, so the tree must outlive it. An empty path gives the
// tree itself. Among siblings of the same name the last one is taken, since the search does not
// stop at a match.
const nlohmann::json* treeClip(const nlohmann::json& tree, const std::vector<std::string>& path) {
    const nlohmann::json* c = &tree;
    for (const auto& name : path) {
        const nlohmann::json* next = nullptr;
        if (c->contains("children"))
            for (const auto& k : (*c)["children"])
                if (k["name"] == name) next = &k;
        if (!next) return nullptr;
        c = next;
    }
    return c;
}

std::string freshDir(const std::string& name) {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter separates
    // calls within one process, as in keyhole-run-4711-0 and keyhole-run-4711-1. Removing first
    // clears what an earlier process with the same id may have left.
    auto dir = std::filesystem::path(::testing::TempDir()) /
               ("keyhole-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

RunResult runKeyhole(const std::vector<std::string>& args, const std::string& input) {
    return runProgram(KEYHOLE_BINARY, args, input);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                     const std::vector<std::string>& environment) {
    // Files rather than pipes: no risk of a full pipe stalling either side.
    std::string dir = freshDir("run");
    std::string in = dir + "/stdin", out = dir + "/stdout", err = dir + "/stderr";
    // The unnamed stream closes at the end of this statement, so the whole input is on disk before
    // the child opens it.
    std::ofstream(in) << input;

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of argv, which must not grow or change until the child
    // is started. The same holds for env and cenv below.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env(environment);
    std::vector<char*> cenv;
    // The added settings go in front of the inherited ones, so a lookup that scans from the start
    // meets them first when a name occurs twice.
    for (auto& e : env) cenv.push_back(e.data());
    for (char** e = environ; *e; ++e) cenv.push_back(*e);
    cenv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is repeated in that case
    // only.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    RunResult r;
    // A child ended by a signal is reported the way shells do it: signal 6 gives 134, which keeps
    // it apart from a normal exit with a small code.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

}  // namespace kh::test
