// Replays every input kept in tests/fuzz_cases/TARGET through the fuzz target built into this
// test, in every build: a kept input that crashes or trips a check again fails the suite.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> kept_cases() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(TG_FUZZ_CASES_DIR))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FuzzReplay, EveryKeptInputRunsClean) {
    auto cases = kept_cases();
    ASSERT_FALSE(cases.empty()) << "no inputs kept in " << TG_FUZZ_CASES_DIR;
    for (const auto& file : cases) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

}  // namespace
