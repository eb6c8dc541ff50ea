#include "plugins/device/EUExEMail.h"

#include <glib.h>

#include <utility>

#include "platform/MailComposer.h"
#include "platform/MainLoop.h"
#include "platform/Platform.h"
#include "util/BUtility.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

// Text that cannot be decoded is kept as it came, so it is not lost.
std::string decodedOnceMore(const std::string& text) {
    return percentDecodeUtf8(text).value_or(text);
}

// Local date with padded month and day, such as 2024/03/09; empty if GLib cannot format it.
std::string today() {
    GDateTime* now = g_date_time_new_now_local();
    GUniqueString text(g_date_time_format(now, "%Y/%m/%d"));
    g_date_time_unref(now);
    return text ? text.get() : "";
}

// The characters that would end a field or the address inside a mailto: text.
std::string fieldText(const std::string& text) {
    // "A&B" becomes "A%26B"; a bare '&' would start a new field. A '%' passes this loop unchanged,
    // so escapes already in the text are not escaped again here.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "%26";
                break;
            case '?':
                out += "%3F";
                break;
            case '#':
                out += "%23";
                break;
            case '=':
                out += "%3D";
                break;
            default:
                out += c;
        }
    }
    return BUtility::stringToUrl(out);
}

std::string valueOf(const Email::Request& dict, const std::string& key) {
    auto found = dict.find(key);
    return found == dict.end() ? std::string() : found->second;
}

}  // namespace

// Date line and content are decoded as one text, so if that fails both stay as they are.
// "Hi%20Bob" gives the date line, a line break and "Hi Bob".
std::string Email::composerBody(const std::string& content, const std::string& date) {
    return decodedOnceMore("Date:" + date + "\r\n" + content);
}

// Absent fields stay in the address as empty ones: without subject and content it ends in
// "?subject=&body=". Unlike the composer's draft, it carries neither the date line nor the
// attachment.
std::string Email::mailtoAddress(const Request& dict) {
    return "mailto:" + fieldText(valueOf(dict, "receiver")) +
           "?subject=" + fieldText(valueOf(dict, "subject")) +
           "&body=" + fieldText(valueOf(dict, "content"));
}

void Email::openMailWithUExObj() {
    if (platform().mailComposer) {
        displayComposerSheet();
    } else {
        launchMailAppOnDevice();
    }
}

void Email::displayComposerSheet() {
    MailDraft draft;
    draft.address = valueOf(dict_, "receiver");
    draft.subject = decodedOnceMore(valueOf(dict_, "subject"));
    draft.body = composerBody(valueOf(dict_, "content"), today());
    if (auto path = dict_.find("attachment"); path != dict_.end()) {
        // A file the page may not read is left out, as a missing one is.
        draft.attachmentPath = euexObj_.confinedFilePath(path->second, FileAccess::Read, "open");
    }
    // The service answers later; by then this mail may have been replaced or its page
    // gone, so the answer carries what it needs.
    platform().mailComposer->composeMail(draft, [weak = euexObj_.lifetime_.weak(),
                                                 dict = dict_](bool handedOver) {
        if (!weak || handedOver) {
            return;
        }
        consoleLog("uexEmail: no mail composer service took the draft; opening a mailto: address");
        if (MainLoop* loop = platform().mainLoop) {
            loop->openUrl(mailtoAddress(dict));
        }
    });
}

void Email::launchMailAppOnDevice() const {
    if (MainLoop* loop = platform().mainLoop) {
        loop->openUrl(mailtoAddress(dict_));
    }
}

const MethodTable EUExEMail::kMethods = MethodTable::of<EUExEMail>({
    {"open", 0, &EUExEMail::openWithRecevierEmail},
});

EUExEMail::EUExEMail(PageChannel& page) : EUExBase(page, kMethods) {}

EUExEMail::~EUExEMail() = default;

void EUExEMail::openWithRecevierEmail(const Filled<std::string>& receiver,
                                      const std::optional<std::string>& subject,
                                      const std::optional<std::string>& content,
                                      const Filled<std::string>& attachmentPath) {
    if (!receiver) {
        jsFailedWithOpId(kNoOpId, Fault(1080101));
        return;
    }
    dict.clear();
    dict["receiver"] = *receiver;
    if (subject) {
        dict["subject"] = *subject;
    }
    if (content) {
        dict["content"] = *content;
    }
    if (attachmentPath) {
        dict["attachment"] = *attachmentPath;
    }
    mailObj = std::make_unique<Email>(*this, dict);
    mailObj->openMailWithUExObj();
}

void EUExEMail::clean() {
    mailObj.reset();
    // Composer answers that arrive from now on find their token dead and do nothing.
    lifetime_.invalidate();
}

}  // namespace tessera
