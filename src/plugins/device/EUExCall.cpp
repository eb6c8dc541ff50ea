#include "plugins/device/EUExCall.h"

#include "platform/MainLoop.h"
#include "platform/Platform.h"
#include "plugins/device/TelephoneLinks.h"

namespace tessera {

namespace {

constexpr const char* kCallMessage = "应用程序需要拨打电话,是否确定拨号?";

// Without a main loop nothing opens, and the page is not told.
void openTelephoneLink(const std::string& number) {
    if (MainLoop* loop = platform().mainLoop) {
        loop->openUrl(TelephoneLinks::telUrl(number));
    }
}

}  // namespace

const MethodTable EUExCall::kMethods = MethodTable::of<EUExCall>({
    {"dial", 0, &EUExCall::dial},
    {"call", 1, &EUExCall::call},
});

EUExCall::EUExCall(PageChannel& page) : EUExBase(page, kMethods) {}

void EUExCall::dial(const Filled<std::string>& number) {
    if (!number) {
        jsFailedWithOpId(kNoOpId, Fault(1020201));
        return;
    }
    // An empty number counts as missing. The dialer asks the user in its own prompt before it places the call.
    openTelephoneLink(*number);
}

void EUExCall::call(const Filled<std::string>& number) {
    phoneNumber = number;
    if (!number) {
        jsFailedWithOpId(kNoOpId, Fault(1020101));
        return;
    }
    confirmations_.ask(kCallMessage, [number = *number] { openTelephoneLink(number); });
}

}  // namespace tessera
