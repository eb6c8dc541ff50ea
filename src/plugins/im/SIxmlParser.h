#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "widget/XmlEventParser.h"

namespace tessera {

// One element of a received stanza, with its attributes, its whole character data and
// its children. Names are local names (without the namespace prefix).
struct XmppElement {
    std::string name;
    XmlAttributes attributes;
    std::string text;
    std::vector<XmppElement> children;

    // The attribute's value, "" when it is missing.
    const std::string& attribute(std::string_view key) const;
    bool hasAttribute(std::string_view key) const;
    // The first child of that name, or null.
    const XmppElement* child(std::string_view childName) const;
};

// What a stanza means to the client, read once from its element.
struct SIStanza {
    // The kinds of stanza the client tells apart; kOtherStanza is anything else
    // (presence, stream features, unknown iq types, messages without a body).
    enum Kind : int {
        kOtherStanza = 0,
        kIqResult = 1,
        kIqSet = 2,
        kIqGet = 3,
        kIqError = 4,
        kChatMessage = 5,
    };
    Kind xmlType = kOtherStanza;
    std::string nID;    // id of the iq or message
    std::string nDest;  // from of the message
    std::string nBody;  // the message's body text, whole
    // For results: whether a query child was present, and whether it offered a digest.
    bool hasQuery = false;
    bool offersDigest = false;

    struct IqSet {
        std::string from, to, id;  // from and to cut before "@" and the domain
        // The child an iq set carries: a stream-initiation offer, or an in-band
        // bytestream's open, data or close.
        enum Element : int { kNoElement = 0, kSi = 1, kOpen = 2, kData = 3, kClose = 4 };
        Element element = kNoElement;
        struct {
            std::string id, mimeType, profile;
            bool hasFile = false;  // a file child was read
            std::string fileName;
            long long fileSize = 0;
        } si;
        struct {
            std::string sid, stanza;
            long long blockSize = 0;
        } open;
        struct {
            std::string sid, value;
            uint16_t seq = 0;
        } data;
        struct {
            std::string sid;
        } close;
    } iqSet;
    struct IqGet {
        int element = 0;  // 7 ping
    } iqGet;
};

// Reads the incoming XMPP stream incrementally with one expat parser (the system's XML
// rules: no entities): bytes are fed as they arrive, split anywhere, and complete stanzas
// come out whole. A stanza larger than the limit ends the stream as not well-formed.
class SIxmlParser : private XmlEventHandler {
  public:
    struct Event {
        enum class Kind { StreamOpened, Stanza, StreamClosed };
        Kind kind;
        XmppElement element;  // the stream header's element (no children), or the stanza
    };

    static constexpr size_t kMaxStanzaBytes = 1 << 20;

    SIxmlParser() : parser_(*this) {}

    // Parses the bytes and appends the events they complete. False when the stream is not
    // well-formed (or a stanza is too large); the events before the fault are kept.
    bool GetArrayByPaserXML(std::string_view bytes, std::vector<Event>& events);
    // Starts a new stream (after a stream restart).
    void reset();

    // Reads a stanza for the client; from and to of an iq set are cut before "@" + domain.
    static SIStanza readStanza(const XmppElement& stanza, std::string_view domain);

  private:
    void startElement(const std::string& name, const XmlAttributes& attributes) override;
    void endElement(const std::string& name) override;
    void characters(const std::string& text) override;

    XmlEventParser parser_;
    std::vector<XmppElement> open_;  // the stanza being read, outermost first
    std::vector<Event>* events_ = nullptr;
    size_t stanzaBytes_ = 0;
    bool tooLarge_ = false;
    int depth_ = 0;
};

}  // namespace tessera
