#include "plugins/im/EUExJabber.h"

#include <glib.h>

#include <filesystem>
#include <system_error>

#include "util/AppEnvironment.h"
#include "util/BUtility.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kCbLogin = "uexJabber.cbLogin";
constexpr std::string_view kCbSendFile = "uexJabber.cbSendFile";
constexpr std::string_view kCbReceiveFile = "uexJabber.cbReceiveFile";

constexpr std::string_view kImProtocolKey = "im.protocol";
constexpr std::string_view kImCaFileKey = "im.caFile";

// Percent-decoded, or the text as it came when its escapes do not decode ("100% sure").
std::string decodedOrAsIs(const std::string& text) {
    return percentDecodeUtf8(text).value_or(text);
}

// Reads the settings afresh for a login, so a changed value takes effect at the next one. An unset
// protocol keeps the default silently, while an unknown word also keeps it but leaves a log line.
JabberOptions optionsFor(const std::string& serverIp) {
    const Settings& settings = AppEnvironment::current().settings();
    JabberOptions options;
    options.domain = settings.imDomain().value_or(serverIp);
    // A domain that is set but empty gets past value_or, so it needs its own fallback to the
    // server address.
    if (options.domain.empty()) {
        options.domain = serverIp;
    }
    std::optional<std::string> protocol = settings.text(kImProtocolKey);
    if (protocol == "modern") {
        options.protocol = ImProtocol::Modern;
    } else if (protocol && *protocol != "legacy") {
        consoleLog("uexJabber: im.protocol is neither legacy nor modern; using legacy");
    }
    options.caFile = settings.text(kImCaFileKey);
    return options;
}

}  // namespace

const MethodTable EUExJabber::kMethods = MethodTable::of<EUExJabber>({
    {"login", 0, &EUExJabber::loginWithUserName},
    {"sendData", 1, &EUExJabber::sendDataWithData},
    {"sendFile", 2, &EUExJabber::sendFileWithFilePath},
    {"receiveFile", 3, &EUExJabber::receiveFileWithPath},
    {"refuseAcceptFile", 4, &EUExJabber::refuseAcceptFile},
    {"close", 5, &EUExJabber::close},
});

EUExJabber::EUExJabber(PageChannel& page)
    : EUExBase(page, kMethods), jabberObj(std::make_unique<Jabber>(*this)) {}

// The client goes first: nothing it reports can reach a plug-in that is going.
EUExJabber::~EUExJabber() {
    jabberObj->libJebbObj.reset();
}

void EUExJabber::loginWithUserName(const std::string& userName, const std::string& password,
                                   const std::string& serverIp, int port) {
    consoleLog("[EUExJabber login]");
    LibJabber& client = jabberObj->newClient(optionsFor(serverIp));
    client.jabberLogin(userName, password, serverIp, port);
}

void EUExJabber::sendDataWithData(const std::string& data, const std::string& toUser) {
    consoleLog("[EUExJabber sendData]");
    // Without a client the message is dropped and the page gets no answer.
    if (jabberObj->libJebbObj) {
        jabberObj->libJebbObj->jabberSendMessage(decodedOrAsIs(data), decodedOrAsIs(toUser));
    }
}

void EUExJabber::sendFileWithFilePath(const std::string& filePath, const std::string& toUser) {
    consoleLog("[EUExJabber sendFile]");
    std::optional<std::string> path = confinedFilePath(filePath, FileAccess::Read, "sendFile");
    if (!path || !g_file_test(path->c_str(), G_FILE_TEST_IS_REGULAR)) {
        jsFailedWithOpId(kNoOpId, Fault(1110302));
        return;
    }
    if (jabberObj->libJebbObj) {
        jabberObj->libJebbObj->jabberSendFile(*path, decodedOrAsIs(toUser));
    }
}

void EUExJabber::receiveFileWithPath(const std::string& path) {
    consoleLog("[EUExJabber receiveFile]");
    std::optional<std::string> savePath =
        confinedFilePath(path, FileAccess::ReadWrite, "receiveFile");
    if (!savePath) {
        // A path the page may not write declines the offer: the sender hears the refusal,
        // the page hears its answer this once, and the client is ready for the next offer.
        if (jabberObj->libJebbObj &&
            jabberObj->libJebbObj->jabberFTStatus == LibJabber::kOfferReceived) {
            jabberObj->libJebbObj->jabberRefuseReceiveFile();
            jsSuccessWithName(kCbReceiveFile, kNoOpId, DataType::Integer, kFailed);
        }
        return;
    }
    std::filesystem::path folder = std::filesystem::path(*savePath).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (jabberObj->libJebbObj) {
        jabberObj->libJebbObj->jabberAcceptReceiveFile(*savePath);
    }
}

void EUExJabber::refuseAcceptFile() {
    consoleLog("[EUExJabber refuseAcceptFile]");
    if (jabberObj->libJebbObj) {
        jabberObj->libJebbObj->jabberRefuseReceiveFile();
    }
}

void EUExJabber::close() {
    consoleLog("[EUExJabber close]");
    if (jabberObj->libJebbObj) {
        jabberObj->libJebbObj->jabberLogOut();
    }
}

void EUExJabber::loginFinished(bool succeeded) {
    jsSuccessWithName(kCbLogin, kNoOpId, DataType::Integer, succeeded ? kSucceeded : kFailed);
}

void EUExJabber::sendFileFinished(bool succeeded) {
    jsSuccessWithName(kCbSendFile, kNoOpId, DataType::Integer, succeeded ? kSucceeded : kFailed);
}

void EUExJabber::receiveFileFinished(bool succeeded) {
    jsSuccessWithName(kCbReceiveFile, kNoOpId, DataType::Integer, succeeded ? kSucceeded : kFailed);
}

void EUExJabber::fileOffered(const std::string& from, const std::string& filename, long long size) {
    fireEvent("uexJabber.onFile", {decodedOrAsIs(from), decodedOrAsIs(filename), size});
}

void EUExJabber::messageReceived(const std::string& from, const std::string& message) {
    // Received text reaches the page as every received text does: without NUL, CR and LF
    // (a message of several lines arrives as one), then percent-decoded.
    std::optional<std::string> text = BUtility::getTransferredString(from + ":" + message);
    fireEvent("uexJabber.onData",
              {text ? std::optional<std::string>(decodedOrAsIs(*text)) : std::nullopt});
}

}  // namespace tessera
