/*
 * Each store keeps two maps: reads and writes use the working one, and commit() copies it whole
 * over the device one, which is all that committedCopy() takes along.
 */
#include <cctype>
#include <stdexcept>

#include "platform/store.h"

namespace kh {

bool isValidStoreName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c)) return false;
    return true;
}

std::optional<StoreValue> MemoryStore::get(const std::string& key) const {
    auto it = memory_.find(key);
    if (it == memory_.end()) return std::nullopt;
    return it->second;
}

void MemoryStore::set(const std::string& key, StoreValue value) { memory_[key] = std::move(value); }

// A refused commit leaves both maps as they were, so the pending values stay readable and a later
// commit can still take them.
bool MemoryStore::commit() {
    if (failCommits) return false;
    device_ = memory_;
    ++commits_;
    return true;
}

// The device map is emptied at once, without a commit.
void MemoryStore::clear() {
    memory_.clear();
    device_.clear();
}

KeyValueStore& MemoryStoreProvider::open(const std::string& name) {
    if (!isValidStoreName(name)) throw std::invalid_argument("bad store name: " + name);
    auto& slot = stores_[name];
    if (!slot) slot = std::make_unique<MemoryStore>();
    return *slot;
}

MemoryStore* MemoryStoreProvider::find(const std::string& name) {
    auto it = stores_.find(name);
    return it == stores_.end() ? nullptr : it->second.get();
}

std::unique_ptr<MemoryStoreProvider> MemoryStoreProvider::committedCopy() const {
    auto copy = std::make_unique<MemoryStoreProvider>();
    for (const auto& [name, store] : stores_) {
        auto& slot = copy->stores_[name];
        slot = std::make_unique<MemoryStore>();
        // Both maps start from the device values, so uncommitted writes are missing from the copy.
        slot->memory_ = store->device_;
        slot->device_ = store->device_;
    }
    return copy;
}

}  // namespace kh
