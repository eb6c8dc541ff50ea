#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tessera {

// A mail for the user's mail client to open as a draft; the user sends it.
struct MailDraft {
    // One address, or several as the page wrote them; handed on as one text.
    std::string address;
    std::string subject;
    std::string body;
    // A readable regular file (already confined); no value for none.
    std::optional<std::string> attachmentPath;
};

// Whether the draft reached a mail client through the composer service. False means the
// service is missing or refused it, and the caller takes another road.
using MailComposerCallback = std::function<void(bool handedOver)>;

// The desktop's mail composer service: hands a draft to the user's mail client. The
// answer arrives later on the main thread, never inside the call.
class MailComposer {
  public:
    virtual ~MailComposer() = default;
    virtual void composeMail(const MailDraft& draft, MailComposerCallback done) = 0;
};

}  // namespace tessera
