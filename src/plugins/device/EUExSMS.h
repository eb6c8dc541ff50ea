#pragma once

#include <memory>
#include <string>

#include "bridge/EUExBase.h"
#include "plugins/device/Confirmation.h"

namespace tessera {

class EUExSMS;

// Hands one text message to the system's messaging application (its composer), where the
// user sends it.
class SendSMS {
  public:
    SendSMS(EUExSMS& euexObj, std::string phoneNumber, std::string smsContent);

    // Opens the composer when an application for `sms:` addresses is registered; else
    // reports that the device cannot send text messages.
    void openSMS();

    const std::string& phoneNumber() const { return phoneNumber_; }
    const std::string& smsContent() const { return smsContent_; }

  private:
    EUExSMS& euexObj_;
    std::string phoneNumber_;
    std::string smsContent_;
};

// The script object uexSMS: lets a page prepare a text message in the messaging
// application, at once (open) or after a confirmation dialog and the mobile-number test
// (send). Nothing is ever sent without the user.
class EUExSMS : public EUExBase {
  public:
    explicit EUExSMS(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::MainLoop, Service::Dialogs};

    // Both take the number and the text; a command without both runs nothing.
    void open(const std::string& number, const std::string& text);
    void send(const std::string& number, const std::string& text);

    // The request of the latest composer opening; each one replaces the last.
    std::unique_ptr<SendSMS> sendSMSObj;

  private:
    friend class SendSMS;
    void sendWithSmsNum(const std::string& number, const std::string& text);
    void reportCannotSend();

    Confirmations confirmations_;
};

}  // namespace tessera
