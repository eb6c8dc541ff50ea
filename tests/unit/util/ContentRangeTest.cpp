/*
 * Checks that parseContentRange turns the text of a Content-Range header into first byte, last
 * byte and total, and gives nullopt for whatever does not follow that form.
 */
#include "util/ContentRange.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(ContentRange, ReadsByteRangesAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<ContentRange> expected;
    };
    // Stands for a number written as a star, that is, unknown. A range with empty members is still
    // a successful reading, unlike an expected nullopt, which means the text was refused.
    const std::optional<uint64_t> none;
    // Positions count from 0, so with a total of 10 the last possible byte is 9 and 0-10/10 is
    // refused. The case with the huge numbers has the largest 64-bit total and the byte just
    // before it, so the check must not overflow there.
    for (const Case& c : {
             Case{"bytes 600-999/1000", ContentRange{600, 999, 1000}},
             Case{"  BYTES 0-0/1 ", ContentRange{0, 0, 1}},
             Case{"bytes 5-9/*", ContentRange{5, 9, none}},
             Case{"bytes */1000", ContentRange{none, none, 1000}},
             Case{
                 "bytes 18446744073709551614-18446744073709551614/18446744073709551615",
                 ContentRange{18446744073709551614u, 18446744073709551614u, 18446744073709551615u}},
             Case{"bytes 0-18446744073709551616/*", std::nullopt},  // does not fit
             Case{"bytes 9-5/10", std::nullopt},                    // backwards
             Case{"bytes 0-10/10", std::nullopt},                   // past the end
             Case{"items 0-1/2", std::nullopt},
             Case{"bytes=0-1/2", std::nullopt},
             Case{"bytes 0-1", std::nullopt},
             Case{"bytes -1/2", std::nullopt},
             Case{"bytes 0-1/2x", std::nullopt},
             Case{"bytes */*", std::nullopt},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(parseContentRange(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace tessera
