#pragma once

#include <gio/gio.h>

#include "platform/MailComposer.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

// Drafts through the desktop portal's Email interface (org.freedesktop.portal.Email on
// the session bus): the user's mail client opens a draft with the recipient, subject,
// body and the attachment, passed as an open file descriptor. Without the portal (or
// its Email interface) the answer is "not handed over".
class PortalMailComposer final : public MailComposer {
  public:
    // The bus of the portal: the session bus when none is given (tests give a private one).
    explicit PortalMailComposer(GDBusConnection* bus = nullptr);
    ~PortalMailComposer() override;

    void composeMail(const MailDraft& draft, MailComposerCallback done) override;

  private:
    struct Request;
    static void compose(Request* request);

    GRefPtr<GDBusConnection> bus_;
    OwnedCancellable cancellable_;
};

}  // namespace tessera::gtk
