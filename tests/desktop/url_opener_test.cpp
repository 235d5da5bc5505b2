/*
 * Checks which addresses count as web addresses and how the opener program is run with one. The
 * run uses a small shell script in a temporary directory as the opener; it writes down its
 * arguments, which the test then compares with the address passed in. Refusals and failed starts
 * are checked through the return value and the log.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "desktop/url_opener.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAndNoBlanks) {
    // The scheme matches in either letter case, and the host may be neither empty nor start with a
    // dash, which a program could read as an option. Blanks, control characters and bytes outside
    // ASCII fail wherever they stand, while their percent-escaped forms pass.
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=1&c=2#top", true},
        {"https://example.com/$(touch${IFS}x);`id`'\"", true},  // odd, but harmless as one argument
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"market://details?id=x", false},
        {"https://", false},
        {"https:///path", false},
        {"https://-oProxyCommand=x", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\xe2\x80\xae/moc.evil", false},  // a right-to-left override
        {"https://ex\xc3\xa4mple.com/", false},
        {"https://example.com/%E2%80%AE", true},  // the same, escaped, reads as what it is
        {"https://example.com/~a_b-c.d!*'()", true},
        {"", false},
        {"example.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::is_web_address(c.url), c.ok) << c.url;
}

// The opener gets the address as its one and only argument, however it reads to a shell.
TEST(UrlOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    tgtest::TempDir dir;
    auto script = dir / "opener";
    auto out = dir / "args";
    {
        // The inner block closes the stream, so the script is complete on disk before it is made
        // executable and run.
        std::ofstream s(script);
        // One line is printed per argument, so an address split in two would show up as an extra
        // line.
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    tg::Log log;
    tg::UrlOpener opener(log, script.string());
    // A shell that expanded this text would create the file "pwned"; its absence at the end shows
    // that nothing did.
    const std::string url = "https://example.com/?q=$(touch${IFS}" + (dir / "pwned").string() + ")&x=1;echo";
    ASSERT_TRUE(opener.open(url));
    // The script writes from a process of its own, so its output is read only after this call.
    opener.reap(true);
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(UrlOpener, RefusesOtherAddressesAndReportsAMissingOpener) {
    tg::Log log;
    tgtest::TempDir dir;
    // No file exists at this path, but the log text checked below shows that the address itself
    // was the reason for refusing.
    tg::UrlOpener refusing(log, (dir / "never-run").string());
    EXPECT_FALSE(refusing.open("file:///etc/passwd"));
    EXPECT_TRUE(log.contains("refused to open \"file:///etc/passwd\": only http and https addresses of printable "
                             "ASCII are opened"));
    // The newline tries to start a second, made-up log entry. The log must show it as \x0A, and
    // the other bytes in hex too, so the refusal stays on one line.
    EXPECT_FALSE(refusing.open("https://example.com/\n[    0.00] opened https://x\xe2\x80\xae"));
    EXPECT_EQ(log.lines().back().text,
              "refused to open \"https://example.com/\\x0A[    0.00] opened https://x\\xE2\\x80\\xAE\": only http and "
              "https addresses of printable ASCII are opened");

    // Here the address is acceptable and the program is absent, so open must return false and
    // leave an error as the last log line.
    tg::UrlOpener missing(log, (dir / "no-such-opener").string());
    EXPECT_FALSE(missing.open("https://example.com"));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().level, tg::LogLevel::Error);
}

}  // namespace
