#pragma once
// The saved game in the "hallkey4445" store: saving, continuing, and the
// check of a stored game at start. Implemented in state/save_load.cpp.
#include <cstdint>

#include "shell/game_part.h"

namespace kh {

class KeyValueStore;

class SaveSlot : public GamePart {
public:
    using GamePart::GamePart;

    // Opens the store for the run and checks what it holds (at start).
    void open();
    void save();
    void load();
    void clear();
    bool empty() const;
    std::int64_t storedLastFrame() const;  // 0 when absent or not a number
    void storeLastFrame(std::int64_t frame);  // in memory; reaches the device at the next save
    bool broken() const { return broken_; }
    // Checks the stored game: an entry of the wrong kind, or values that do
    // not fit the game (state/save_check.h) make it broken (reported, kept
    // aside, and not offered for continuing). Returns whether it can be continued.
    bool check();

private:
    KeyValueStore* store_ = nullptr;
    bool broken_ = false;
};

}  // namespace kh
