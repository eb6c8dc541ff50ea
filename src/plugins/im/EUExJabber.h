#pragma once

#include <memory>
#include <string>

#include "bridge/EUExBase.h"
#include "plugins/im/Jabber.h"

namespace tessera {

// The script object uexJabber: the page's XMPP client. A page logs in, sends chat messages
// and files, accepts or refuses offered files and logs out; messages and offers arrive as
// events. The login outlives page loads (clean keeps it) and ends with the view.
//
// Settings: "im.domain" (the server's host name, which every address is formed with; the
// login's server address when unset), "im.protocol" ("legacy", the default, or
// "modern") and "im.caFile" (modern only: the certificates the server's must chain to,
// instead of the system's store).
class EUExJabber : public EUExBase {
  public:
    explicit EUExJabber(PageChannel& page);
    static const MethodTable kMethods;
    ~EUExJabber() override;

    // Every argument is required: a command without all of them runs nothing.
    void loginWithUserName(const std::string& userName, const std::string& password,
                           const std::string& serverIp, int port);
    void sendDataWithData(const std::string& data, const std::string& toUser);
    void sendFileWithFilePath(const std::string& filePath, const std::string& toUser);
    void receiveFileWithPath(const std::string& path);
    void refuseAcceptFile();
    void close();

    // What the glue reports.
    void loginFinished(bool succeeded);
    void sendFileFinished(bool succeeded);
    void receiveFileFinished(bool succeeded);
    void fileOffered(const std::string& from, const std::string& filename, long long size);
    void messageReceived(const std::string& from, const std::string& message);

    std::unique_ptr<Jabber> jabberObj;
};

}  // namespace tessera
