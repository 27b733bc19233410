/*
 * Carries the game's storage, sound, network, link and host requests to the browser. Storage calls
 * go straight to localStorage and turn its exceptions into a null, a 0 or silence. The other
 * requests first update a C++ record or flag, then go through one dispatcher that looks up the
 * page's function by name. Network state flows the other way: the page reports it and a later poll
 * publishes it.
 */
#include "web/browser_services.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/error_line.h"
#include "platform/hint_page.h"

namespace {

// A key's value, or 0 when it has none or storage is switched off; the
// caller frees the text.
EM_JS(char*, kh_storage_read, (const char* key), {
    var value = null;
    try {
        // Merely reading the localStorage property can throw, so the lookup sits inside the try
        // too.
        value = globalThis.localStorage ? globalThis.localStorage.getItem(UTF8ToString(key)) : null;
    } catch (e) {
        value = null;
    }
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});

// 1 when the whole value was stored (one setItem: all or nothing).
EM_JS(int, kh_storage_write, (const char* key, const char* text), {
    try {
        globalThis.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        err("keyhole: cannot save " + UTF8ToString(key) + " in the browser's storage (" + e + ")");
        return 0;
    }
});

EM_JS(void, kh_storage_remove, (const char* key), {
    try {
        globalThis.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});

// The page's side of the services, when it is there.
EM_JS(void, kh_page_call, (const char* what, const char* text, int flag), {
    var page = Module["keyholePage"];
    var name = UTF8ToString(what);
    if (page && typeof page[name] === "function") page[name](UTF8ToString(text), flag);
});

EM_JS(int, kh_navigator_online, (), {
    return (typeof navigator === "undefined" || navigator.onLine === undefined || navigator.onLine) ? 1 : 0;
});

}  // namespace

namespace kh::web {

std::optional<std::string> LocalStorage::read(const std::string& key) const {
    char* text = kh_storage_read(key.c_str());
    // A stored empty text arrives as a one-byte buffer, not null, so it gives "" rather than
    // nullopt.
    if (!text) return std::nullopt;
    std::string value(text);
    std::free(text);
    return value;
}

bool LocalStorage::write(const std::string& key, const std::string& text) {
    return kh_storage_write(key.c_str(), text.c_str()) == 1;
}

void LocalStorage::remove(const std::string& key) { kh_storage_remove(key.c_str()); }

void PageSound::playOnce(const std::string& name) {
    played.push_back(name);
    kh_page_call("playOnce", name.c_str(), 0);
}

void PageSound::playLoop(const std::string& name) {
    // The prefix exists only in the record; the page gets the bare name.
    played.push_back("loop:" + name);
    kh_page_call("playLoop", name.c_str(), 0);
}

void PageSound::stopAll() {
    played.push_back("stop");
    kh_page_call("stopAll", "", 0);
}

// Both flags start equal, so the first poll raises nothing unless a report came in between.
BrowserNetwork::BrowserNetwork() : online_(kh_navigator_online() == 1), reported_(online_) {}

void BrowserNetwork::poll() {
    // Only the latest report counts: going offline and back between two polls raises no change.
    if (reported_ == online_) return;
    // Set before raiseChange() so that listeners reading interfaces() see the new state.
    online_ = reported_;
    raiseChange();
}

void NewTabOpener::open(const std::string& url) {
    // A refused address is neither recorded in opened nor passed to the page.
    if (!isOpenableAddress(url, "")) {
        errorLine("keyhole: cannot open " + url + ": only http:// and https:// addresses and the game's hint page are opened");
        return;
    }
    opened.push_back(url);
    kh_page_call("openUrl", url.c_str(), 0);
}

void PageHost::keepScreenOn(bool on) {
    screenOn_ = on;
    kh_page_call("keepScreenOn", "", on ? 1 : 0);
}

void PageHost::quit() {
    quitRequested_ = true;
    kh_page_call("quit", "", 0);
}

}  // namespace kh::web
