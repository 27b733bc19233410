// The puzzles of the house, read from the content.
#include "puzzles/catalogue.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/content.h"
#include "shell/game.h"

namespace kh::puzzle {

// On false, kind is left as it was, so callers must test the result before reading it. The match
// is exact, letter for letter.
bool puzzleKind(const std::string& behaviour, Kind& kind) {
    static const std::pair<const char*, Kind> kinds[] = {
        {kDialLockKind, Kind::Dials},
        {kCellGridKind, Kind::Cells},
        {kPressLockKind, Kind::Sequence},
        {kSortingBoardKind, Kind::Sorting},
    };
    for (const auto& [name, k] : kinds)
        if (behaviour == name) {
            kind = k;
            return true;
        }
    return false;
}

const TileRow& BoardFacts::tile(int number) const {
    // Tiles stand in order of number from 1, so tile 1 is at index 0. The range test comes first
    // because the subscript below makes no check of its own.
    if (number < 1 || number > static_cast<int>(tiles.size()))
        throw std::out_of_range("tile " + std::to_string(number) + " is not one of the tiles 1 to " +
                                std::to_string(tiles.size()));
    return tiles[static_cast<std::size_t>(number - 1)];
}

bool BoardFacts::areNeighbours(int a, int b) const {
    // Only the list of a is searched, so the answer is one-way: b counts as a neighbour only if
    // the row of a names it. An unknown a throws, an unknown b just gives false.
    const auto& n = tile(a).neighbours;
    return std::find(n.begin(), n.end(), b) != n.end();
}

bool BoardFacts::goalHolds(const std::vector<int>& pictures) const {
    for (const TileRow& t : tiles) {
        if (t.goal == 0) continue;
        const auto i = static_cast<std::size_t>(t.number);
        // Pictures are indexed by the tile number itself, unlike the tiles: tile 3 is tiles[2] but
        // pictures[3]. A vector too short to hold a tested tile means the goal is not met.
        if (i >= pictures.size() || pictures[i] != t.goal) return false;
    }
    return true;
}

bool BoardFacts::allSocketsFilled(const GameRecord& rec) const {
    return std::all_of(sockets.begin(), sockets.end(), [&rec](const SocketRow& s) { return s.place.isDone(rec); });
}

PuzzleCatalogue::PuzzleCatalogue(const ContentLibrary& content) {
    for (const ClassHeading& h : content.withBehaviour()) {
        Kind kind;
        if (puzzleKind(std::string(h.behaviour), kind))
            rows_.push_back(readPuzzleRow(content, content.get(std::string(h.name))));
    }
    // Sorting puts equal numbers side by side, so the check below finds a repeat by looking only
    // at the row before.
    std::stable_sort(rows_.begin(), rows_.end(), [](const PuzzleRow& a, const PuzzleRow& b) { return a.number < b.number; });
    // Puzzle numbers are the entries of PuzzleArr: 1..N, each given once.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const PuzzleRow& r = rows_[i];
        // With numbers 1, 2, 2, 4 the third row should be 3 but is 2, like the row before it:
        // given twice. With 1, 2, 4 the third row is 4 and its neighbour 2, so puzzle 3 is
        // reported as left out.
        const int expected = static_cast<int>(i) + 1;
        if (r.number == expected) continue;
        const ClipClass& cls = content.get(r.className);
        if (i > 0 && rows_[i - 1].number == r.number)
            ruleError(cls, "\"puzzle\": " + std::to_string(r.number) + " is given twice (also by class " +
                               rows_[i - 1].className + ")");
        ruleError(cls, "\"puzzle\": " + std::to_string(r.number) + " leaves out puzzle " + std::to_string(expected) +
                           "; the puzzles are numbered 1 to " + std::to_string(rows_.size()));
    }
    // This waits until all rows are read, since a step may name a puzzle that comes later. A value
    // of 0 means no condition and passes.
    for (const PuzzleRow& r : rows_)
        for (const SolveStep& s : r.onSolving)
            if (s.ifPuzzleSolved > static_cast<int>(rows_.size()))
                ruleError(content.get(r.className), "\"onSolving\": ifSolved " + std::to_string(s.ifPuzzleSolved) +
                                                        " is no puzzle of the house");
}

const PuzzleRow& PuzzleCatalogue::number(int p) const {
    if (p < 1 || p > static_cast<int>(rows_.size()))
        throw std::out_of_range("puzzle " + std::to_string(p) + " is not one of the puzzles 1 to " +
                                std::to_string(rows_.size()));
    // The constructor has checked that the numbers run 1..N without gaps, so puzzle p is at index
    // p - 1.
    return rows_[static_cast<std::size_t>(p - 1)];
}

const PuzzleRow* PuzzleCatalogue::ofClass(const std::string& className) const {
    for (const auto& r : rows_)
        if (r.className == className) return &r;
    return nullptr;
}

namespace {
// A library's puzzle classes and their rules: the catalogue read from it
// holds while these stay the same (a library gone and another made at the
// same address is told apart by its rules, which are new objects).
using Members = std::vector<std::pair<std::string, std::weak_ptr<const nlohmann::json>>>;

// The filter is the same as in the PuzzleCatalogue constructor and must stay so, or a changed
// puzzle class could go unnoticed. Weak pointers let the cache watch the rules without keeping
// them alive.
Members membersOf(const ContentLibrary& content) {
    Members out;
    for (const ClassHeading& h : content.withBehaviour()) {
        Kind kind;
        std::string name(h.name);
        if (puzzleKind(std::string(h.behaviour), kind)) out.emplace_back(name, content.get(name).rules);
    }
    return out;
}

bool same(const Members& a, const Members& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Locking both pointers keeps the objects alive while they are compared. Rules that are
        // gone give null and count as a change, which forces a new reading.
        auto x = a[i].second.lock(), y = b[i].second.lock();
        if (a[i].first != b[i].first || !x || x != y) return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<const PuzzleCatalogue> catalogueOf(const ContentLibrary& content) {
    struct Entry {
        Members members;
        std::shared_ptr<const PuzzleCatalogue> catalogue;
    };
    static std::mutex guard;
    static std::map<const ContentLibrary*, Entry> cache;
    Members now = membersOf(content);
    // The lock is held through the reading as well, so two threads asking at once do not both
    // build the catalogue. If the constructor throws, the cache keeps what it had.
    std::lock_guard<std::mutex> lock(guard);
    auto it = cache.find(&content);
    if (it != cache.end() && same(it->second.members, now)) return it->second.catalogue;
    auto catalogue = std::make_shared<const PuzzleCatalogue>(content);
    // This replaces an outdated entry for the same address; whoever still holds the earlier shared
    // pointer keeps a valid catalogue.
    cache[&content] = {std::move(now), catalogue};
    return catalogue;
}

int successDelayMs(Kind kind) { return kind == Kind::Dials || kind == Kind::Cells ? 200 : 300; }

}  // namespace kh::puzzle
