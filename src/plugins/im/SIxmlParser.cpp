/*
 * Turns the bytes of a server's stream into events, and finished stanzas into flat SIStanza
 * records. GetArrayByPaserXML feeds the XML parser, whose callbacks build elements on the open_
 * stack; a closing element moves into its parent, and one without a parent becomes a Stanza event.
 * The stream's root is reported when it opens, since it stays open as long as the stream does. A
 * partly received stanza waits in open_ between calls, while stanzaBytes_ holds its size against a
 * limit. readStanza works on a finished element and keeps no state.
 */
#include "plugins/im/SIxmlParser.h"

#include <cstdlib>

namespace tessera {

namespace {

// Lets attribute return a reference even when nothing is found; it has to outlive every caller's
// use of that reference.
const std::string kEmpty;

// The address's user part when it is user@domain[/resource], else the whole address.
std::string cutBeforeDomain(const std::string& address, std::string_view domain) {
    // The marker includes the @, so an address that is just the server's domain comes back whole.
    std::string marker = "@" + std::string(domain);
    size_t at = address.find(marker);
    return at == std::string::npos ? address : address.substr(0, at);
}

// Text without leading digits gives 0, and digits followed by other characters count up to there:
// "12ab" gives 12. Values out of range are clamped by strtoll to the limits of long long.
long long integerValue(const std::string& text) {
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : value;
}

}  // namespace

// A missing attribute and an empty one both give an empty string; hasAttribute tells them apart.
const std::string& XmppElement::attribute(std::string_view key) const {
    for (const auto& [attributeName, value] : attributes) {
        if (attributeName == key) {
            return value;
        }
    }
    return kEmpty;
}

bool XmppElement::hasAttribute(std::string_view key) const {
    for (const auto& attributeEntry : attributes) {
        if (attributeEntry.first == key) {
            return true;
        }
    }
    return false;
}

// Searches direct children only and returns the first match. The pointer refers into children, so
// it is valid only while that vector is unchanged.
const XmppElement* XmppElement::child(std::string_view childName) const {
    for (const XmppElement& element : children) {
        if (element.name == childName) {
            return &element;
        }
    }
    return nullptr;
}

bool SIxmlParser::GetArrayByPaserXML(std::string_view bytes, std::vector<Event>& events) {
    // The callbacks append to the caller's vector through this pointer, which is set only while
    // feed runs. Events collected before an error stay in the vector even when the result is
    // false.
    events_ = &events;
    XmlEventParser::Outcome outcome = parser_.feed(bytes);
    events_ = nullptr;
    return outcome == XmlEventParser::Outcome::Complete && !tooLarge_;
}

// Prepares for a new stream on the same connection: with depth_ at 0, the next element is taken as
// a root again.
void SIxmlParser::reset() {
    parser_.resetStream();
    open_.clear();
    stanzaBytes_ = 0;
    tooLarge_ = false;
    depth_ = 0;
}

void SIxmlParser::startElement(const std::string& name, const XmlAttributes& attributes) {
    // The old depth is tested, so only the root sees 0. It is not pushed on open_, which is why an
    // element closing with open_ empty is a whole stanza.
    if (depth_++ == 0) {
        events_->push_back({Event::Kind::StreamOpened, XmppElement{name, attributes, {}, {}}});
        return;
    }
    for (const auto& [key, value] : attributes) {
        stanzaBytes_ += key.size() + value.size();
    }
    stanzaBytes_ += name.size();
    // Names, attributes and text count towards the limit as they arrive, so an endless stanza is
    // stopped before it is complete.
    if (stanzaBytes_ > kMaxStanzaBytes) {
        tooLarge_ = true;
        parser_.stop();
        return;
    }
    open_.push_back(XmppElement{name, attributes, {}, {}});
}

void SIxmlParser::endElement(const std::string&) {
    --depth_;
    if (depth_ == 0) {
        events_->push_back({Event::Kind::StreamClosed, {}});
        return;
    }
    // A start refused for its size raised depth_ without a push, so an end can find the stack
    // empty.
    if (open_.empty()) {
        return;
    }
    XmppElement done = std::move(open_.back());
    open_.pop_back();
    if (!open_.empty()) {
        open_.back().children.push_back(std::move(done));
        return;
    }
    // The limit applies to each stanza separately, not to the whole stream.
    stanzaBytes_ = 0;
    events_->push_back({Event::Kind::Stanza, std::move(done)});
}

void SIxmlParser::characters(const std::string& text) {
    // Character data between stanzas (keep-alive whitespace) belongs to no stanza.
    if (open_.empty()) {
        return;
    }
    stanzaBytes_ += text.size();
    if (stanzaBytes_ > kMaxStanzaBytes) {
        tooLarge_ = true;
        parser_.stop();
        return;
    }
    // Appended, because the parser may deliver one text in several pieces.
    open_.back().text += text;
}

// Copies the fields the client uses out of a stanza. An error message, an iq of unknown type or
// any other element leaves xmlType at its default.
SIStanza SIxmlParser::readStanza(const XmppElement& stanza, std::string_view domain) {
    SIStanza read;
    if (stanza.name == "message") {
        if (stanza.attribute("type") == "error") {
            return read;
        }
        read.nID = stanza.attribute("id");
        read.nDest = stanza.attribute("from");
        if (const XmppElement* body = stanza.child("body")) {
            read.xmlType = SIStanza::kChatMessage;
            read.nBody = body->text;
        }
        return read;
    }
    if (stanza.name != "iq") {
        return read;
    }
    const std::string& type = stanza.attribute("type");
    read.nID = stanza.attribute("id");
    if (type == "result" || type == "error") {
        read.xmlType = type == "result" ? SIStanza::kIqResult : SIStanza::kIqError;
        // The legacy login relies on both flags: the query's answer must offer a digest, and the
        // login's answer must carry no query.
        if (const XmppElement* query = stanza.child("query")) {
            read.hasQuery = true;
            read.offersDigest = query->child("digest") != nullptr;
        }
        return read;
    }
    if (type == "get") {
        read.xmlType = SIStanza::kIqGet;
        if (stanza.child("ping")) {
            read.iqGet.element = 7;
        }
        return read;
    }
    if (type != "set") {
        return read;
    }
    read.xmlType = SIStanza::kIqSet;
    SIStanza::IqSet& set = read.iqSet;
    // Here the sender is reduced to the user part for the client's own domain, whereas a chat
    // message keeps the full address.
    set.from = cutBeforeDomain(stanza.attribute("from"), domain);
    set.to = cutBeforeDomain(stanza.attribute("to"), domain);
    set.id = read.nID;
    // The first match in the order si, open, data, close decides the kind, and only that part of
    // the record is filled.
    if (const XmppElement* si = stanza.child("si")) {
        set.element = SIStanza::IqSet::kSi;
        set.si.id = si->attribute("id");
        set.si.mimeType = si->attribute("mime-type");
        set.si.profile = si->attribute("profile");
        if (const XmppElement* file = si->child("file")) {
            set.si.hasFile = true;
            set.si.fileName = file->attribute("name");
            set.si.fileSize = integerValue(file->attribute("size"));
        }
    } else if (const XmppElement* open = stanza.child("open")) {
        set.element = SIStanza::IqSet::kOpen;
        set.open.sid = open->attribute("sid");
        set.open.blockSize = integerValue(open->attribute("block-size"));
        set.open.stanza = open->attribute("stanza");
    } else if (const XmppElement* data = stanza.child("data")) {
        set.element = SIStanza::IqSet::kData;
        set.data.sid = data->attribute("sid");
        // The cast keeps the low 16 bits, so 65535 stays as it is and 65536 becomes 0.
        set.data.seq = static_cast<uint16_t>(integerValue(data->attribute("seq")));
        set.data.value = data->text;
    } else if (const XmppElement* close = stanza.child("close")) {
        set.element = SIStanza::IqSet::kClose;
        set.close.sid = close->attribute("sid");
    }
    return read;
}

}  // namespace tessera
