#pragma once
// The save folder on the browser's persistent storage (IndexedDB): read once before the first
// store opens, and copied back after every write the store makes. Where the browser cannot keep
// it (a private window), the game says so once and plays on with the folder in memory. One tab
// of the game keeps the save; a second one reads it and plays on without saving.
#include <functional>
#include <memory>
#include <string>

#include "platform/save_store.h"

namespace tg {

enum class SaveStorage {
    Loading,
    Persistent,
    MemoryOnly,
    OtherTab,  // another tab of the game keeps the save: this one read it and never writes it back
};

// Takes the save for this tab (a lock the browser frees when the tab goes), mounts the browser's
// storage at `dir` and reads back what it holds; `ready` runs once that is over, either way.
// Once per page.
void open_browser_saves(const std::string& dir, std::function<void(SaveStorage)> ready);
SaveStorage browser_save_storage();

// The store's backend, with a copy to the browser's storage after each of its writes.
std::unique_ptr<StoreBackend> persist_in_browser(std::unique_ptr<StoreBackend> backend);

// What the page runs when it is hidden or closed (the running session's flush); the copy it
// makes is then already on its way.
void set_page_leaving_flush(std::function<void()> flush);

}  // namespace tg
