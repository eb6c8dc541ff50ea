#pragma once

#include <memory>
#include <string>

#include "plugins/im/LibJabber.h"

namespace tessera {

class EUExJabber;

// Between uexJabber and the XMPP client: holds the client of the current login and turns
// its outcome calls into the plug-in's callbacks and events.
class Jabber : public JabberDelegate {
  public:
    explicit Jabber(EUExJabber& plugin) : euexObj(plugin) {}

    // A new client for each login; the previous one is dropped without logging out.
    LibJabber& newClient(JabberOptions options);

    std::unique_ptr<LibJabber> libJebbObj;
    EUExJabber& euexObj;

  private:
    void jabberLoginSuccess() override;
    void jabberLoginFailure() override;
    void jabberSendSuccess() override;
    void jabberSendFailed() override;
    void jabberSendFileSuccess() override;
    void jabberSendFileFailed() override;
    void jabberReceiveFileCallback(const std::string& filename, long long filesize,
                                   const std::string& from) override;
    void jabberReceiveFileSuccess() override;
    void jabberReceiveFileFailed() override;
    void jabberReceiveMessageCallback(const std::string& message, const std::string& from) override;
};

}  // namespace tessera
