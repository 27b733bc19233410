#pragma once
// Persistent stores kept as one text value per store name, for platforms whose
// storage is a flat map of strings (the browser's localStorage).
//
// A store's whole record is one JSON document under its name:
//   {"version": 1, "entries": {"key": value, ...}}
// where a value is true/false, an integer, a string, or a list of
// null (absent) / true / false / integers / strings. commit() writes the whole
// document with one write, so a commit lands entirely or not at all.
//
// A value under the store's name that is not such a document is reported with
// one line, kept aside under "<name>.broken" (or .broken.1, ...) and the store
// starts empty: a bad save never stops the game.
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/store.h"
#include "platform/value.h"

namespace kh {

// A flat map of strings on the device.
class TextBackend {
public:
    virtual ~TextBackend() = default;
    virtual std::optional<std::string> read(const std::string& key) const = 0;
    // False when the device refused (full, or storage switched off).
    virtual bool write(const std::string& key, const std::string& text) = 0;
    virtual void remove(const std::string& key) = 0;
    // Where the values live, for messages ("the browser's storage").
    virtual std::string where() const = 0;
};

// The backend in memory: for tests, and to show what a device would hold.
class MemoryTextBackend : public TextBackend {
public:
    std::optional<std::string> read(const std::string& key) const override;
    bool write(const std::string& key, const std::string& text) override;
    void remove(const std::string& key) override { values.erase(key); }
    std::string where() const override { return "memory"; }

    std::map<std::string, std::string> values;
    bool failWrites = false;
    int writes = 0;
};

inline constexpr int kTextStoreVersion = 1;

// The document for a record, and back. decode returns nullopt with why set
// when the text is not a store document of this version.
std::string encodeStoreDocument(const std::map<std::string, StoreValue>& record);
std::optional<std::map<std::string, StoreValue>> decodeStoreDocument(const std::string& text, std::string& why);

class TextStore : public KeyValueStore {
public:
    // Problems are reported on REPORT, or as an error line (platform/error_line.h) when null.
    TextStore(TextBackend& backend, std::string name, std::ostream* report);

    std::optional<StoreValue> get(const std::string& key) const override;
    void set(const std::string& key, StoreValue value) override { memory_[key] = std::move(value); }
    bool commit() override;
    void clear() override;
    bool empty() const override { return memory_.empty(); }

    // False when a damaged value could not be kept aside: then nothing is
    // written over it and commits fail.
    bool usable() const { return usable_; }

private:
    void load();

    TextBackend& backend_;
    std::string name_;
    std::ostream* report_;
    std::map<std::string, StoreValue> memory_;
    bool usable_ = true;
};

class TextStoreProvider : public StoreProvider {
public:
    explicit TextStoreProvider(TextBackend& backend) : backend_(backend), report_(nullptr) {}
    TextStoreProvider(TextBackend& backend, std::ostream& report) : backend_(backend), report_(&report) {}

    KeyValueStore& open(const std::string& name) override;

private:
    TextBackend& backend_;
    std::ostream* report_;  // null: error lines
    std::map<std::string, std::unique_ptr<TextStore>> stores_;
};

}  // namespace kh
