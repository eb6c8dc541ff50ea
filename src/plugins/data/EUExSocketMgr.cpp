#include "plugins/data/EUExSocketMgr.h"

#include <utility>

#include "util/Log.h"
#include "util/NumberText.h"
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
});

EUExSocketMgr::EUExSocketMgr(PageChannel& page) : EUExBase(page, kMethods) {}

EUExSocketMgr::~EUExSocketMgr() = default;

void EUExSocketMgr::createUDPSocketWithOpId(const std::string& opId,
                                            const std::optional<std::string>& port) {
    OpId id = OpId::fromText(opId);
    if (sobjDict.contains(opId)) {
        jsSuccessWithName(kCbCreateUDPSocket, id, DataType::Integer, kFailed);
        return;
    }
    auto socket = std::make_unique<EUExSocket>(*this, opId, EUExSocket::Kind::Udp,
                                               intValue(port.value_or(std::string())));
    if (!socket->openUdp()) {
        jsSuccessWithName(kCbCreateUDPSocket, id, DataType::Integer, kFailed);
        return;
    }
    sobjDict[opId] = std::move(socket);
    jsSuccessWithName(kCbCreateUDPSocket, id, DataType::Integer, kSucceeded);
}

void EUExSocketMgr::createTCPSocketWithOpId(const std::string& opId) {
    OpId id = OpId::fromText(opId);
    if (sobjDict.contains(opId)) {
        jsSuccessWithName(kCbCreateTCPSocket, id, DataType::Integer, kFailed);
        return;
    }
    sobjDict[opId] = std::make_unique<EUExSocket>(*this, opId, EUExSocket::Kind::Tcp, 0);
    jsSuccessWithName(kCbCreateTCPSocket, id, DataType::Integer, kSucceeded);
}

void EUExSocketMgr::closeSocketWithOpId(const std::string& opId) {
    sobjDict.erase(opId);
}

void EUExSocketMgr::setTimeOutWithOpId(const std::string& opId, const std::string& timeOut) {
    auto found = sobjDict.find(opId);
    if (found != sobjDict.end() && found->second->sockType == EUExSocket::Kind::Tcp) {
        found->second->timeOutInter = intValue(timeOut);
    }
}

void EUExSocketMgr::setInetAddressAndPortWithOpId(const std::string& opId,
                                                  const std::string& remoteAddress,
                                                  const std::string& remotePort) {
    auto found = sobjDict.find(opId);
    if (found == sobjDict.end()) {
        consoleLog("连接失败");
        return;
    }
    found->second->connectServer(remoteAddress, intValue(remotePort));
}

void EUExSocketMgr::sendDataWithOpId(const std::string& opId,
                                     const std::optional<std::string>& msg) {
    OpId id = OpId::fromText(opId);
    auto found = sobjDict.find(opId);
    if (found == sobjDict.end()) {
        jsSuccessWithName(kCbSendData, id, DataType::Integer, kFailed);
        return;
    }
    WeakLifetime alive = lifetime_.weak();
    found->second->sendMsg(msg.value_or(std::string()), [this, alive, id](bool accepted) {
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

}  // namespace tessera
