/*
 * Creates a uniquely named folder and deletes it on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tgtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "truckgame-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace tgtest
