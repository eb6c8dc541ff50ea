#pragma once

#include <string>

namespace tessera {

// The addresses that hand a call or a text message to the system's applications. A
// number is put in as RFC 3966 and RFC 5724 ask (`tel:NUMBER`, `sms:NUMBER?body=TEXT`),
// never with "//", which Linux dialers read as a host. Characters outside what those
// forms allow are percent-escaped, so a page's text can never add fields or change the
// scheme of the address.
class TelephoneLinks {
  public:
    TelephoneLinks() = delete;

    static std::string telUrl(const std::string& number);
    static std::string smsUrl(const std::string& number, const std::string& body);
};

}  // namespace tessera
