#pragma once

#include <string>
#include <string_view>

namespace tessera {

// Builds the stanzas the IM client sends, as text. User names are the part before "@";
// the domain is the IM domain every address is formed with; the client's resource is
// always "vorn". Every text placed in an attribute or an element is XML-escaped.
class dataPackage {
  public:
    explicit dataPackage(std::string domain) : domain_(std::move(domain)) {}

    static constexpr std::string_view kResource = "vorn";

    // Legacy stream header (no version: the server answers with a pre-1.0 stream).
    std::string getStreamInitPackage(std::string_view server) const;
    // XMPP 1.0 stream header, sent again after each stream restart.
    std::string getModernStreamInitPackage() const;
    std::string getPreLoginPackage(std::string_view user, int pid) const;
    std::string getLoginPackage(std::string_view digest, std::string_view user, int pid) const;
    static std::string getPresencePackage() { return "<presence/>"; }
    static std::string getLogOutPackage() { return "</stream:stream>"; }
    std::string getSendMessagePackage(std::string_view receiver, std::string_view message,
                                      int messageId) const;
    std::string getFTNegotiationPackage(std::string_view receiver, int pid, int sid,
                                        std::string_view filename, long long filesize) const;
    std::string getFTSessionRequestPackage(std::string_view user, std::string_view receiver,
                                           int pid, std::string_view sid) const;
    std::string getFTSendDataPackage(std::string_view user, std::string_view receiver, int pid,
                                     std::string_view sid, std::string_view base64,
                                     unsigned seq) const;
    std::string getFTSessionClosePackage(std::string_view user, std::string_view receiver, int pid,
                                         std::string_view sid) const;
    std::string getFTNegotiationResponsePackage(std::string_view user, std::string_view sender,
                                                std::string_view id) const;
    std::string getFTNegotiationRefusePackage(std::string_view user, std::string_view sender,
                                              std::string_view id) const;
    // The empty result that answers an iq set (an open, a data block, a close).
    std::string getFTSessionResponsePackage(std::string_view user, std::string_view sender,
                                            std::string_view id) const;

    // XMPP 1.0 negotiation.
    static std::string getStartTlsPackage();
    static std::string getSaslAuthPackage(std::string_view base64);
    static std::string getSaslResponsePackage(std::string_view base64);
    static std::string getBindPackage(std::string_view id);

    const std::string& domain() const { return domain_; }

  private:
    std::string fullAddress(std::string_view user) const;

    std::string domain_;
};

// The text escaped for XML content and attribute values.
std::string xmlEscape(std::string_view text);

}  // namespace tessera
