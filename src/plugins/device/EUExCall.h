#pragma once

#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "plugins/device/Confirmation.h"

namespace tessera {

// The script object uexCall: lets a page start a telephone call, through the dialer's
// own prompt (dial) or after a confirmation dialog of the plug-in (call). The call goes
// to the application the system has for `tel:` addresses.
class EUExCall : public EUExBase {
  public:
    explicit EUExCall(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::MainLoop, Service::Dialogs};

    void dial(const Filled<std::string>& number);
    void call(const Filled<std::string>& number);

    // The number of the latest call command (kept for what callers may read; each
    // dialog dials the number of the command that opened it).
    std::optional<std::string> phoneNumber;

  private:
    Confirmations confirmations_;
};

}  // namespace tessera
