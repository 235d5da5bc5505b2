/*
 * Copies the shipped assets into a temporary folder and edits only that copy. An edit throws when
 * its target is missing.
 */
#include "support/assets_copy.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "session/session_config.h"

namespace tgtest {

// dir_ is declared before assets_, so the temporary folder already exists when its path is used
// here.
AssetsCopy::AssetsCopy() : assets_(dir_ / "assets") {
    std::filesystem::copy(tg::assets_dir(), assets_, std::filesystem::copy_options::recursive);
}

std::string AssetsCopy::text(const std::string& file) const {
    std::ifstream in(assets_ / file, std::ios::binary);
    if (!in) throw std::runtime_error("no file " + (assets_ / file).string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AssetsCopy::replace(const std::string& file, const std::string& find, const std::string& with) const {
    std::string t = text(file);
    auto at = t.find(find);
    if (at == std::string::npos) throw std::runtime_error(file + " holds no " + find);
    t.replace(at, find.size(), with);
    // The whole text is in memory by now, so truncating loses nothing; binary mode keeps line
    // endings as they were.
    std::ofstream(assets_ / file, std::ios::binary | std::ios::trunc) << t;
}

void AssetsCopy::remove(const std::string& file) const {
    if (!std::filesystem::remove(assets_ / file)) throw std::runtime_error("no file " + (assets_ / file).string());
}

}  // namespace tgtest
