/*
 * Formats the client's outgoing XMPP stanzas by joining fixed XML with the caller's values;
 * nothing is sent or remembered here. A legacy session uses the plain stream header, the auth
 * query and the digest login. An XMPP 1.0 session uses the versioned header, STARTTLS, the SASL
 * exchange and resource binding. A file transfer runs from offer and answer through open and data
 * blocks to close. The caller picks the request ids and matches the replies by them.
 */
#include "plugins/im/dataPackage.h"

namespace tessera {

// Works in one pass, so the ampersands it writes are not escaped again. Callers must pass raw
// text: a<b becomes a&lt;b, but a second call would make it a&amp;lt;b. Both quote characters are
// replaced because the stanzas delimit attributes with either one. Other bytes, including those of
// multi-byte UTF-8 characters, pass through unchanged.
std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

std::string number(long long value) {
    return std::to_string(value);
}

}  // namespace

// Takes the bare user part: with domain d, ann becomes ann@d/vorn. An address that already has a
// domain would get a second one.
std::string dataPackage::fullAddress(std::string_view user) const {
    return xmlEscape(user) + "@" + xmlEscape(domain_) + "/" + std::string(kResource);
}

// The stream element is left open on purpose, since later stanzas are its children;
// getLogOutPackage supplies the end tag.
std::string dataPackage::getStreamInitPackage(std::string_view server) const {
    return "<?xml version='1.0' encoding=\"UTF-8\"?> <stream:stream to='" + xmlEscape(server) +
           "' xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
}

std::string dataPackage::getModernStreamInitPackage() const {
    return "<?xml version='1.0' encoding=\"UTF-8\"?><stream:stream to='" + xmlEscape(domain_) +
           "' version='1.0' xmlns='jabber:client' "
           "xmlns:stream='http://etherx.jabber.org/streams'>";
}

// Asks which login fields the server accepts for this user. SIxmlParser::readStanza reports the
// answer through hasQuery and offersDigest, which tell whether getLoginPackage can be used.
std::string dataPackage::getPreLoginPackage(std::string_view user, int pid) const {
    return "<iq type=\"get\" id=\"" + number(pid) +
           "\"><query xmlns=\"jabber:iq:auth\"><username>" + xmlEscape(user) +
           "</username></query></iq>";
}

// The digest must be ready-made, computed from the stream id and password as jabber:iq:auth
// defines. The resource is written out here and in getBindPackage, and both must stay equal to
// kResource, which fullAddress puts in the client's own address.
std::string dataPackage::getLoginPackage(std::string_view digest, std::string_view user,
                                         int pid) const {
    return "<iq type=\"set\" id=\"" + number(pid) + "\"><query xmlns=\"jabber:iq:auth\"><digest>" +
           xmlEscape(digest) + "</digest><username>" + xmlEscape(user) +
           "</username><resource>vorn</resource></query></iq>";
}

// The receiver is a user part and gets the domain but no resource, leaving the server to choose
// the session. The prefix keeps message ids apart from the plain numbers of iq ids: 7 becomes m_7.
std::string dataPackage::getSendMessagePackage(std::string_view receiver, std::string_view message,
                                               int messageId) const {
    return "<message to=\"" + xmlEscape(receiver) + "@" + xmlEscape(domain_) + "\" id=\"m_" +
           number(messageId) + "\">\n\t<body>" + xmlEscape(message) +
           "</body>\n\t<x xmlns=\"jabber:x:event\"><composing/></x>\n</message>";
}

// Unlike in getSendMessagePackage, the receiver is written as given, so it must be a complete
// address including the resource. The sid identifies the offered stream, and the later open, data
// and close must carry the same value. Two stream methods are offered, and the receiver's answer
// selects one.
std::string dataPackage::getFTNegotiationPackage(std::string_view receiver, int pid, int sid,
                                                 std::string_view filename,
                                                 long long filesize) const {
    return "<iq type=\"set\" id=\"" + number(pid) + "\" to=\"" + xmlEscape(receiver) +
           "\">\n\t<si xmlns=\"http://jabber.org/protocol/si\" id=\"" + number(sid) +
           "\" mime-type=\"text/plain\" "
           "profile=\"http://jabber.org/protocol/si/profile/file-transfer\">\n\t\t"
           "<file xmlns=\"http://jabber.org/protocol/si/profile/file-transfer\" name=\"" +
           xmlEscape(filename) + "\" size=\"" + number(filesize) +
           "\"/>\n\t\t<feature xmlns=\"http://jabber.org/protocol/feature-neg\">"
           "<x xmlns=\"jabber:x:data\" type=\"form\">"
           "<field var=\"stream-method\" type=\"list-single\">"
           "<option><value>http://jabber.org/protocol/bytestreams</value></option>"
           "<option><value>http://jabber.org/protocol/ibb</value></option>"
           "</field></x></feature>\n\t</si>\n</iq>";
}

// The block size limits the bytes of a block before base64: 4096 bytes become 1366 groups of 4, or
// 5464 characters. The caller has to cut the file accordingly. With stanza set to iq, each block
// travels in an iq that the peer answers.
std::string dataPackage::getFTSessionRequestPackage(std::string_view user,
                                                    std::string_view receiver, int pid,
                                                    std::string_view sid) const {
    return "<iq from=\"" + fullAddress(user) + "\" id=\"" + number(pid) + "\" to=\"" +
           xmlEscape(receiver) +
           "\" type=\"set\"><open xmlns=\"http://jabber.org/protocol/ibb\" block-size=\"4096\" "
           "sid=\"" +
           xmlEscape(sid) + "\" stanza=\"iq\"/></iq>";
}

// The base64 text is inserted unescaped, so it must be real base64, whose alphabet has no XML
// special characters. The sequence number is written as given; the caller counts from 0 and
// returns to 0 after 65535.
std::string dataPackage::getFTSendDataPackage(std::string_view user, std::string_view receiver,
                                              int pid, std::string_view sid,
                                              std::string_view base64, unsigned seq) const {
    return "<iq from=\"" + fullAddress(user) + "\" id=\"" + number(pid) + "\" to=\"" +
           xmlEscape(receiver) +
           "\" type=\"set\"><data xmlns=\"http://jabber.org/protocol/ibb\" seq=\"" + number(seq) +
           "\" sid=\"" + xmlEscape(sid) + "\">" + std::string(base64) + "</data></iq>";
}

std::string dataPackage::getFTSessionClosePackage(std::string_view user, std::string_view receiver,
                                                  int pid, std::string_view sid) const {
    return "<iq from=\"" + fullAddress(user) + "\" id=\"" + number(pid) + "\" to=\"" +
           xmlEscape(receiver) +
           "\" type=\"set\"><close xmlns=\"http://jabber.org/protocol/ibb\" sid=\"" +
           xmlEscape(sid) + "\"/></iq>";
}

// Accepts an offer by choosing in-band bytestreams. The sender is the user part, as readStanza
// leaves it in iqSet.from, and the id must repeat that of the offer so that the peer can match the
// answer.
std::string dataPackage::getFTNegotiationResponsePackage(std::string_view user,
                                                         std::string_view sender,
                                                         std::string_view id) const {
    return "<iq id=\"" + xmlEscape(id) + "\" to=\"" + fullAddress(sender) + "\" from=\"" +
           fullAddress(user) +
           "\" type=\"result\"><si xmlns=\"http://jabber.org/protocol/si\">"
           "<feature xmlns=\"http://jabber.org/protocol/feature-neg\">"
           "<x xmlns=\"jabber:x:data\" type=\"submit\"><field var=\"stream-method\">"
           "<value>http://jabber.org/protocol/ibb</value></field></x></feature></si></iq>";
}

// Refuses an offer under its own id; a peer reading it with readStanza sees xmlType 4 instead of
// 1.
std::string dataPackage::getFTNegotiationRefusePackage(std::string_view user,
                                                       std::string_view sender,
                                                       std::string_view id) const {
    return "<iq id=\"" + xmlEscape(id) + "\" to=\"" + fullAddress(sender) + "\" from=\"" +
           fullAddress(user) +
           "\" type=\"error\"><error code=\"403\" type=\"AUTH\">"
           "<forbidden xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>";
}

std::string dataPackage::getFTSessionResponsePackage(std::string_view user, std::string_view sender,
                                                     std::string_view id) const {
    return "<iq from=\"" + fullAddress(user) + "\" id=\"" + xmlEscape(id) + "\" to=\"" +
           fullAddress(sender) + "\" type=\"result\"/>";
}

// Once the server agrees and TLS is up, XMPP requires a new stream header before anything else.
std::string dataPackage::getStartTlsPackage() {
    return "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>";
}

// The mechanism is fixed, so the text must be the base64 form of a SCRAM-SHA-1 client-first
// message; getSaslResponsePackage then carries the client-final one.
std::string dataPackage::getSaslAuthPackage(std::string_view base64) {
    return "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='SCRAM-SHA-1'>" +
           std::string(base64) + "</auth>";
}

std::string dataPackage::getSaslResponsePackage(std::string_view base64) {
    return "<response xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + std::string(base64) +
           "</response>";
}

// Binding belongs after SASL success and the stream restart that follows it. The server may assign
// another resource than the one requested here.
std::string dataPackage::getBindPackage(std::string_view id) {
    return "<iq type='set' id='" + xmlEscape(id) +
           "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><resource>vorn</resource></bind></iq>";
}

}  // namespace tessera
