#include "plugins/data/EUExSocketMgr.h"

#include <glib.h>

#include <utility>

#include "util/Format.h"
#include "util/GLibPtr.h"

#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kCbCreateUDPSocket = "uexSocketMgr.cbCreateUDPSocket";
constexpr std::string_view kCbCreateTCPSocket = "uexSocketMgr.cbCreateTCPSocket";
constexpr std::string_view kCbSendData = "uexSocketMgr.cbSendData";

}  // namespace

const MethodTable EUExSocketMgr::kMethods = MethodTable::of<EUExSocketMgr>({
    {"createUDPSocket", 0, &EUExSocketMgr::createUDPSocketWithOpId},
    {"createTCPSocket", 1, &EUExSocketMgr::createTCPSocketWithOpId},
    {"closeSocket", 2, &EUExSocketMgr::closeSocketWithOpId},
    {"sendTimeOut", 3, &EUExSocketMgr::setTimeOutWithOpId},
    {"setInetAddressAndPort", 4, &EUExSocketMgr::setInetAddressAndPortWithOpId},
    {"sendData", 5, &EUExSocketMgr::sendDataWithOpId},
    {"eventTaken", 6, &EUExSocketMgr::eventTakenWithOpId},
});

EUExSocketMgr::EUExSocketMgr(PageChannel& page) : EUExBase(page, kMethods) {}

EUExSocketMgr::~EUExSocketMgr() = default;

void EUExSocketMgr::createUDPSocketWithOpId(const KeyedOpId& opId, int port) {
    if (sobjDict.contains(opId.key)) {
        jsSuccessWithName(kCbCreateUDPSocket, opId.id, DataType::Integer, kFailed);
        return;
    }
    auto socket = std::make_unique<EUExSocket>(*this, opId.key, EUExSocket::Kind::Udp, port);
    if (!socket->openUdp()) {
        jsSuccessWithName(kCbCreateUDPSocket, opId.id, DataType::Integer, kFailed);
        return;
    }
    sobjDict[opId.key] = std::move(socket);
    jsSuccessWithName(kCbCreateUDPSocket, opId.id, DataType::Integer, kSucceeded);
}

void EUExSocketMgr::createTCPSocketWithOpId(const KeyedOpId& opId) {
    if (sobjDict.contains(opId.key)) {
        jsSuccessWithName(kCbCreateTCPSocket, opId.id, DataType::Integer, kFailed);
        return;
    }
    sobjDict[opId.key] = std::make_unique<EUExSocket>(*this, opId.key, EUExSocket::Kind::Tcp, 0);
    jsSuccessWithName(kCbCreateTCPSocket, opId.id, DataType::Integer, kSucceeded);
}

void EUExSocketMgr::closeSocketWithOpId(const KeyedOpId& opId) {
    sobjDict.erase(opId.key);
}

void EUExSocketMgr::setTimeOutWithOpId(const KeyedOpId& opId, int timeOut) {
    auto found = sobjDict.find(opId.key);
    if (found != sobjDict.end() && found->second->sockType == EUExSocket::Kind::Tcp) {
        found->second->timeOutInter = timeOut;
    }
}

void EUExSocketMgr::setInetAddressAndPortWithOpId(const KeyedOpId& opId,
                                                  const std::string& remoteAddress,
                                                  int remotePort) {
    auto found = sobjDict.find(opId.key);
    if (found == sobjDict.end()) {
        consoleLog("连接失败");
        return;
    }
    found->second->connectServer(remoteAddress, remotePort);
}

void EUExSocketMgr::sendDataWithOpId(const KeyedOpId& opId, const std::string& msg) {
    auto found = sobjDict.find(opId.key);
    if (found == sobjDict.end()) {
        jsSuccessWithName(kCbSendData, opId.id, DataType::Integer, kFailed);
        return;
    }
    WeakLifetime alive = lifetime_.weak();
    found->second->sendMsg(msg, [this, alive, id = opId.id](bool accepted) {
        if (alive) {
            jsSuccessWithName(kCbSendData, id, DataType::Integer, accepted ? kSucceeded : kFailed);
        }
    });
}

void EUExSocketMgr::clean() {
    sobjDict.clear();
}

void EUExSocketMgr::uexSocketWithOpId(const std::string& opId,
                                      const std::optional<std::string>& data) {
    fireEvent("uexSocketMgr.onData", {OpId::fromText(opId).value(), data});
}

void EUExSocketMgr::uexSocketWithOpId(const std::string& opId,
                                      const std::optional<std::string>& data, int sequence) {
    uexSocketWithOpId(opId, data);
    // Runs in the page after the event's handler, on the bridge's message road, so the
    // acknowledgement comes only once the page has taken the event.
    GUniqueString key(g_uri_escape_string(opId.c_str(), nullptr, FALSE));
    evaluate(
        format("(function(){var h=window.webkit&&window.webkit.messageHandlers&&"
               "window.webkit.messageHandlers.tesseraBridge;if(h){h.postMessage(["
               "typeof window.__uexPageToken==='string'?window.__uexPageToken:'',"
               "'uex://uexSocketMgr.eventTaken?%@&%@']);}})();",
               key.get(), std::to_string(sequence)));
}

void EUExSocketMgr::eventTakenWithOpId(const KeyedOpId& opId, int sequence) {
    auto found = sobjDict.find(opId.key);
    if (found != sobjDict.end()) {
        found->second->eventTaken(sequence);
    }
}

}  // namespace tessera
