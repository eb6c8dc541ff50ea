#include "plugins/device/EUExSMS.h"

#include "platform/MainLoop.h"
#include "platform/Platform.h"
#include "plugins/device/TelephoneLinks.h"
#include "util/BUtility.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr const char* kSendMessage = "应用程序需要发送短信,是否确定发送?";
constexpr std::string_view kCbSend = "uexSMS.cbSend";

}  // namespace

SendSMS::SendSMS(EUExSMS& euexObj, std::string phoneNumber, std::string smsContent)
    : euexObj_(euexObj), phoneNumber_(std::move(phoneNumber)), smsContent_(std::move(smsContent)) {}

void SendSMS::openSMS() {
    MainLoop* loop = platform().mainLoop;
    const std::string url = TelephoneLinks::smsUrl(phoneNumber_, smsContent_);
    // "Can send" is: the system has an application for text-message addresses.
    if (!loop || !loop->canOpenUrl(url)) {
        euexObj_.reportCannotSend();
        return;
    }
    if (!loop->openUrl(url)) {
        euexObj_.reportCannotSend();
        return;
    }
    consoleLog("发送结果：handed to the messaging application");
}

const MethodTable EUExSMS::kMethods = MethodTable::of<EUExSMS>({
    {"open", 0, &EUExSMS::open},
    {"send", 1, &EUExSMS::send},
});

EUExSMS::EUExSMS(PageChannel& page) : EUExBase(page, kMethods) {}

void EUExSMS::reportCannotSend() {
    jsFailedWithOpId(kNoOpId, Fault(1180108));
}

void EUExSMS::open(const std::string& number, const std::string& text) {
    // The body arrives percent-encoded once more than the bridge takes off; a body that
    // does not decode is used as it came.
    std::string body = percentDecodeUtf8(text).value_or(text);
    sendSMSObj = std::make_unique<SendSMS>(*this, number, std::move(body));
    sendSMSObj->openSMS();
}

void EUExSMS::send(const std::string& number, const std::string& text) {
    confirmations_.ask(
        kSendMessage, [this, number, text] { sendWithSmsNum(number, text); },
        [this] { jsSuccessWithName(kCbSend, kNoOpId, DataType::Integer, kFailed); });
}

void EUExSMS::sendWithSmsNum(const std::string& number, const std::string& text) {
    if (!BUtility::isPhoneNumber(number)) {
        jsFailedWithOpId(kNoOpId, Fault(1180201));
        return;
    }
    open(number, text);
}

}  // namespace tessera
