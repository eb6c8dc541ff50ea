/*
 * Writes a card and parses it back, then reads cards in foreign styles and refuses malformed ones.
 * Text values are escaped by the caller before add(), and firstText() undoes that; structured
 * values such as N go in with their semicolons bare, and components() splits them there. Parsing
 * gives a Result: either all cards of the text or an error.
 */
#include "plugins/device/VCard.h"

#include <gtest/gtest.h>

#include <string>

namespace tessera {
namespace {

TEST(VCard, ARoundTripKeepsEveryLineAndFoldsLongOnes) {
    VCard card;
    card.add("UID", "urn:uuid:1234");
    // The comma, semicolon, backslash and line break all have a meaning in the format, so this
    // name survives only if each is escaped and restored.
    card.add("FN", escapeVCardText("Lee, Ann; \"the\" second\\\nline"));
    // Not escaped on purpose: here the semicolons separate the components.
    card.add("N", "Lee;Ann;;;");
    card.add("TEL", "+86 139 1234 5678", {{"TYPE", "main-number"}, {"VALUE", "text"}});
    // The value takes 50 + 12 * 3 + 50 = 136 bytes, so it must be folded, and the first 75-byte
    // limit falls among the three-byte characters.
    const std::string long_name =
        std::string(50, 'a') + "张三丰张三丰张三丰张三丰" + std::string(50, 'b');
    // The colon and semicolon in the parameter would end it early if it were written without
    // quotes.
    card.add("X-LONG", escapeVCardText(long_name), {{"LABEL", "a:b;c"}});
    const std::string written = writeVCard(card);

    EXPECT_TRUE(written.starts_with("BEGIN:VCARD\r\nVERSION:4.0\r\n")) << written;
    EXPECT_TRUE(written.ends_with("END:VCARD\r\n"));
    size_t start = 0;
    while (start < written.size()) {
        size_t end = written.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        // The limit counts bytes, not characters, and leaves out the line end.
        EXPECT_LE(end - start, 75u) << written.substr(start, end - start);
        start = end + 2;
    }

    Result<std::vector<VCard>> read = parseVCards(written);
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read.value().size(), 1u);
    const VCard& back = read.value()[0];
    EXPECT_EQ(back.firstText("FN"), "Lee, Ann; \"the\" second\\\nline");
    EXPECT_EQ(back.firstText("X-LONG"), long_name);
    // Parameter names match in any case: it was added as LABEL.
    EXPECT_EQ(back.first("X-LONG")->parameter("label"), "a:b;c");
    EXPECT_EQ(back.first("TEL")->parameter("TYPE"), "main-number");
    // Trailing semicolons count, so three empty components follow the two names.
    EXPECT_EQ(back.first("N")->components(), (std::vector<std::string>{"Lee", "Ann", "", "", ""}));
}

TEST(VCard, ForeignCardsAreRead) {
    // Written elsewhere: LF line ends, a card with only N, lower-case names, a group,
    // a folded line, escaped commas and a second card in the same file.
    const std::string foreign =
        "BEGIN:VCARD\nVERSION:3.0\nn:Müller;Jörg\\, Jr.;;;\nitem1.TEL;type=CELL:+49 170\n"
        " 1234567\nEND:VCARD\n"
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Second\r\nEND:VCARD\r\n";
    Result<std::vector<VCard>> read = parseVCards(foreign);
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read.value().size(), 2u);
    const VCard& first = read.value()[0];
    // A card with only N gets no made-up FN.
    EXPECT_FALSE(first.first("FN"));
    // The escaped comma belongs to the text and comes back bare.
    EXPECT_EQ(first.first("N")->components()[1], "Jörg, Jr.");
    EXPECT_EQ(first.first("TEL")->group, "item1");
    // Unfolding removes the line break and the one blank after it, so 170 and 1234567 join without
    // a gap.
    EXPECT_EQ(first.firstText("TEL"), "+49 1701234567");
    EXPECT_EQ(read.value()[1].firstText("FN"), "Second");
}

TEST(VCard, BrokenInputIsRefused) {
    // The first seven are: no text, a card never closed, a line outside a card, a line without a
    // colon, a parameter without a property name, an unclosed quote, and an END without a BEGIN.
    const std::string cases[] = {
        "",
        "BEGIN:VCARD\r\nFN:Open\r\n",
        "FN:Outside\r\n",
        "BEGIN:VCARD\r\nFN\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\r\n;X=1:v\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\r\nFN;X=\"open:v\r\nEND:VCARD\r\n",
        "END:VCARD\r\n",
        std::string("BEGIN:VCARD\r\nFN:M\xFCller\r\nEND:VCARD\r\n"),  // Latin-1, not UTF-8
        "BEGIN:VCARD\r\nFN:A\0B\r\nEND:VCARD\r\n",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(parseVCards(text)) << text;
    }
    EXPECT_FALSE(parseVCards(std::string(kMaxVCardFileSize + 1, 'a')));
}

}  // namespace
}  // namespace tessera
