/*
 * Drives an XMPP session from received bytes to delegate calls. Bytes become parser events, handle
 * routes them by protocol and login state, and the handlers answer through send with stanzas built
 * by dataPackage. jabberStatus tracks the login, modern_ its finer steps on an XMPP 1.0 stream and
 * jabberFTStatus the file transfer, while requestCounter_ gives requests the ids that answers are
 * matched against. File data leaves in blocks paced by the write queue and is saved at a running
 * byte count. A delegate call may destroy the client, so code after one checks a WeakLifetime or
 * returns at once.
 */
#include "plugins/im/LibJabber.h"

#include <fcntl.h>
#include <glib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera {

namespace {

// Every sent file takes the next number, shared by all clients of the process.
int gFileSendCounter = 0;

constexpr std::string_view kFileTransferProfile =
    "http://jabber.org/protocol/si/profile/file-transfer";

// The data of a sent file is produced while fewer bytes than this wait to be written,
// so memory stays flat whatever the file's size.
constexpr size_t kSendQueueHighWater = 256 * 1024;
// Sending resumes through connectionHasRoom at this mark. The gap of 192 KiB to the high mark lets
// each round queue many blocks instead of one.
constexpr size_t kSendQueueLowWater = 64 * 1024;

// Iteration counts beyond this are refused: a hostile server could otherwise keep the
// main thread busy for minutes.
constexpr long kMaxScramIterations = 1000000;

std::string base64(std::string_view bytes) {
    GUniqueString encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return encoded.get();
}

std::string unbase64(const std::string& text) {
    gsize length = 0;
    GUniquePtr<char> decoded(reinterpret_cast<char*>(g_base64_decode(text.c_str(), &length)));
    // The length is passed on because decoded bytes, such as a salt, may contain zeros that would
    // cut a C string short.
    return std::string(decoded.get(), length);
}

std::string hmacSha1(std::string_view key, std::string_view message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &length);
    return std::string(reinterpret_cast<char*>(out), length);
}

std::string sha1(std::string_view bytes) {
    unsigned char out[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
    return std::string(reinterpret_cast<char*>(out), SHA_DIGEST_LENGTH);
}

// The value of one attribute of a SCRAM message ("r=...,s=...,i=...").
std::string scramField(std::string_view message, char key) {
    // Looking for 's' in "r=ab,s=cd": the first part ends at 4 and has another key, the next spans
    // 5 to 9 and yields "cd". Only the first '=' of a part separates, so base64 padding in a value
    // survives. A field that is absent gives an empty string, which the callers' checks refuse.
    size_t at = 0;
    while (at < message.size()) {
        size_t end = message.find(',', at);
        if (end == std::string_view::npos) {
            end = message.size();
        }
        if (end - at >= 2 && message[at] == key && message[at + 1] == '=') {
            return std::string(message.substr(at + 2, end - at - 2));
        }
        at = end + 1;
    }
    return {};
}

std::string scramUserName(std::string_view user) {
    // Commas separate SCRAM fields and '=' starts an escape, so neither may appear raw in the
    // name: "a,b=c" becomes "a=2Cb=3Dc".
    std::string out;
    for (char c : user) {
        if (c == '=') {
            out += "=3D";
        } else if (c == ',') {
            out += "=2C";
        } else {
            out += c;
        }
    }
    return out;
}

bool hasMechanism(const XmppElement& features, std::string_view mechanism) {
    const XmppElement* mechanisms = features.child("mechanisms");
    if (!mechanisms) {
        return false;
    }
    for (const XmppElement& offered : mechanisms->children) {
        // The whole text must match, so an offer of only "SCRAM-SHA-1-PLUS" does not count as
        // "SCRAM-SHA-1".
        if (offered.name == "mechanism" && offered.text == mechanism) {
            return true;
        }
    }
    return false;
}

}  // namespace

// package_ reads the domain from options_, not from the moved-from parameter. This relies on
// options_ being declared before package_ in the class, since members are initialised in that
// order.
LibJabber::LibJabber(JabberDelegate& delegate, JabberOptions options)
    : delegate_(delegate), options_(std::move(options)), package_(options_.domain) {}

LibJabber::~LibJabber() {
    // Invalidated first, so that a handler further up the stack whose delegate call led here sees
    // the client gone and touches no member.
    lifetime_.invalidate();
    closeReceiveFile();
    if (sendFd_ >= 0) {
        ::close(sendFd_);
    }
}

std::string LibJabber::loginDigest(const std::string& streamId, const std::string& password) {
    // The whole of both texts is hashed, however long they are.
    std::string digest = sha1(streamId + password);
    char hex[41];
    for (size_t i = 0; i < 20; ++i) {
        // Each call writes two digits and a terminator that the next call overwrites; 40 digits
        // and the last terminator fill the 41 bytes. Without the cast a signed char such as 0x9C
        // would widen to FFFFFF9C and be cut to "FF".
        std::snprintf(hex + 2 * i, 3, "%02X", static_cast<unsigned char>(digest[i]));
    }
    return std::string(hex, 40);
}

void LibJabber::jabberLogin(const std::string& user, const std::string& password,
                            const std::string& server, int port) {
    // The parser is reset together with the connection, because a new stream is a new XML document
    // and cannot continue a half-read one.
    socket_.reset();
    parser_.reset();
    jabberStatus = kIdle;
    jabberFTStatus = kNoTransfer;
    name = user;
    password_ = password;
    server_ = server;
    socket_ = std::make_unique<StreamConnection>(static_cast<StreamConnection::Delegate&>(*this));
    socket_->setLowWaterMark(kSendQueueLowWater);
    socket_->connect(server, static_cast<uint16_t>(port), std::nullopt);
    // The stream header waits in the queue until the connection is up.
    modern_ = ModernStep::None;
    if (options_.protocol == ImProtocol::Legacy) {
        send(package_.getStreamInitPackage(server));
    } else {
        // Legacy logins leave modern_ at None and are followed by jabberStatus alone.
        modern_ = ModernStep::AwaitFeatures;
        send(package_.getModernStreamInitPackage());
    }
    jabberStatus = kStreamRequested;
    fileSend = {};
    fileReceive = {};
    // Numbering restarts with each login, so the first legacy request has id 1. gFileSendCounter
    // is not reset, which keeps stream ids of sent files distinct within the process.
    requestCounter_ = 0;
    messageCounter_ = 0;
}

void LibJabber::jabberLogOut() {
    send(dataPackage::getLogOutPackage());
    // The socket stays open here. With both states idle, lostConnection finds neither a login nor
    // a transfer to fail when the connection ends later, so the delegate hears nothing of it.
    jabberStatus = kIdle;
    jabberFTStatus = kNoTransfer;
}

void LibJabber::send(std::string stanza) {
    // After lostConnection has moved the socket away, stanzas are dropped silently.
    if (socket_) {
        socket_->write(std::move(stanza));
    }
}

void LibJabber::jabberSendMessage(const std::string& message, const std::string& toUser) {
    if (jabberStatus != kLoggedIn) {
        delegate_.jabberSendFailed();
        return;
    }
    // Chat messages have their own counter. Sharing requestCounter_ would change the id that a
    // pending file offer's answer is compared with.
    ++messageCounter_;
    send(package_.getSendMessagePackage(toUser, message, messageCounter_));
    // Success means the stanza was handed to the connection; no answer from the server or the
    // receiver is awaited.
    delegate_.jabberSendSuccess();
}

void LibJabber::jabberSendFile(const std::string& filePath, const std::string& toUser) {
    struct stat info {};
    // Only a regular file of 1 to 2147483647 bytes can be offered, and only while no other
    // transfer holds the state. A refused call leaves a running transfer's state and data as they
    // were.
    bool usable = ::stat(filePath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                  info.st_size > 0 && info.st_size <= INT32_MAX;
    if (!usable || jabberStatus != kLoggedIn || jabberFTStatus != kNoTransfer) {
        delegate_.jabberSendFileFailed();
        return;
    }
    ++requestCounter_;
    ++gFileSendCounter;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name;
    // "/a/b.txt" gives "b.txt".
    std::string filename = filePath.substr(filePath.rfind('/') + 1);
    fileSend = {filename, filePath, toUser, std::to_string(gFileSendCounter),
                static_cast<long long>(info.st_size)};
    send(package_.getFTNegotiationPackage(toUser, requestCounter_, gFileSendCounter, filename,
                                          info.st_size));
    jabberFTStatus = kOfferSent;
}

void LibJabber::jabberAcceptReceiveFile(const std::string& savePath) {
    if (jabberFTStatus != kOfferReceived) {
        return;
    }
    // Whatever stands at the save path is removed, because saveDataToFile opens it without
    // truncating and a longer old file would keep its tail. The new file is created only when the
    // first block arrives.
    fileReceive.savePath = savePath;
    ::unlink(savePath.c_str());
    send(package_.getFTNegotiationResponsePackage(name, fileReceive.from, fileReceive.id));
    jabberFTStatus = kOfferAccepted;
}

void LibJabber::jabberRefuseReceiveFile() {
    if (jabberFTStatus != kOfferReceived) {
        return;
    }
    send(package_.getFTNegotiationRefusePackage(name, fileReceive.from, fileReceive.id));
    jabberFTStatus = kNoTransfer;
    // Cleared last, since the refusal is addressed with the sender and id kept here.
    fileReceive = {};
}

void LibJabber::connectionEstablished() {
    // On the first connection the stream header is already queued and modern_ is not at this step,
    // so nothing happens. The step is reached only once startTls has been asked for.
    if (modern_ == ModernStep::AwaitSecuredFeatures) {
        // The stream starts again inside TLS.
        parser_.reset();
        send(package_.getModernStreamInitPackage());
    }
}

void LibJabber::connectionReceived(std::string_view bytes) {
    std::vector<SIxmlParser::Event> events;
    bool wellFormed = parser_.GetArrayByPaserXML(bytes, events);
    WeakLifetime alive = lifetime_.weak();
    for (const SIxmlParser::Event& event : events) {
        // The order of the tests matters: socket_ is a member and may be read only after alive has
        // shown that the client still exists. A missing socket means the connection was lost while
        // handling this event.
        if (!handle(event) || !alive || !socket_) {
            return;
        }
    }
    // Events read ahead of the malformed part have been handled by now; a stream error is reported
    // only if none of them ended the connection.
    if (!wellFormed) {
        lostConnection("the server's stream is not well-formed");
    }
}

void LibJabber::connectionEnded(const std::string& reason) {
    lostConnection(reason);
}

void LibJabber::lostConnection(const std::string& reason) {
    consoleLog("Sorry this connect is failure");
    NSLog("IM connection ended: %@", reason);
    // Both states are copied and cleared before the delegate is called, so a callback finds an
    // idle client and a second loss reports nothing again.
    int status = jabberStatus;
    int transfer = jabberFTStatus;
    jabberStatus = kIdle;
    jabberFTStatus = kNoTransfer;
    modern_ = ModernStep::None;
    closeReceiveFile();
    if (sendFd_ >= 0) {
        ::close(sendFd_);
        sendFd_ = -1;
    }
    fileSend = {};
    fileReceive = {};
    // The connection goes on a later turn, never inside its own call.
    StreamConnection::destroyLater(std::move(socket_));
    WeakLifetime alive = lifetime_.weak();
    // States 1 to 5 are a login under way. Losing the connection at kLoggedIn causes no login
    // failure, only the failure of a running transfer, if there is one.
    if (status != kIdle && status != kLoggedIn) {
        delegate_.jabberLoginFailure();
        if (!alive) {
            return;
        }
    }
    // The ranges depend on the numeric order of the transfer states: 1 to 3 send, 4 to 7 receive.
    // kFileComplete and kFileFailed lie outside both because their outcome has already been
    // reported.
    if (transfer >= kOfferSent && transfer <= kSendingData) {
        delegate_.jabberSendFileFailed();
    } else if (transfer >= kOfferReceived && transfer <= kDataArriving) {
        delegate_.jabberReceiveFileFailed();
    }
}

// The delegate is called from here and may destroy the client, so callers must return without
// touching members afterwards.
void LibJabber::failLogin(const std::string& reason) {
    NSLog("IM login failed: %@", reason);
    // lostConnection reports the failure of the login under way.
    lostConnection(reason);
}

bool LibJabber::handle(const SIxmlParser::Event& event) {
    WeakLifetime alive = lifetime_.weak();
    switch (event.kind) {
        case SIxmlParser::Event::Kind::StreamClosed:
            lostConnection("the server closed the stream");
            return false;
        case SIxmlParser::Event::Kind::StreamOpened:
            // The state test lets only the first stream header start the query. The stream id is
            // kept in nKey because loginDigest needs it once the query is answered.
            if (options_.protocol == ImProtocol::Legacy && jabberStatus == kStreamRequested) {
                jabberStatus = kStreamOpen;
                nKey = event.element.attribute("id");
                ++requestCounter_;
                send(package_.getPreLoginPackage(name, requestCounter_));
                jabberStatus = kUserQuerySent;
            } else if (options_.protocol == ImProtocol::Modern) {
                nKey = event.element.attribute("id");
                // A modern login opens the stream up to three times: at first, inside TLS and
                // after authentication. Only the first opening moves the state, so later ones
                // cannot set it back from kLoginSent.
                if (jabberStatus == kStreamRequested) {
                    jabberStatus = kStreamOpen;
                }
            }
            return true;
        case SIxmlParser::Event::Kind::Stanza:
            break;
    }
    // Login elements such as features and challenge are read raw by handleModern; readStanza is
    // used for this protocol only once logged in.
    if (options_.protocol == ImProtocol::Modern && jabberStatus != kLoggedIn) {
        handleModern(event.element);
        return static_cast<bool>(alive);
    }
    SIStanza stanza = SIxmlParser::readStanza(event.element, options_.domain);
    if (jabberStatus == kLoggedIn) {
        handleLoggedIn(stanza);
    } else {
        handleLegacyLogin(stanza);
    }
    return static_cast<bool>(alive);
}

// The user query goes out with id 1 and the login with id 2, as requestCounter_ rises before each.
// An xmlType of 4 is taken as a refusal and 1 as a result; other types leave the login waiting.
void LibJabber::handleLegacyLogin(const SIStanza& stanza) {
    // Answers to anything but the request under way are ignored.
    if (stanza.nID != std::to_string(requestCounter_)) {
        return;
    }
    if (jabberStatus == kUserQuerySent) {
        if (stanza.xmlType == 4) {
            failLogin("the server refused the user query");
        } else if (stanza.xmlType == 1) {
            // A server without the digest login lists other fields: logging in with a
            // digest would leave the stream unauthenticated.
            if (!stanza.offersDigest) {
                failLogin("the server offers no digest login");
                return;
            }
            jabberStatus = kUserQueryAnswered;
            ++requestCounter_;
            send(package_.getLoginPackage(loginDigest(nKey, password_), name, requestCounter_));
            jabberStatus = kLoginSent;
        }
    } else if (jabberStatus == kLoginSent) {
        if (stanza.xmlType == 4) {
            failLogin("the server refused the login");
        } else if (stanza.xmlType == 1) {
            // Only an empty result means logged in; one with a query asks for more fields.
            if (stanza.hasQuery) {
                failLogin("the server did not accept the digest login");
                return;
            }
            // The state is set before the delegate is told, so that a message sent from within the
            // callback passes the kLoggedIn check.
            jabberStatus = kLoggedIn;
            send(dataPackage::getPresencePackage());
            delegate_.jabberLoginSuccess();
        }
    }
}

// Each case waits for one element and moves modern_ on before it sends. While features or the bind
// answer are awaited, unrelated elements are skipped; at the other steps an unexpected element
// ends the login.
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
            // The step must be set before TLS starts, because connectionEstablished tests it to
            // decide whether to open the stream again.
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
            // 18 bytes are a multiple of three and encode to 24 base64 characters without padding.
            // None of them can be a comma, so the nonce cannot split the message into wrong
            // fields.
            unsigned char random[18];
            if (RAND_bytes(random, sizeof random) != 1) {
                failLogin("no random bytes");
                return;
            }
            scramNonce_ = base64(std::string_view(reinterpret_cast<char*>(random), sizeof random));
            // Kept without the "n,," prefix, since exactly this text is signed later as the start
            // of authMessage.
            scramClientFirstBare_ = "n=" + scramUserName(name) + ",r=" + scramNonce_;
            modern_ = ModernStep::AwaitChallenge;
            jabberStatus = kLoginSent;
            send(dataPackage::getSaslAuthPackage(base64("n,," + scramClientFirstBare_)));
            return;
        }
        case ModernStep::AwaitChallenge: {
            if (element.name != "challenge") {
                failLogin("the server refused the login");
                return;
            }
            std::string serverFirst = unbase64(element.text);
            std::string nonce = scramField(serverFirst, 'r');
            std::string salt = unbase64(scramField(serverFirst, 's'));
            long iterations = std::strtol(scramField(serverFirst, 'i').c_str(), nullptr, 10);
            // The server's nonce must begin with ours and add something to it, which ties the
            // challenge to this login. A missing or non-numeric count makes strtol return 0 and is
            // refused here too, as is a missing salt.
            if (!nonce.starts_with(scramNonce_) || nonce.size() == scramNonce_.size() ||
                salt.empty() || iterations < 1 || iterations > kMaxScramIterations) {
                failLogin("the server's SCRAM challenge is not acceptable");
                return;
            }
            unsigned char salted[SHA_DIGEST_LENGTH];
            PKCS5_PBKDF2_HMAC_SHA1(password_.data(), static_cast<int>(password_.size()),
                                   reinterpret_cast<const unsigned char*>(salt.data()),
                                   static_cast<int>(salt.size()), static_cast<int>(iterations),
                                   sizeof salted, salted);
            std::string saltedPassword(reinterpret_cast<char*>(salted), sizeof salted);
            std::string clientKey = hmacSha1(saltedPassword, "Client Key");
            std::string storedKey = sha1(clientKey);
            // "biws" is the base64 form of the "n,," that opened the exchange; the server compares
            // it with what it received.
            std::string finalWithoutProof = "c=biws,r=" + nonce;
            std::string authMessage =
                scramClientFirstBare_ + "," + serverFirst + "," + finalWithoutProof;
            // Both sides sign the same three messages, so serverFirst must go in exactly as
            // decoded, not rebuilt from its fields.
            std::string signature = hmacSha1(storedKey, authMessage);
            std::string proof = clientKey;
            for (size_t i = 0; i < proof.size(); ++i) {
                // XOR hides the client key under the signature. The server, which knows the stored
                // key, computes the same signature, XORs again and checks that the result hashes
                // to the stored key. Both strings are 20 bytes, so the index stays in range.
                proof[i] = static_cast<char>(proof[i] ^ signature[i]);
            }
            // Computed now because the salted password and authMessage end with this block. The
            // result has 28 characters, so a success element without a 'v' field, which reads as
            // empty, cannot match it.
            scramServerSignature_ =
                base64(hmacSha1(hmacSha1(saltedPassword, "Server Key"), authMessage));
            modern_ = ModernStep::AwaitSuccess;
            send(dataPackage::getSaslResponsePackage(
                base64(finalWithoutProof + ",p=" + base64(proof))));
            return;
        }
        case ModernStep::AwaitSuccess:
            // The server proves that it knows the password too.
            if (element.name != "success" ||
                scramField(unbase64(element.text), 'v') != scramServerSignature_) {
                failLogin("the server did not accept the login, or did not prove itself");
                return;
            }
            modern_ = ModernStep::AwaitBindFeatures;
            // XMPP starts a new stream after authentication, so the parser must expect a fresh
            // header before the next features.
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
            // A fixed id keeps this request out of requestCounter_, which is still 0 when a modern
            // login completes.
            send(dataPackage::getBindPackage("bind_1"));
            return;
        case ModernStep::AwaitBind:
            if (element.name != "iq" || element.attribute("id") != "bind_1") {
                return;
            }
            if (element.attribute("type") != "result") {
                failLogin("the server refused the resource");
                return;
            }
            modern_ = ModernStep::None;
            jabberStatus = kLoggedIn;
            send(dataPackage::getPresencePackage());
            delegate_.jabberLoginSuccess();
            return;
        case ModernStep::None:
            return;
    }
}

void LibJabber::handleLoggedIn(const SIStanza& stanza) {
    switch (stanza.xmlType) {
        case 5:
            // nDest is passed as the sender's address, the callback's second argument.
            delegate_.jabberReceiveMessageCallback(stanza.nBody, stanza.nDest);
            return;
        case 1:
            // While data is being sent, each block raises the counter and a matching answer fits
            // neither branch below. Acknowledgements therefore do not pace the sending; the write
            // queue does.
            if (stanza.nID != std::to_string(requestCounter_)) {
                return;
            }
            if (jabberFTStatus == kOfferSent) {
                // The receiver took the offer: open the bytestream.
                ++requestCounter_;
                send(package_.getFTSessionRequestPackage(name, fileSend.dest, requestCounter_,
                                                         fileSend.sid));
                jabberFTStatus = kOpenSent;
            } else if (jabberFTStatus == kOpenSent) {
                sendFd_ = ::open(fileSend.filepath.c_str(), O_RDONLY | O_CLOEXEC);
                if (sendFd_ < 0) {
                    jabberFTStatus = kNoTransfer;
                    fileSend = {};
                    delegate_.jabberSendFileFailed();
                    return;
                }
                sendSeq_ = 0;
                jabberFTStatus = kSendingData;
                sendNextBlocks();
            }
            return;
        case 4:
            // The state test keeps an error with a matching id from failing a transfer that is not
            // waiting for an answer.
            if (stanza.nID == std::to_string(requestCounter_) &&
                (jabberFTStatus == kOfferSent || jabberFTStatus == kOpenSent)) {
                jabberFTStatus = kNoTransfer;
                fileSend = {};
                delegate_.jabberSendFileFailed();
            }
            return;
        case 2:
            handleIncomingSet(stanza);
            return;
        default:
            // Pings and everything else get no answer.
            return;
    }
}

// Writes the next blocks of the file being sent while the connection has room; the
// rest follows when the queue has drained (connectionHasRoom).
void LibJabber::sendNextBlocks() {
    // A file of 1300 bytes gives reads of 512, 512 and 276, then 0, which marks the end. The loop
    // also stops when the queue is full, leaving the descriptor and sendSeq_ in place for the next
    // round.
    while (jabberFTStatus == kSendingData && socket_ &&
           socket_->queuedBytes() < kSendQueueHighWater) {
        char block[kSendBlockSize];
        ssize_t got = ::read(sendFd_, block, sizeof block);
        if (got > 0) {
            ++requestCounter_;
            // A full block of 512 bytes becomes 684 base64 characters. The sequence number has 16
            // bits and goes from 65535 back to 0, which happens after 65536 blocks or 32 MiB.
            send(package_.getFTSendDataPackage(
                name, fileSend.dest, requestCounter_, fileSend.sid,
                base64(std::string_view(block, static_cast<size_t>(got))), sendSeq_ & 0xFFFF));
            ++sendSeq_;
            continue;
        }
        ::close(sendFd_);
        sendFd_ = -1;
        if (got < 0) {
            jabberFTStatus = kNoTransfer;
            fileSend = {};
            delegate_.jabberSendFileFailed();
            return;
        }
        // Success is reported once the close request is queued, without waiting for its answer.
        // fileSend is cleared only after the request has used its receiver and stream id.
        ++requestCounter_;
        send(package_.getFTSessionClosePackage(name, fileSend.dest, requestCounter_, fileSend.sid));
        fileSend = {};
        jabberFTStatus = kNoTransfer;
        delegate_.jabberSendFileSuccess();
        return;
    }
}

void LibJabber::connectionHasRoom() {
    // The queue also drains after chat and login traffic, when there is no file to continue.
    if (jabberFTStatus == kSendingData) {
        sendNextBlocks();
    }
}

void LibJabber::handleIncomingSet(const SIStanza& stanza) {
    const SIStanza::IqSet& set = stanza.iqSet;
    switch (set.element) {
        case 1:
            if (set.si.profile != kFileTransferProfile || set.si.element != 5) {
                return;
            }
            // One reception at a time: offers during one are ignored.
            if (jabberFTStatus >= kOfferReceived && jabberFTStatus <= kDataArriving) {
                return;
            }
            // Two ids are kept: sid names the bytestream that open and data requests must match,
            // while id belongs to the offer and is used to answer it. The save path stays empty
            // until the offer is accepted.
            fileReceive = {set.si.fileName, {}, set.from, set.si.id, set.id, set.si.fileSize};
            // Set before the callback, so that the delegate may accept or refuse the offer from
            // inside it.
            jabberFTStatus = kOfferReceived;
            delegate_.jabberReceiveFileCallback(fileReceive.filename, fileReceive.filesize,
                                                fileReceive.from);
            return;
        case 2:
            if (jabberFTStatus != kOfferAccepted || set.open.sid != fileReceive.sid) {
                return;
            }
            send(package_.getFTSessionResponsePackage(name, fileReceive.from, set.id));
            jabberFTStatus = kStreamOpened;
            // The count is also the file offset of the next block, so it must start at 0 for each
            // stream.
            receivedBytes_ = 0;
            return;
        case 3: {
            if ((jabberFTStatus != kStreamOpened && jabberFTStatus != kDataArriving) ||
                set.data.sid != fileReceive.sid) {
                return;
            }
            std::string bytes = unbase64(set.data.value);
            // The block is written before it is acknowledged; a block that cannot be saved gets no
            // acknowledgement.
            if (!saveDataToFile(bytes)) {
                closeReceiveFile();
                // fileReceive is kept in this state, so the sender's later close request can still
                // be answered.
                jabberFTStatus = kFileFailed;
                delegate_.jabberReceiveFileFailed();
                return;
            }
            receivedBytes_ += static_cast<long long>(bytes.size());
            jabberFTStatus = kDataArriving;
            // Standard senders wait for each block to be acknowledged.
            send(package_.getFTSessionResponsePackage(name, fileReceive.from, set.id));
            // The byte count alone decides completion: with 1300 announced, blocks of 512, 512 and
            // 276 finish the file without waiting for the close. The file is closed first, so the
            // delegate can use it at once.
            if (receivedBytes_ == fileReceive.filesize) {
                closeReceiveFile();
                jabberFTStatus = kFileComplete;
                delegate_.jabberReceiveFileSuccess();
            }
            return;
        }
        case 4:
            // A close before all bytes arrived is a failure. In the two final states the outcome
            // has been reported already, so the branch below only answers and makes room for the
            // next transfer.
            if (jabberFTStatus >= kOfferAccepted && jabberFTStatus <= kDataArriving) {
                send(package_.getFTSessionResponsePackage(name, fileReceive.from, set.id));
                closeReceiveFile();
                fileReceive = {};
                jabberFTStatus = kNoTransfer;
                delegate_.jabberReceiveFileFailed();
            } else if (jabberFTStatus == kFileComplete || jabberFTStatus == kFileFailed) {
                send(package_.getFTSessionResponsePackage(name, fileReceive.from, set.id));
                fileReceive = {};
                jabberFTStatus = kNoTransfer;
            }
            return;
        default:
            return;
    }
}

// Writes received data at the received byte count. A block that would make the file
// longer than announced fails and nothing of it is written.
bool LibJabber::saveDataToFile(const std::string& bytes) {
    // Reaching the announced size exactly is allowed: at 1024 of 1300 bytes a block of 276 passes
    // and one of 277 fails.
    if (receivedBytes_ + static_cast<long long>(bytes.size()) > fileReceive.filesize) {
        return false;
    }
    if (receiveFd_ < 0) {
        // The save path's last component is never followed as a link.
        receiveFd_ =
            ::open(fileReceive.savePath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (receiveFd_ < 0) {
            return false;
        }
    }
    size_t written = 0;
    // pwrite may take only part of the block, so the rest follows at a shifted offset.
    // receivedBytes_ is advanced by the caller only after the whole block is written, and a return
    // of 0 counts as failure rather than looping forever.
    while (written < bytes.size()) {
        ssize_t n = ::pwrite(receiveFd_, bytes.data() + written, bytes.size() - written,
                             receivedBytes_ + static_cast<off_t>(written));
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

void LibJabber::closeReceiveFile() {
    if (receiveFd_ >= 0) {
        ::close(receiveFd_);
        // Back to -1, so that repeated calls do nothing and the next reception opens its own file.
        receiveFd_ = -1;
    }
}

}  // namespace tessera
