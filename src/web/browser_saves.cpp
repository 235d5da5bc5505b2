/*
 * Tracks whether this tab keeps the save, and starts the copies to the browser's storage.
 * open_browser_saves starts the mount, and tg_browser_saves_loaded settles the state and runs the
 * callback. After that, writes through the wrapped backend reach persist, and
 * tg_browser_saves_persisted tells the queue when a copy ends, which may start another. One
 * BrowserSaves object holds all the state.
 */
#include "web/browser_saves.h"

#include <cstdio>

#include <emscripten.h>

#include "web/browser_sync.h"

// browser_services.js
extern "C" {
void tg_js_saves_mount(const char* dir);
void tg_js_saves_persist();
}

namespace tg {

namespace {

struct BrowserSaves {
    SaveStorage storage = SaveStorage::Loading;
    std::function<void(SaveStorage)> ready;
    SyncQueue queue;
    std::function<void()> leaving_flush;
};

BrowserSaves& saves() {
    static BrowserSaves s;
    return s;
}

void say(const std::string& line) { std::fprintf(stderr, "truckgame: %s\n", line.c_str()); }

void persist() {
    BrowserSaves& s = saves();
    // The storage is tested first, so without persistent storage the queue is never marked as
    // running a copy that nothing would finish.
    if (s.storage == SaveStorage::Persistent && s.queue.request()) tg_js_saves_persist();
}

}  // namespace

void open_browser_saves(const std::string& dir, std::function<void(SaveStorage)> ready) {
    // Kept before the mount starts, so the callback is in place however soon the answer comes.
    saves().ready = std::move(ready);
    tg_js_saves_mount(dir.c_str());
}

SaveStorage browser_save_storage() { return saves().storage; }

std::unique_ptr<StoreBackend> persist_in_browser(std::unique_ptr<StoreBackend> backend) {
    return std::make_unique<SyncedBackend>(std::move(backend), persist);
}

void set_page_leaving_flush(std::function<void()> flush) { saves().leaving_flush = std::move(flush); }

}  // namespace tg

extern "C" {

// The folder has been read back (ok 1; 2 when another tab of the game keeps it), or the
// browser's storage cannot be used (why).
EMSCRIPTEN_KEEPALIVE void tg_browser_saves_loaded(int ok, const char* why) {
    tg::BrowserSaves& s = tg::saves();
    // Only the first answer counts; a later one neither changes the state nor runs the callback
    // again.
    if (s.storage != tg::SaveStorage::Loading) return;
    if (ok == 2) {
        s.storage = tg::SaveStorage::OtherTab;
        std::printf("truckgame: the game is open in another tab, which keeps the save; this one plays without saving\n");
    } else if (ok) {
        s.storage = tg::SaveStorage::Persistent;
        std::printf("truckgame: saves are kept in this browser's storage\n");
    } else {
        s.storage = tg::SaveStorage::MemoryOnly;
        tg::say(std::string("this browser cannot keep the save (") + (why && *why ? why : "no storage") +
                "); the game plays on without saving between visits");
    }
    // The state is already set here, so the callback can read it through browser_save_storage.
    if (auto ready = std::move(s.ready)) ready(s.storage);
}

EMSCRIPTEN_KEEPALIVE void tg_browser_saves_persisted(int ok, const char* why) {
    auto report = [](const std::string& e) { tg::say("could not keep the save in this browser's storage: " + e); };
    if (tg::saves().queue.finished(ok != 0, why ? why : "", report)) tg_js_saves_persist();
}

EMSCRIPTEN_KEEPALIVE void tg_browser_page_leaving() {
    if (tg::saves().leaving_flush) tg::saves().leaving_flush();
}

}  // extern "C"
