#pragma once
// Persistent key-value stores opened by name ("hallkey4445", "adFreeKTR").
// Writes go to an in-memory record; commit() puts the whole record on the
// device in one step, so a crash during a commit leaves the previous commit.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/value.h"

namespace kh {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<StoreValue> get(const std::string& key) const = 0;
    virtual void set(const std::string& key, StoreValue value) = 0;
    // Writes the in-memory record to the device. Returns false if that failed
    // (the in-memory record is kept either way).
    virtual bool commit() = 0;
    // Empties the store, in memory and on the device.
    virtual void clear() = 0;
    // The store holds no data at all.
    virtual bool empty() const = 0;
};

class StoreProvider {
public:
    virtual ~StoreProvider() = default;
    // Opens (or returns the already open) store of that name. Names are
    // letters and digits only; any other name throws std::invalid_argument.
    virtual KeyValueStore& open(const std::string& name) = 0;
};

bool isValidStoreName(const std::string& name);

// In-memory store: the test double, and what a front-end without a disk uses.
// "device" is a second map, so tests can tell committed from uncommitted data.
class MemoryStore : public KeyValueStore {
public:
    std::optional<StoreValue> get(const std::string& key) const override;
    void set(const std::string& key, StoreValue value) override;
    bool commit() override;
    void clear() override;
    bool empty() const override { return memory_.empty(); }

    const std::map<std::string, StoreValue>& device() const { return device_; }
    int commits() const { return commits_; }
    bool failCommits = false;

private:
    friend class MemoryStoreProvider;
    std::map<std::string, StoreValue> memory_;
    std::map<std::string, StoreValue> device_;
    int commits_ = 0;
};

class MemoryStoreProvider : public StoreProvider {
public:
    KeyValueStore& open(const std::string& name) override;
    MemoryStore* find(const std::string& name);
    // What the device holds and nothing more, as a relaunch finds it: each
    // store's committed data, in memory and on the device.
    std::unique_ptr<MemoryStoreProvider> committedCopy() const;

private:
    std::map<std::string, std::unique_ptr<MemoryStore>> stores_;
};

}  // namespace kh
