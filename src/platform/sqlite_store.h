#pragma once
// The file-backed save: one SQLite file in the data folder. The SQLite headers stay in the .cpp.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/save_store.h"

namespace tg {

// How the save keeps a write whole until it is done.
//  WriteAhead: a -wal file beside the save; the save is the file and its -wal together.
//  Rollback:   a -journal that is empty whenever no write is under way, so between writes the save
//              file alone is the whole save. The browser copies the folder to its own storage file
//              by file between frames, and only this way is every copy a whole save.
enum class SaveJournal { WriteAhead, Rollback };

#ifdef __EMSCRIPTEN__
inline constexpr SaveJournal kPlatformSaveJournal = SaveJournal::Rollback;
#else
inline constexpr SaveJournal kPlatformSaveJournal = SaveJournal::WriteAhead;
#endif

// Opens (or creates) the save file. A file that SQLite reports as corrupt or not a database is
// renamed aside with its -wal, -shm and -journal files (reported through `log`) and a fresh one is created.
// A save held by another running game, a read-only or full disk throws StoreError with a clear text.
std::unique_ptr<StoreBackend> open_sqlite_store(const std::filesystem::path& file,
                                                std::function<void(const std::string&)> log = {},
                                                SaveJournal journal = kPlatformSaveJournal);

}  // namespace tg
