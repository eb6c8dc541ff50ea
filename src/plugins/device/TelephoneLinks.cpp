#include "plugins/device/TelephoneLinks.h"

#include <glib.h>

#include "util/GLibPtr.h"

namespace tessera {

namespace {

std::string escaped(const std::string& text, const char* allowed) {
    GUniqueString out(g_uri_escape_string(text.c_str(), allowed, FALSE));
    return out ? out.get() : std::string();
}

// The visual separators and marks a telephone number may hold besides digits and
// letters (RFC 3966 "phonedigit-hex" and "visual-separator", and "+" of global numbers); "#" is
// escaped, as RFC 3966 asks.
constexpr const char* kNumberMarks = "+*()";

}  // namespace

std::string TelephoneLinks::telUrl(const std::string& number) {
    return "tel:" + escaped(number, kNumberMarks);
}

std::string TelephoneLinks::smsUrl(const std::string& number, const std::string& body) {
    std::string url = "sms:" + escaped(number, kNumberMarks);
    if (!body.empty()) {
        url += "?body=" + escaped(body, nullptr);
    }
    return url;
}

}  // namespace tessera
