#include "platform/save_store.h"

#include <algorithm>
#include <utility>

namespace tg {

SaveStore::SaveStore(std::unique_ptr<StoreBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) return;
    if (backend_->set_aside_at_open()) file_event_ = SaveFileEvent::SetAsideAtStart;
    for (auto& [key, value] : backend_->load_all()) table_[std::move(key)].value = std::move(value);
}

SaveStore::~SaveStore() {
    // Quitting must not lose the last half second of progress.
    try {
        flush();
    } catch (...) {
    }
}

SaveStore::Entry& SaveStore::entry_for_write(std::string_view key) {
    auto it = table_.find(key);
    if (it == table_.end()) it = table_.emplace(std::string(key), Entry{}).first;
    Entry& entry = it->second;
    ++entry.version;
    if (!entry.dirty) {
        entry.dirty = true;
        dirty_.push_back(it->first);
    }
    return entry;
}

void SaveStore::set_int(std::string_view key, std::int32_t value) {
    entry_for_write(key).value.emplace(std::in_place_type<std::int32_t>, value);
}

void SaveStore::set_float(std::string_view key, float value) {
    entry_for_write(key).value.emplace(std::in_place_type<float>, value);
}

void SaveStore::set_string(std::string_view key, std::string_view value) {
    Entry& entry = entry_for_write(key);
    // Reuse the existing buffer: a text rewritten every frame should not allocate.
    if (entry.value) {
        if (auto* text = std::get_if<std::string>(&*entry.value)) {
            text->assign(value);
            return;
        }
    }
    entry.value.emplace(std::in_place_type<std::string>, value);
}

void SaveStore::delete_key(std::string_view key) {
    auto it = table_.find(key);
    if (it == table_.end() || !it->second.value) return;
    // The entry stays as a tombstone until the delete has been persisted.
    entry_for_write(key).value.reset();
}

const StoredValue* SaveStore::find(std::string_view key) const {
    auto it = table_.find(key);
    if (it == table_.end() || !it->second.value) return nullptr;
    return &*it->second.value;
}

std::int32_t SaveStore::get_int(std::string_view key) const {
    const StoredValue* value = find(key);
    const auto* v = value ? std::get_if<std::int32_t>(value) : nullptr;
    return v ? *v : 0;
}

float SaveStore::get_float(std::string_view key, float default_value) const {
    const StoredValue* value = find(key);
    const auto* v = value ? std::get_if<float>(value) : nullptr;
    return v ? *v : default_value;
}

std::string SaveStore::get_string(std::string_view key) const {
    const StoredValue* value = find(key);
    const auto* v = value ? std::get_if<std::string>(value) : nullptr;
    return v ? *v : std::string();
}

std::vector<std::pair<std::string, StoredValue>> SaveStore::entries() const {
    std::vector<std::pair<std::string, StoredValue>> out;
    out.reserve(table_.size());
    for (const auto& [key, entry] : table_)
        if (entry.value) out.emplace_back(key, *entry.value);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void SaveStore::report_failure(const std::string& text) {
    if (failure_reported_) return;
    failure_reported_ = true;
    if (error_sink_) error_sink_(text);
}

bool SaveStore::flush() {
    if (dirty_.empty() && !rewrite_all_) return true;
    return write_out();
}

bool SaveStore::write_out() {
    try {
        return write_once();
    } catch (const SaveFileLost& lost) {
        file_lost(lost);
    }
    // The backend holds a new, empty file now: everything goes into it at once.
    try {
        return write_once();
    } catch (const StoreError& e) {
        report_failure(std::string("could not save the game: ") + e.what());
        return false;
    }
}

void SaveStore::file_lost(const SaveFileLost& lost) {
    rewrite_all_ = true;
    if (file_event_ == SaveFileEvent::None) file_event_ = SaveFileEvent::WrittenAgain;
    if (error_sink_) error_sink_(lost.what());
}

// One write to the backend. Throws SaveFileLost; any other failure is reported and returns false.
bool SaveStore::write_once() {
    // Remember which version of each key went out; anything written after that (even from inside
    // the backend call) stays dirty for the next flush.
    const std::size_t gathered = dirty_.size();
    std::vector<std::uint32_t> versions;
    versions.reserve(gathered);
    std::vector<StoreChange> changes;
    changes.reserve(rewrite_all_ ? table_.size() : gathered);
    for (std::size_t i = 0; i < gathered; ++i) {
        const Entry& entry = table_.find(dirty_[i])->second;
        versions.push_back(entry.version);
        if (!rewrite_all_) changes.push_back(StoreChange{std::string(dirty_[i]), entry.value});
    }
    if (rewrite_all_) {
        // A new file holds nothing, so deleted keys need no tombstone there.
        for (const auto& [key, entry] : table_)
            if (entry.value) changes.push_back(StoreChange{key, entry.value});
    }

    if (backend_) {
        try {
            backend_->write(changes);
        } catch (const SaveFileLost&) {
            throw;
        } catch (const StoreError& e) {
            report_failure(std::string("could not save the game: ") + e.what());
            return false;
        }
    }
    failure_reported_ = false;
    rewrite_all_ = false;

    // Drop the persisted keys from the dirty list in place (keeping its capacity), and forget
    // tombstones whose delete is now on disk.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < dirty_.size(); ++i) {
        auto it = table_.find(dirty_[i]);
        if (i >= gathered || it->second.version != versions[i]) {
            dirty_[kept++] = dirty_[i];
            continue;
        }
        it->second.dirty = false;
        if (!it->second.value) table_.erase(it);  // dirty_[i] dangles from here on, never read again
    }
    dirty_.resize(kept);
    return true;
}

void SaveStore::checkpoint() {
    flush();
    if (!backend_) return;
    try {
        backend_->checkpoint();
    } catch (const SaveFileLost& lost) {
        // Found with nothing to write: the keys in memory are the save, so they go to the new file.
        file_lost(lost);
        write_out();
    } catch (const StoreError& e) {
        report_failure(std::string("could not save the game: ") + e.what());
    }
}

void SaveStore::tick(double unscaled_time) {
    if (unscaled_time < last_flush_time_) last_flush_time_ = unscaled_time;  // clock restarted
    if (dirty_.empty() || unscaled_time - last_flush_time_ < kFlushInterval) return;
    // Counts failed attempts too, so a broken disk is retried every interval, not every frame.
    last_flush_time_ = unscaled_time;
    flush();
}

}  // namespace tg
