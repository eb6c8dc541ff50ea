#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/im/SIxmlParser.h"
#include "plugins/im/Scram.h"
#include "plugins/im/dataPackage.h"
#include "util/Lifetime.h"
#include "util/RegularFile.h"
#include "util/StreamConnection.h"

namespace tessera {

// What the IM client tells its user: the outcome of each request and what arrives.
class JabberDelegate {
  public:
    virtual ~JabberDelegate() = default;
    virtual void jabberLoginSuccess() = 0;
    virtual void jabberLoginFailure() = 0;
    virtual void jabberSendSuccess() {}
    virtual void jabberSendFailed() {}
    virtual void jabberSendFileSuccess() = 0;
    virtual void jabberSendFileFailed() = 0;
    // An offer arrived: the file's name, its size and the sender's user name.
    virtual void jabberReceiveFileCallback(const std::string& filename, long long filesize,
                                           const std::string& from) = 0;
    virtual void jabberReceiveFileSuccess() = 0;
    virtual void jabberReceiveFileFailed() = 0;
    // A chat message: its text and the sender's full address.
    virtual void jabberReceiveMessageCallback(const std::string& message,
                                              const std::string& from) = 0;
};

// How the client logs in. Legacy is the pre-1.0 stream with the digest login of
// "jabber:iq:auth"; Modern is XMPP 1.0: STARTTLS (the certificate checked against the
// system's store or only the given CA file), SASL SCRAM-SHA-1 and resource binding.
// Chat and file transfer are the same on both.
enum class ImProtocol { Legacy, Modern };

struct JabberOptions {
    ImProtocol protocol = ImProtocol::Legacy;
    // The IM domain every address is formed with; it must be the server's host name.
    std::string domain;
    std::optional<std::string> caFile;
};

// The XMPP client: one connection, its login state machine, chat messages and file
// transfer by stream initiation over in-band bytestreams.
class LibJabber : private StreamConnection::Delegate {
  public:
    // Connection states.
    enum class ConnectionState {
        kIdle,
        kStreamRequested,
        kStreamOpen,
        kUserQuerySent,
        kUserQueryAnswered,
        kLoginSent,
        kLoggedIn,
    };
    using enum ConnectionState;
    // File-transfer states: sending (an offer sent, the bytestream asked for, the data
    // going) or receiving (an offer received, accepted, the bytestream open, the data
    // arriving, then complete or failed until the sender closes).
    enum class TransferState {
        kNoTransfer,
        kOfferSent,
        kOpenSent,
        kSendingData,
        kOfferReceived,
        kOfferAccepted,
        kStreamOpened,
        kDataArriving,
        kFileComplete,
        kFileFailed,
    };
    using enum TransferState;

    // Each sent file's data goes in blocks of this many bytes.
    static constexpr size_t kSendBlockSize = 512;

    LibJabber(JabberDelegate& delegate, JabberOptions options);
    ~LibJabber() override;

    void jabberLogin(const std::string& user, const std::string& password,
                     const std::string& server, int port);
    void jabberLogOut();
    void jabberSendMessage(const std::string& message, const std::string& toUser);
    void jabberSendFile(const std::string& filePath, const std::string& toUser);
    void jabberAcceptReceiveFile(const std::string& savePath);
    void jabberRefuseReceiveFile();

    ConnectionState jabberStatus = kIdle;
    TransferState jabberFTStatus = kNoTransfer;
    std::string name;
    std::string nKey;

    struct s_FileSend {
        std::string filename, filepath, dest, sid;
        long long filesize = 0;
    } fileSend;
    struct s_FileReceive {
        std::string filename, savePath, from, sid, id;
        long long filesize = 0;
    } fileReceive;

    // The digest of the legacy login: SHA-1 of the stream id followed by the password,
    // as 40 upper-case hexadecimal digits.
    static std::string loginDigest(const std::string& streamId, const std::string& password);

  private:
    enum class ModernStep {
        None,
        AwaitFeatures,
        AwaitProceed,
        AwaitSecuredFeatures,
        AwaitChallenge,
        AwaitSuccess,
        AwaitBindFeatures,
        AwaitBind,
    };

    void connectionEstablished() override;
    void connectionReceived(std::string_view bytes) override;
    void connectionEnded(const std::string& reason) override;
    void connectionHasRoom() override;

    void send(std::string stanza);
    // Handles one event; false when the client was destroyed by a delegate call.
    bool handle(const SIxmlParser::Event& event);
    void handleLegacyLogin(const SIStanza& stanza);
    void handleModern(const XmppElement& element);
    void handleLoggedIn(const SIStanza& stanza);
    void handleIncomingSet(const SIStanza& stanza);
    void sendNextBlocks();
    bool saveDataToFile(const std::string& bytes);
    void closeReceiveFile();
    void failLogin(const std::string& reason);
    // Ends the connection: both states back to the start; a login under way fails, a
    // transfer under way fails once.
    void lostConnection(const std::string& reason);

    // A file is on its way out, or one is coming in (before it is complete or failed).
    static bool sending(TransferState state);
    static bool receiving(TransferState state);

    JabberDelegate& delegate_;
    JabberOptions options_;
    dataPackage package_;
    SIxmlParser parser_;
    std::unique_ptr<StreamConnection> socket_;
    std::string password_;
    std::string server_;
    int requestCounter_ = 0;
    int messageCounter_ = 0;
    long long receivedBytes_ = 0;
    UniqueFd receiveFile_;
    UniqueFd sendFile_;
    unsigned sendSeq_ = 0;
    ModernStep modern_ = ModernStep::None;
    // The SCRAM exchange under way.
    std::optional<ScramSha1> scram_;
    Lifetime lifetime_;
};

}  // namespace tessera
