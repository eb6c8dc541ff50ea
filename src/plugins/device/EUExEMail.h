#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "util/Lifetime.h"

namespace tessera {

class EUExEMail;

// One mail a page prepares: handed to the desktop's mail composer service as a draft
// (recipient, subject, a body that begins with a date line, the attachment), or, where
// that service is missing, to the mail application as a mailto: address (recipient,
// subject and body only).
class Email {
  public:
    // The request, with the keys "receiver", "subject", "content", "attachment"; a key is
    // missing when its argument was.
    using Request = std::map<std::string, std::string>;

    Email(EUExEMail& euexObj, Request dict) : euexObj_(euexObj), dict_(std::move(dict)) {}

    void openMailWithUExObj();

    // The composer's body: "Date:yyyy/MM/dd", CR LF and the content, decoded once more.
    static std::string composerBody(const std::string& content, const std::string& today);
    // The mailto: address of the request (RFC 6068): each field's text is escaped so it
    // stays one field; escapes the page wrote stay as they are.
    static std::string mailtoAddress(const Request& dict);

  private:
    void displayComposerSheet();
    void launchMailAppOnDevice() const;

    EUExEMail& euexObj_;
    Request dict_;
};

// The script object uexEmail: lets a page prepare an e-mail for the user to send.
class EUExEMail : public EUExBase {
  public:
    explicit EUExEMail(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::MainLoop, Service::MailComposer};
    ~EUExEMail() override;

    // A missing or empty receiver answers 1080101; an empty attachment path is none.
    void openWithRecevierEmail(const Filled<std::string>& receiver,
                               const std::optional<std::string>& subject,
                               const std::optional<std::string>& content,
                               const Filled<std::string>& attachmentPath);

    // Drops the mail of the page that goes (a composer answer still on its way is ignored).
    void clean() override;

    std::unique_ptr<Email> mailObj;
    Email::Request dict;

  private:
    friend class Email;
    Lifetime lifetime_;
};

}  // namespace tessera
