/*
 * Forwards what an XMPP client reports to the plug-in object: paired success and failure calls
 * become one call with a flag, while the outcome of a chat message only goes to the log. newClient
 * must run before libJebbObj is used, since the pointer starts out empty.
 */
#include "plugins/im/Jabber.h"

#include "plugins/im/EUExJabber.h"
#include "util/Log.h"

namespace tessera {

LibJabber& Jabber::newClient(JabberOptions options) {
    // The old client goes before the new one is built, so two never report here at once.
    libJebbObj.reset();
    libJebbObj = std::make_unique<LibJabber>(*this, std::move(options));
    return *libJebbObj;
}

void Jabber::jabberLoginSuccess() {
    euexObj.loginFinished(true);
}

void Jabber::jabberLoginFailure() {
    euexObj.loginFinished(false);
}

void Jabber::jabberSendSuccess() {
    consoleLog("[EUExJabber] message sent");
}

void Jabber::jabberSendFailed() {
    consoleLog("[EUExJabber] message not sent");
}

void Jabber::jabberSendFileSuccess() {
    euexObj.sendFileFinished(true);
}

void Jabber::jabberSendFileFailed() {
    euexObj.sendFileFinished(false);
}

void Jabber::jabberReceiveFileCallback(const std::string& filename, long long filesize,
                                       const std::string& from) {
    euexObj.fileOffered(from, filename, filesize);
}

void Jabber::jabberReceiveFileSuccess() {
    euexObj.receiveFileFinished(true);
}

void Jabber::jabberReceiveFileFailed() {
    euexObj.receiveFileFinished(false);
}

void Jabber::jabberReceiveMessageCallback(const std::string& message, const std::string& from) {
    euexObj.messageReceived(from, message);
}

}  // namespace tessera
