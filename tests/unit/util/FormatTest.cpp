#include "util/Format.h"

#include <gtest/gtest.h>

#include <optional>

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

}  // namespace
}  // namespace tessera
