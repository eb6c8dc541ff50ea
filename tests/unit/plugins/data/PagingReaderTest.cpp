#include "plugins/data/PagingReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PluginHarness.h"

namespace tessera {
namespace {

// One reader call and what it must give: the text (no value for nothing) and where the
// reader stands afterwards.
struct Step {
    ReaderDirection direction;
    int len;
    // No value means that the end was reached. An empty text means that bytes were there but none
    // could be decoded.
    std::optional<std::string> text;
    // Counted in bytes of the file, not of the returned text, which may be shorter or hold added
    // markup.
    int32_t offset;
    // Used by Percent steps only.
    int percent = 0;
};

struct BoundaryCase {
    const char* name;
    std::string file;
    std::vector<Step> steps;
};

const std::string kEuro = "\xE2\x82\xAC";      // three bytes
const std::string kGrin = "\xF0\x9F\x98\x80";  // four bytes
const std::string kTwo = "\xC3\xA9";           // two bytes

TEST(PagingReader, MultiByteBoundaries) {
    using D = ReaderDirection;
    // In the first case four bytes from 0 are "ab" and two bytes of the euro sign, so the reader
    // gives "ab" and stops at 2. In the percent case 10 % of 12 bytes falls inside the first
    // character, so reading starts at 0. Going back from 14 skips the last chunk of 5 and 4 more
    // to reach 5, inside the euro sign at 4 to 6, so it starts at 4 and ends at 8. The NUL case
    // passes its length, 6, because the text would otherwise end at the NUL.
    const std::vector<BoundaryCase> cases = {
        {"a three-byte character cut at the end waits for the next chunk",
         "ab" + kEuro + "cd",
         {{D::Next, 4, "ab", 2},
          {D::Next, 4, kEuro + "c", 6},
          {D::Next, 4, "d", 7},
          {D::Next, 4, std::nullopt, 7}}},
        {"a two-byte character cut at the end",
         "abc" + kTwo + kTwo,
         {{D::Next, 4, "abc", 3}, {D::Next, 4, kTwo + kTwo, 7}}},
        {"a four-byte character cut at the end",
         "abcdef" + kGrin,
         {{D::Next, 8, "abcdef", 6}, {D::Next, 8, kGrin, 10}}},
        {"a percent start inside a character steps back to its start",
         kEuro + kEuro + kEuro + kEuro,
         {{D::Percent, 6, kEuro + kEuro, 6, 10}}},
        {"going back lands inside a character and is repaired",
         "abcd" + kEuro + "efghijklmn",
         {{D::Next, 3, "abc", 3},
          {D::Next, 3, "d", 4},
          {D::Next, 5, kEuro + "ef", 9},
          {D::Next, 5, "ghijk", 14},
          {D::Previous, 4, kEuro + "e", 8}}},
        {"a chunk too short for a four-byte character grows to hold it",
         "a" + kGrin + "b",
         {{D::Next, 3, "a", 1}, {D::Next, 3, "a" + kGrin, 5}, {D::Next, 3, "b", 6}}},
        {"NULs and carriage returns are left out, line feeds become breaks",
         std::string("a\0b\r\nc", 6),
         {{D::Next, 10, "ab<br/>&nbsp;&nbsp;c", 6}}},
        {"bytes that never decode give an empty text and the reader stays",
         std::string(80, '\xFF'),
         {{D::Next, 10, "", 0}, {D::Next, 10, "", 0}}},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestPlatform test;
        std::string path = test.home() + "/Documents/book.txt";
        testing::writeFile(path, c.file);
        // Fresh for each case but kept over its steps, as every step goes on from the last.
        ReaderState state;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            std::optional<std::string> text = step.direction == D::Percent
                                                  ? readPercent(path, state, step.percent, step.len)
                                                  : readFilp(path, state, step.direction, step.len);
            EXPECT_EQ(text, step.text);
            EXPECT_EQ(state.offset, step.offset);
            // Both offsets must agree after every step.
            EXPECT_EQ(state.OS_offset, step.offset);
        }
    }
}

TEST(PagingReader, PreviousMovesOverTheLastChunkAndOneMore) {
    testing::TestPlatform test;
    std::string path = test.home() + "/Documents/digits.txt";
    testing::writeFile(path, "0123456789abcdefghij");
    ReaderState state;
    EXPECT_EQ(readFilp(path, state, ReaderDirection::Next, 5), "01234");
    EXPECT_EQ(readFilp(path, state, ReaderDirection::Next, 5), "56789");
    EXPECT_EQ(readFilp(path, state, ReaderDirection::Next, 5), "abcde");
    // Previous needs the length of the last chunk: from 15 it goes back 5 for that chunk and 5 for
    // the new one, reads from 5 and ends at 10.
    EXPECT_EQ(state.currentLength, 5);
    EXPECT_EQ(readFilp(path, state, ReaderDirection::Previous, 5), "56789");
    EXPECT_EQ(readFilp(path, state, ReaderDirection::Previous, 5), "01234");
    // Back from the first chunk reads it again from 0.
    EXPECT_EQ(readFilp(path, state, ReaderDirection::Previous, 5), "01234");
    EXPECT_EQ(state.offset, 5);
}

}  // namespace
}  // namespace tessera
