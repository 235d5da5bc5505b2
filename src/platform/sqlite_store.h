#pragma once
// The file-backed save: one SQLite file in the data folder. The SQLite headers stay in the .cpp.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/save_store.h"

namespace tg {

// Opens (or creates) the save file. A file that SQLite reports as corrupt or not a database is
// renamed aside with its -wal and -shm files (reported through `log`) and a fresh one is created.
// A save held by another running game, a read-only or full disk throws StoreError with a clear text.
std::unique_ptr<StoreBackend> open_sqlite_store(const std::filesystem::path& file,
                                                std::function<void(const std::string&)> log = {});

}  // namespace tg
