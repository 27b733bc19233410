// Fuzz target: whatever a save store holds. An input starting with "{" is
// the store's entries (a JSON object of key -> boolean, number, text or list
// of those); any other input is a list of edits to a game saved halfway
// through (tests/data/fuzz/save/middle.json), so that most tries are saves
// that are nearly right. The game then starts over that store, offers it for continuing or keeps it
// aside, continues it when offered and plays on for a while. Anything the
// sanitizers catch on the way is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content.h"
#include "platform/doubles.h"
#include "platform/sim_ads.h"
#include "platform/store.h"
#include "shell/game.h"

namespace {

using nlohmann::json;

const kh::ContentLibrary& content() {
    static const kh::ContentLibrary lib = [] {
        kh::ContentLibrary l;
        l.loadDirectory(kh::defaultContentDir());
        l.validate();
        return l;
    }();
    return lib;
}

bool toScalar(const json& j, kh::Scalar& out) {
    if (j.is_null()) out = std::monostate{};
    else if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) out = j.get<std::int64_t>();
    else if (j.is_string()) out = j.get<std::string>();
    else return false;
    return true;
}

bool toStoreValue(const json& j, kh::StoreValue& out) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) out = j.get<std::int64_t>();
    else if (j.is_string()) out = j.get<std::string>();
    else if (j.is_array()) {
        kh::ScalarList list;
        for (auto& item : j) {
            kh::Scalar s;
            if (!toScalar(item, s)) return false;
            list.push_back(std::move(s));
        }
        out = std::move(list);
    } else {
        return false;
    }
    return true;
}

const json& halfwaySave() {
    static const json save = [] {
        std::ifstream in(std::string(KEYHOLE_FUZZ_DATA) + "/save/middle.json");
        return json::parse(in);
    }();
    return save;
}

// Each edit is ten bytes: which entry, what to do, and a number.
json edited(const std::uint8_t* data, std::size_t size) {
    json save = halfwaySave();
    std::vector<std::string> keys;
    for (auto& [k, v] : save.items()) keys.push_back(k);
    keys.push_back("lastFrame");
    keys.push_back("an unknown entry");
    for (std::size_t at = 0; at + 10 <= size; at += 10) {
        const std::string& key = keys[data[at] % keys.size()];
        std::int64_t n;
        std::memcpy(&n, data + at + 2, sizeof n);
        json& e = save[key];
        switch (data[at + 1] % 9) {
            case 0: e = n; break;
            case 1: e = (n & 1) != 0; break;
            case 2: e = std::to_string(n); break;
            case 3: e = nullptr; break;
            case 4: save.erase(key); break;
            case 5:  // one entry of a list
                if (e.is_array() && !e.empty()) e[static_cast<std::size_t>(n & 0xffff) % e.size()] = n >> 16;
                break;
            case 6:  // a list grows
                if (!e.is_array()) e = json::array();
                e.push_back(n);
                break;
            case 7:  // a list is cut short
                if (e.is_array()) e.erase(e.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(n & 0xffff) % (e.size() + 1)), e.end());
                break;
            case 8:  // an entry of another kind in a list
                if (e.is_array() && !e.empty()) e[static_cast<std::size_t>(n & 0xffff) % e.size()] = (n & 1) != 0;
                break;
        }
    }
    return save;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    json entries = size && data[0] == '{' ? json::parse(data, data + size, nullptr, false) : edited(data, size);
    if (!entries.is_object()) return 0;
    kh::Scheduler clock;
    kh::RecordingSound sound;
    kh::MemoryStoreProvider stores;
    kh::FakeNetwork network;
    kh::RecordingUrlOpener urls;
    kh::FakeHost host;
    host.os = "android";
    kh::SimulatedAdService ads(clock);
    kh::KeyValueStore& save = stores.open("hallkey4445");
    for (auto& [key, value] : entries.items()) {
        kh::StoreValue v;
        if (toStoreValue(value, v)) save.set(key, std::move(v));
    }
    save.commit();
    kh::Game game(content(), kh::Services{sound, stores, network, urls, host, ads}, clock);
    game.start();
    game.advance(7000);
    if (kh::Clip* load = game.scene.root().find("loadbtn"); load && load->visible && load->onClick) {
        kh::Rect b = load->stageBounds();
        game.scene.pointerDown(b.x + b.w / 2, b.y + b.h / 2);
        game.scene.pointerUp(b.x + b.w / 2, b.y + b.h / 2);
        // Ten minutes of play on the continued game: the clock, the
        // countdown and a save on the way to the background and back.
        game.advance(600000);
        game.deactivate();
        game.activate();
        game.advance(2000);
    }
    return 0;
}
