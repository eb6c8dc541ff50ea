#include "util/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "TestFiles.h"

namespace tessera {
namespace {

TEST(Format, KeepsTheFormatTextAndFillsDirectivesInOrder) {
    EXPECT_EQ(format("if(%@!=null){%@(%d,%d,'%@');}", "uexA.cb", "uexA.cb", 1, -2, "x"),
              "if(uexA.cb!=null){uexA.cb(1,-2,'x');}");
    EXPECT_EQ(format("page loaded failed! Error - %@ %@", std::string("timeout"),
                     std::string_view("http://a/")),
              "page loaded failed! Error - timeout http://a/");
    EXPECT_EQ(format("%ld|%u|%zu|%s", 9000000000L, 7u, size_t{3}, "c"), "9000000000|7|3|c");
    EXPECT_EQ(format("document.body.style.fontSize=%dpx;", 18),
              "document.body.style.fontSize=18px;");
}

TEST(Format, WritesPercentSignsAndBooleansAndNumbers) {
    EXPECT_EQ(format("100%% of %d", 5), "100% of 5");
    EXPECT_EQ(format("no directives %%"), "no directives %");
    EXPECT_EQ(format("%d%d", true, false), "10");
    EXPECT_EQ(format("%f", 1.5), "1.500000");
    EXPECT_EQ(format("%@", 0.25), "0.25");
}

TEST(Format, SurplusDirectivesStayAsTheyAre) {
    // Fewer arguments than directives: the rest of the text is kept verbatim.
    EXPECT_EQ(format("%d and %d", 1), "1 and %d");
    EXPECT_EQ(format("%@"), "%@");
}

// GTK sets the C locale from the user's environment; under many locales C's printf
// writes a decimal comma, which would split one number argument of a statement in two.
TEST(Format, NumbersIgnoreTheUserLocale) {
    testing::TempDir locales;
    const std::string name = "de_DE.UTF-8";
    const std::string make =
        "localedef -i de_DE -f UTF-8 '" + locales.path() + "/" + name + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "localedef could not make a comma locale";
    const char* oldPath = std::getenv("LOCPATH");
    const std::string restorePath = oldPath ? oldPath : "";
    setenv("LOCPATH", locales.path().c_str(), 1);
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, name.c_str()), nullptr);
    char printed[32];
    std::snprintf(printed, sizeof printed, "%f", 1.5);
    const std::string formatted = format("f(%f,%@,%d)", 1.5, 0.25, 3);
    std::setlocale(LC_ALL, previous.c_str());
    if (oldPath) {
        setenv("LOCPATH", restorePath.c_str(), 1);
    } else {
        unsetenv("LOCPATH");
    }
    // The locale really writes a comma, so the check below means something.
    EXPECT_EQ(std::string(printed), "1,500000");
    EXPECT_EQ(formatted, "f(1.500000,0.25,3)");
}

}  // namespace
}  // namespace tessera
