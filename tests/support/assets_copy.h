#pragma once
// A copy of the shipped assets in a temporary folder, for tests that break one file of the game's
// data without touching assets/.
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace tgtest {

class AssetsCopy {
public:
    AssetsCopy();
    const std::filesystem::path& path() const { return assets_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return assets_ / p; }
    // Replaces the first `find` in `file` (a path below the assets) with `with`; throws when the
    // file does not hold it, so a test never passes on an edit that did not happen.
    void replace(const std::string& file, const std::string& find, const std::string& with) const;
    void remove(const std::string& file) const;
    std::string text(const std::string& file) const;

private:
    TempDir dir_;
    std::filesystem::path assets_;
};

}  // namespace tgtest
