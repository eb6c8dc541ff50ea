#include "plugins/im/LibJabber.h"

#include <utility>

#include "util/Log.h"

namespace tessera {

namespace {

// The data of a sent file is produced while fewer bytes than this wait to be written,
// so memory stays flat whatever the file's size.
constexpr size_t kSendQueueLowWater = 64 * 1024;

}  // namespace

// package_ reads the domain from options_, not from the moved-from parameter. This relies on
// options_ being declared before package_ in the class, since members are initialised in that
// order.
LibJabber::LibJabber(JabberDelegate& delegate, JabberOptions options)
    : delegate_(delegate), options_(std::move(options)), package_(options_.domain) {}

// The files of a transfer under way close with their descriptors.
LibJabber::~LibJabber() {
    lifetime_.invalidate();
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
    ConnectionState status = jabberStatus;
    TransferState transfer = jabberFTStatus;
    jabberStatus = kIdle;
    jabberFTStatus = kNoTransfer;
    modern_ = ModernStep::None;
    receiveFile_.reset();
    sendFile_.reset();
    fileSend = {};
    fileReceive = {};
    // The connection goes on a later turn, never inside its own call.
    StreamConnection::destroyLater(std::move(socket_));
    WeakLifetime alive = lifetime_.weak();
    if (status != kIdle && status != kLoggedIn) {
        delegate_.jabberLoginFailure();
        if (!alive) {
            return;
        }
    }
    if (sending(transfer)) {
        delegate_.jabberSendFileFailed();
    } else if (receiving(transfer)) {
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

}  // namespace tessera
