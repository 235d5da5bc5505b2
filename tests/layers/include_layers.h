#pragma once
// Which folder of src/ may include which: the layers' direction, checked include by include, since
// every layer compiles against the one src/ include root and a wrong include would still build.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tgtest {

// For each folder of src/, the folders its files may include (its own always).
using LayerTable = std::map<std::string, std::set<std::string>>;

const LayerTable& allowed_includes();

struct BadInclude {
    std::filesystem::path file;  // relative to the scanned root
    int line = 0;
    std::string from, to;        // folders
    // FILE:LINE: folder X may not include folder Y
    std::string message() const;
};

struct IncludeScan {
    int files = 0;
    std::vector<BadInclude> bad;
};

// Every #include of a src/ folder in the sources under `root`: "folder/...", "../folder/..." and
// <folder/...> by the folder they name, a bare "name.h" as the includer's own folder.
IncludeScan check_includes(const std::filesystem::path& root, const LayerTable& table);

}  // namespace tgtest
