#pragma once
// A fresh folder per test case, removed afterwards. Tests run in parallel, so never share one.
#include <filesystem>

namespace tgtest {

// A temporary folder that is removed with its contents when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

}  // namespace tgtest
