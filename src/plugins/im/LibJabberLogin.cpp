// The login steps: the legacy digest login of "jabber:iq:auth", and XMPP 1.0 with
// STARTTLS, SCRAM-SHA-1 and resource binding.
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdio>

#include "plugins/im/LibJabber.h"
#include "util/Log.h"

namespace tessera {

namespace {

// The result holds the 20 raw digest bytes, not text. The length is passed explicitly because a
// digest may contain zero bytes, which would cut short a string built from a bare pointer.
std::string sha1(std::string_view bytes) {
    unsigned char out[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
    return std::string(reinterpret_cast<char*>(out), SHA_DIGEST_LENGTH);
}

// Looks for an exact, case-sensitive match among the entries of the mechanisms element, so an
// offer of only SCRAM-SHA-1-PLUS does not count as SCRAM-SHA-1. Features without a mechanisms
// element offer nothing.
bool hasMechanism(const XmppElement& features, std::string_view mechanism) {
    const XmppElement* mechanisms = features.child("mechanisms");
    if (!mechanisms) {
        return false;
    }
    for (const XmppElement& offered : mechanisms->children) {
        if (offered.name == "mechanism" && offered.text == mechanism) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string LibJabber::loginDigest(const std::string& streamId, const std::string& password) {
    // The whole of both texts is hashed, however long they are.
    std::string digest = sha1(streamId + password);
    // Two digits for each of the 20 bytes, plus the terminator that snprintf writes.
    char hex[41];
    for (size_t i = 0; i < 20; ++i) {
        // Each call writes two digits and a terminator, and the next call overwrites that
        // terminator; the last one, at i = 19, fills offsets 38 to 40. The byte 0x0A becomes "0A".
        // Without the cast, a byte from 0x80 up could be sign-extended where char is signed, and
        // the cut to two digits would then print "FF".
        std::snprintf(hex + 2 * i, 3, "%02X", static_cast<unsigned char>(digest[i]));
    }
    return std::string(hex, 40);
}

// Runs the legacy login in two round trips: the answer to the user query leads to the digest
// login, and the answer to that ends in kLoggedIn or failLogin.
void LibJabber::handleLegacyLogin(const SIStanza& stanza) {
    // Answers to anything but the request under way are ignored.
    if (stanza.nID != std::to_string(requestCounter_)) {
        return;
    }
    if (jabberStatus == kUserQuerySent) {
        if (stanza.xmlType == SIStanza::kIqError) {
            failLogin("the server refused the user query");
        } else if (stanza.xmlType == SIStanza::kIqResult) {
            // A server without the digest login lists other fields: logging in with a
            // digest would leave the stream unauthenticated.
            if (!stanza.offersDigest) {
                failLogin("the server offers no digest login");
                return;
            }
            jabberStatus = kUserQueryAnswered;
            // The counter moves before the stanza is built, so the id sent is the one the check at
            // the top expects back. A late repeat of the query's answer then no longer matches.
            ++requestCounter_;
            send(package_.getLoginPackage(loginDigest(nKey, password_), name, requestCounter_));
            jabberStatus = kLoginSent;
        }
    } else if (jabberStatus == kLoginSent) {
        if (stanza.xmlType == SIStanza::kIqError) {
            failLogin("the server refused the login");
        } else if (stanza.xmlType == SIStanza::kIqResult) {
            // Only an empty result means logged in; one with a query asks for more fields.
            if (stanza.hasQuery) {
                failLogin("the server did not accept the digest login");
                return;
            }
            jabberStatus = kLoggedIn;
            send(dataPackage::getPresencePackage());
            delegate_.jabberLoginSuccess();
        }
    }
}

// Advances the XMPP 1.0 login by one element at a time, with modern_ naming the element expected
// next. Steps that wait for features skip other elements, whereas an unexpected element after a
// STARTTLS or SASL request ends the login.
void LibJabber::handleModern(const XmppElement& element) {
    switch (modern_) {
        case ModernStep::AwaitFeatures:
            if (element.name != "features") {
                return;
            }
            // Nothing is said in clear: no STARTTLS, no login.
            if (!element.child("starttls")) {
                failLogin("the server offers no STARTTLS");
                return;
            }
            modern_ = ModernStep::AwaitProceed;
            send(dataPackage::getStartTlsPackage());
            return;
        case ModernStep::AwaitProceed:
            if (element.name != "proceed") {
                failLogin("the server refused STARTTLS");
                return;
            }
            // From here the features element is expected a second time, now over TLS, and only
            // that one is searched for a login mechanism.
            modern_ = ModernStep::AwaitSecuredFeatures;
            socket_->startTls(options_.domain, options_.caFile);
            return;
        case ModernStep::AwaitSecuredFeatures: {
            if (element.name != "features") {
                return;
            }
            if (!hasMechanism(element, "SCRAM-SHA-1")) {
                failLogin("the server offers no SCRAM-SHA-1");
                return;
            }
            // 18 bytes encode to exactly 24 base64 characters without padding. Base64 also has no
            // comma, which SCRAM uses to separate its fields.
            unsigned char random[18];
            if (RAND_bytes(random, sizeof random) != 1) {
                failLogin("no random bytes");
                return;
            }
            scram_.emplace(
                name, base64(std::string_view(reinterpret_cast<char*>(random), sizeof random)));
            modern_ = ModernStep::AwaitChallenge;
            jabberStatus = kLoginSent;
            send(dataPackage::getSaslAuthPackage(base64(scram_->clientFirst())));
            return;
        }
        case ModernStep::AwaitChallenge: {
            if (element.name != "challenge") {
                failLogin("the server refused the login");
                return;
            }
            // The exchange in scram_ must be the one that produced the first message, since the
            // answer depends on the nonce sent there. An empty optional means the challenge was
            // rejected, and no proof is sent.
            std::optional<std::string> clientFinal =
                scram_->clientFinal(unbase64(element.text), password_);
            if (!clientFinal) {
                failLogin("the server's SCRAM challenge is not acceptable");
                return;
            }
            modern_ = ModernStep::AwaitSuccess;
            send(dataPackage::getSaslResponsePackage(base64(*clientFinal)));
            return;
        }
        case ModernStep::AwaitSuccess:
            // The server proves that it knows the password too.
            if (element.name != "success" || !scram_->serverFinalIsValid(unbase64(element.text))) {
                failLogin("the server did not accept the login, or did not prove itself");
                return;
            }
            // The exchange is finished once the server's signature has been checked, so its state
            // is dropped.
            scram_.reset();
            modern_ = ModernStep::AwaitBindFeatures;
            // After SASL succeeds, XMPP starts a new stream on the same connection. The parser
            // must forget the old root element first, or the new stream header would be read as an
            // element nested inside it.
            parser_.reset();
            send(package_.getModernStreamInitPackage());
            return;
        case ModernStep::AwaitBindFeatures:
            if (element.name != "features") {
                return;
            }
            if (!element.child("bind")) {
                failLogin("the server offers no resource binding");
                return;
            }
            modern_ = ModernStep::AwaitBind;
            send(dataPackage::getBindPackage("bind_1"));
            return;
        case ModernStep::AwaitBind:
            // The bind request uses a fixed id rather than requestCounter_, and other stanzas
            // arriving meanwhile are passed over.
            if (element.name != "iq" || element.attribute("id") != "bind_1") {
                return;
            }
            if (element.attribute("type") != "result") {
                failLogin("the server refused the resource");
                return;
            }
            // With the step back at None, this method ignores whatever it is given later. The
            // state is complete before the delegate is told, as a delegate call may destroy the
            // client.
            modern_ = ModernStep::None;
            jabberStatus = kLoggedIn;
            send(dataPackage::getPresencePackage());
            delegate_.jabberLoginSuccess();
            return;
        case ModernStep::None:
            return;
    }
}

}  // namespace tessera
