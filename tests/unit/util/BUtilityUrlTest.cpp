/*
 * Checks how BUtility builds and escapes URLs: joining a relative text to a base page, finding the
 * last occurrence of a character, and percent-escaping. The helpers work on plain text, so no
 * environment is set up; the only side effect looked at is the line makeUrl writes to the console.
 * Results that cannot be given show up as nullopt from makeUrl and as INT_MAX from lastIndexOf.
 */
#include <gtest/gtest.h>

#include <climits>

#include "../widget/WidgetTestSupport.h"
#include "util/BUtility.h"

namespace tessera {
namespace {

TEST(BUtilityUrl, MakeUrlResolvesAgainstTheBase) {
    struct Case {
        const char* base;
        const char* relative;
        const char* expected;
    };
    // The file name of the base is dropped first, then each leading ../ takes away one folder.
    // /app/page.html has a single folder, so ../ and ../../ both end at the root: surplus steps
    // stop there and never eat into the host.
    const Case cases[] = {
        {"http://host/app/page.html", "img/a.png", "http://host/app/img/a.png"},
        {"http://host/app/page.html", "/img/a.png", "http://host/img/a.png"},
        {"http://host/app/page.html", "../a.png", "http://host/a.png"},
        {"http://host/app/page.html", "../../a.png", "http://host/a.png"},
        {"http://host/a/b/page.html", "../x", "http://host/a/x"},
        {"http://host/a/b/page.html", "../../../../../x", "http://host/x"},
        {"http://host/a/b/page.html", "a/../b", "http://host/a/b"},  // a/../b counts one step
        {"http://host", "/x.png", "http://host/x.png"},
        {"http://host", "x.png", "http://host/x.png"},
        // Secure pages resolve host-root paths like any web page.
        {"https://host/app/page.html", "/img/a.png", "https://host/img/a.png"},
        {"https://host/app/page.html", "img/a.png", "https://host/app/img/a.png"},
        {"file:///R/widget/index.html", "data/a.txt", "file:///R/widget/data/a.txt"},
        {"file:///R/widget/index.html", "../x.txt", "file:///R/x.txt"},
        {"file:///R/widget/index.html", "../../x.txt", "file:///x.txt"},
        {"file:///R/widget/index.html", "../../../../x.txt", "file:///x.txt"},
        {"file:///R/widget/index.html", "", "file:///R/widget/"},
        // Texts that name their own place are left alone.
        {"file:///R/widget/index.html", "wgt://a", "wgt://a"},
        {"file:///R/widget/index.html", "res://a", "res://a"},
        {"file:///R/widget/index.html", "wgts://a", "wgts://a"},
        {"file:///R/widget/index.html", "https://h/x", "https://h/x"},
        {"file:///R/widget/index.html", "http://h/x", "http://h/x"},
        {"file:///R/widget/index.html", "file:///D/a.txt", "file:///D/a.txt"},
    };
    // Has to exist before the loop, since the console line checked at the end is written while the
    // first case runs.
    testing::ConsoleCapture console;
    for (const Case& c : cases) {
        EXPECT_EQ(BUtility::makeUrl(std::string(c.base), std::string(c.relative)),
                  std::optional<std::string>(c.expected))
            << c.base << " + " << c.relative;
    }
    EXPECT_TRUE(console.contains("inbaseUrl out=http://host/app/img/a.png"));
}

TEST(BUtilityUrl, MakeUrlNeedsBothTexts) {
    // A missing text gives no result at all. That differs from an empty relative text, which gives
    // the folder of the base in the table above.
    EXPECT_EQ(BUtility::makeUrl(std::nullopt, std::string("a")), std::nullopt);
    EXPECT_EQ(BUtility::makeUrl(std::string("http://h/p"), std::nullopt), std::nullopt);
}

TEST(BUtilityUrl, LastIndexOfIsOneBased) {
    // The last slash of "a/b/" has index 3 and is reported as 4, which is also the length of the
    // text up to and including it. Not found is INT_MAX, so callers must test for it before using
    // the result as a length.
    EXPECT_EQ(BUtility::lastIndexOf("a/b/", '/'), 4);
    EXPECT_EQ(BUtility::lastIndexOf("/", '/'), 1);
    EXPECT_EQ(BUtility::lastIndexOf("abc", '/'), INT_MAX);
    EXPECT_EQ(BUtility::lastIndexOf("", '/'), 2147483647);
    EXPECT_EQ(BUtility::lastIndexOf("\xC3\xA9/x", '/'), 3);  // counts bytes
}

TEST(BUtilityUrl, StringToUrlEscapesOnlyWhatCannotStandInAUrl) {
    // The space is escaped, but the %20 already there stays and does not become %2520. The
    // characters ?, =, & and # keep their meaning as separators.
    EXPECT_EQ(BUtility::stringToUrl("http://h/a b.html?x=1&y=%20#f"),
              "http://h/a%20b.html?x=1&y=%20#f");
    // Escaping works byte by byte: é is the two bytes C3 A9 and so becomes two escapes.
    EXPECT_EQ(BUtility::stringToUrl("file:///R/\xC3\xA9t\xC3\xA9.html"),
              "file:///R/%C3%A9t%C3%A9.html");
    EXPECT_EQ(BUtility::stringToUrl("a\"<>\\^`{|}"), "a%22%3C%3E%5C%5E%60%7B%7C%7D");
}

}  // namespace
}  // namespace tessera
