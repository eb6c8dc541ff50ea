#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/im/LibJabber.h"
#include "plugins/im/SIxmlParser.h"
#include "plugins/im/dataPackage.h"

namespace tessera {
namespace {

// The stream element stays open for the whole session, and the stanzas are its children. That is
// why this header alone is valid input and already gives the first event.
const std::string kHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='localhost'>";

// Feeds the pieces in order and collects the events of all of them in one list. wellFormed becomes
// false if any piece was refused.
std::vector<SIxmlParser::Event> feedAll(SIxmlParser& parser, const std::vector<std::string>& pieces,
                                        bool* wellFormed = nullptr) {
    std::vector<SIxmlParser::Event> events;
    bool ok = true;
    for (const std::string& piece : pieces) {
        // The call stands before && so that each piece is fed even after one has failed. The other
        // way round, the rest would be skipped.
        ok = parser.GetArrayByPaserXML(piece, events) && ok;
    }
    if (wellFormed) {
        *wellFormed = ok;
    }
    return events;
}

// However the stream is cut into reads (here: every byte alone, and two stanzas in one
// read that starts with a presence), the same stanzas come out, whole.
TEST(SIxmlParser, StanzasComeOutWholeHoweverTheStreamIsCut) {
    // Three stanzas, which with the opening of the stream make the four events expected below.
    const std::string stanzas =
        "<presence from='a@localhost/vorn'/>"
        "<message from='a@localhost/vorn' id='m_1'><body>a&amp;b &lt;中&gt;</body>"
        "<x xmlns='jabber:x:event'><composing/></x></message>"
        "<message from='b@localhost/vorn' id='m_2'><body>two</body></message>";
    std::vector<std::vector<std::string>> cuts;
    cuts.push_back({kHeader + stanzas});
    cuts.push_back({kHeader, stanzas});
    std::vector<std::string> bytes;
    // Goes byte by byte, so the three-byte character is split over three calls, as are tags and
    // entities.
    for (char c : kHeader + stanzas) {
        bytes.emplace_back(1, c);
    }
    cuts.push_back(bytes);
    for (const auto& cut : cuts) {
        SIxmlParser parser;
        bool wellFormed = false;
        std::vector<SIxmlParser::Event> events = feedAll(parser, cut, &wellFormed);
        EXPECT_TRUE(wellFormed);
        ASSERT_EQ(events.size(), 4u) << cut.size();
        EXPECT_EQ(events[0].kind, SIxmlParser::Event::Kind::StreamOpened);
        EXPECT_EQ(events[0].element.attribute("id"), "s1");
        EXPECT_EQ(events[1].element.name, "presence");
        SIStanza first = SIxmlParser::readStanza(events[2].element, "localhost");
        // The type 5 stands for a message; the offer further down is an iq and gives 2.
        EXPECT_EQ(first.xmlType, 5);
        // Entities are already resolved, so the body is plain text.
        EXPECT_EQ(first.nBody, "a&b <中>");
        // For a received message nDest holds the address it came from.
        EXPECT_EQ(first.nDest, "a@localhost/vorn");
        EXPECT_EQ(SIxmlParser::readStanza(events[3].element, "localhost").nBody, "two");
    }
}

TEST(SIxmlParser, TheEndOfTheStreamAndFaultsAreReported) {
    SIxmlParser parser;
    bool wellFormed = false;
    auto events =
        feedAll(parser, {kHeader, "<iq type='result' id='3'/></stream:stream>"}, &wellFormed);
    EXPECT_TRUE(wellFormed);
    // The opening, the iq and the end of the stream, which is an event of its own and not a fault.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].kind, SIxmlParser::Event::Kind::StreamClosed);

    // Entities are refused, like everywhere else in the system.
    SIxmlParser hostile;
    feedAll(hostile, {"<?xml version='1.0'?><!DOCTYPE s [<!ENTITY a 'aaaa'>]><s>&a;</s>"},
            &wellFormed);
    EXPECT_FALSE(wellFormed);

    SIxmlParser broken;
    events = feedAll(broken, {kHeader + "<message><body>x</oops>"}, &wellFormed);
    EXPECT_FALSE(wellFormed);
    // Only the opened stream comes out. The message with the wrong end tag is not delivered in
    // part.
    EXPECT_EQ(events.size(), 1u);
}

TEST(SIxmlParser, FileTransferStanzasAreRead) {
    SIxmlParser parser;
    auto events = feedAll(
        parser, {kHeader,
                 "<iq type='set' id='7' from='alice@localhost/vorn' to='bob@localhost/vorn'>"
                 "<si xmlns='http://jabber.org/protocol/si' id='4' mime-type='text/plain' "
                 "profile='http://jabber.org/protocol/si/profile/file-transfer'>"
                 "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='a b.txt' "
                 "size='1025'/></si></iq>"
                 "<iq type='set' id='9' from='alice@localhost/vorn'><data "
                 "xmlns='http://jabber.org/protocol/ibb' seq='65535' sid='4'>AAEC</data></iq>"});
    ASSERT_EQ(events.size(), 3u);
    SIStanza offer = SIxmlParser::readStanza(events[1].element, "localhost");
    EXPECT_EQ(offer.xmlType, 2);
    // Tells what the iq carries: 1 for the file offer, 3 for a block of data.
    EXPECT_EQ(offer.iqSet.element, 1);
    // The domain and resource are cut off here, while a message keeps the full address.
    EXPECT_EQ(offer.iqSet.from, "alice");
    EXPECT_EQ(offer.iqSet.si.fileName, "a b.txt");
    EXPECT_EQ(offer.iqSet.si.fileSize, 1025);
    SIStanza data = SIxmlParser::readStanza(events[2].element, "localhost");
    EXPECT_EQ(data.iqSet.element, 3);
    // The highest number that fits 16 bits must come out as it is, not as -1.
    EXPECT_EQ(data.iqSet.data.seq, 65535);
    // The block is still Base64 text at this stage.
    EXPECT_EQ(data.iqSet.data.value, "AAEC");
}

// A server that nests 350,000 elements in one message (2.4 MB, each tag counted small)
// ends the stream at the depth limit; a tree that deep, built by hand, is destroyed
// without using the stack for each level.
TEST(SIxmlParser, DeepNestingEndsTheStreamAndDeepTreesDieWithoutRecursion) {
    constexpr size_t kLevels = 350000;
    std::string opening, closing;
    opening.reserve(kLevels * 3);
    for (size_t i = 0; i < kLevels; ++i) {
        opening += "<a>";
        closing += "</a>";
    }
    SIxmlParser parser;
    bool wellFormed = true;
    auto events =
        feedAll(parser, {kHeader, "<message from='x@localhost'>", opening, closing, "</message>"},
                &wellFormed);
    EXPECT_FALSE(wellFormed);
    EXPECT_EQ(events.size(), 1u);  // the stream header only

    // Real stanzas far inside the limit still come out.
    std::string nested = "<message id='n'>";
    for (size_t i = 0; i + 1 < SIxmlParser::kMaxStanzaDepth; ++i) {
        nested += "<a>";
    }
    for (size_t i = 0; i + 1 < SIxmlParser::kMaxStanzaDepth; ++i) {
        nested += "</a>";
    }
    SIxmlParser fine;
    events = feedAll(fine, {kHeader, nested + "</message>"}, &wellFormed);
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(events.size(), 2u);

    XmppElement root{"root", {}, {}, {}};
    XmppElement* leaf = &root;
    for (size_t i = 0; i < kLevels; ++i) {
        leaf->children.push_back(XmppElement{"a", {}, {}, {}});
        leaf = &leaf->children.back();
    }
    XmppElement moved = std::move(root);
    moved.children = XmppElementList();  // assignment releases the old tree too
    EXPECT_TRUE(moved.children.empty());
}

// Character data is counted as it arrives: 300 MiB of text with no end tag ends the
// stream a little after the stanza limit, not at the next tag, and nothing is kept.
TEST(SIxmlParser, UnterminatedTextEndsTheStreamAtTheLimit) {
    SIxmlParser parser;
    std::vector<SIxmlParser::Event> events;
    ASSERT_TRUE(parser.GetArrayByPaserXML(kHeader + "<message><body>", events));
    const std::string piece(64 * 1024, 'x');
    size_t fed = 0;
    bool ok = true;
    while (ok && fed < size_t{300} << 20) {
        ok = parser.GetArrayByPaserXML(piece, events);
        fed += piece.size();
    }
    EXPECT_FALSE(ok);
    EXPECT_LE(fed, SIxmlParser::kMaxStanzaBytes + piece.size());
    // Text between stanzas has the same bound.
    SIxmlParser idle;
    ASSERT_TRUE(idle.GetArrayByPaserXML(kHeader, events));
    EXPECT_FALSE(
        idle.GetArrayByPaserXML(std::string(SIxmlParser::kMaxStanzaBytes + 1, ' '), events));
    // A stanza whose text fits is read whole.
    SIxmlParser fits;
    events.clear();
    EXPECT_TRUE(fits.GetArrayByPaserXML(kHeader + "<message><body>" +
                                            std::string(SIxmlParser::kMaxStanzaBytes - 64, 'y') +
                                            "</body></message>",
                                        events));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(SIxmlParser::readStanza(events[1].element, "localhost").nBody.size(),
              SIxmlParser::kMaxStanzaBytes - 64);
}

TEST(LibJabber, TheDigestHashesTheWholeStreamIdAndPassword) {
    // SHA-1 of "abc".
    EXPECT_EQ(LibJabber::loginDigest("ab", "c"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // Nothing is cut: a 36-character stream id with a long password still changes with
    // the password's last byte.
    std::string id(36, 'i');
    // The inputs are 36 + 41 = 77 bytes long and differ only in the last one, so any shorter limit
    // would make the digests equal.
    EXPECT_NE(LibJabber::loginDigest(id, std::string(40, 'p') + "1"),
              LibJabber::loginDigest(id, std::string(40, 'p') + "2"));
}

TEST(dataPackage, StanzasEscapeWhatTheyCarry) {
    dataPackage package("localhost");
    // A < in the user name must not open a tag, so it is sent as &lt;.
    EXPECT_EQ(package.getPreLoginPackage("a<b", 3),
              "<iq type=\"get\" id=\"3\"><query xmlns=\"jabber:iq:auth\"><username>a&lt;b"
              "</username></query></iq>");
    std::string message = package.getSendMessagePackage("bob", "x & 'y'", 2);
    // A bare user name is completed with the domain given to the constructor, and the number 2
    // becomes the id m_2.
    EXPECT_NE(message.find("to=\"bob@localhost\" id=\"m_2\""), std::string::npos);
    EXPECT_NE(message.find("<body>x &amp; &apos;y&apos;</body>"), std::string::npos);
    EXPECT_NE(message.find("<x xmlns=\"jabber:x:event\"><composing/></x>"), std::string::npos);
}

}  // namespace
}  // namespace tessera
