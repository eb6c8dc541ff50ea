#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/Result.h"

namespace tessera {

class WWidget;

// The merchant data of a widget, from wgtRes/payConfig.txt: entries "name=value"
// separated by ";", taken by position (the names are ignored).
struct PayConfig {
    std::string partner;
    std::string seller;
    // Key texts: bare Base64 of PKCS#8 (private) or SubjectPublicKeyInfo (public), or PEM.
    // The private key is a secret: it is never logged, printed or put in an error.
    std::string privateKey;
    std::string publicKey;
    std::string notifyUrl;

    // Reads the text of the file. An error when it has fewer than five entries, an entry
    // without "=", or an empty partner or seller. One trailing ";" is allowed.
    static Result<PayConfig> parse(std::string_view text);
    // The configuration file of the widget: <widget folder>/wgtRes/payConfig.txt, read
    // with the encrypted-file reader (plain files are taken as they are).
    static std::string pathFor(const WWidget& widget);
    static Result<PayConfig> load(const WWidget& widget);
};

// The order as the payment client receives it.
struct PayOrder {
    std::string partner;
    std::string seller;
    std::string tradeNo;
    std::string subject;
    std::string body;
    std::string totalFee;
    std::string notifyUrl;

    // partner="..."&seller="..."&out_trade_no="..."&subject="..."&body="..."&total_fee="..."
    // &notify_url="..."
    std::string text() const;
    // Whether every value can stand between double quotes: none may hold '"', which would
    // let a value add fields to the order.
    bool valuesAreQuotable() const;
};

// A goods name or description as the order carries it: percent-decoded once more, or the
// text as received when it does not decode (a literal "%" as in "100%纯棉").
std::string orderText(std::string_view received);

// The trade number of an order: the page's order number when it gave one, else the whole
// seconds since 1 January 2001 (UTC) at `unixSeconds`.
std::string tradeNumber(const std::optional<std::string>& pageNumber, int64_t unixSeconds);

// RSA-SHA1 over the text with the private key, as Base64. An error when the key does not
// load (the message never holds the key).
Result<std::string> rsaSign(std::string_view privateKey, std::string_view text);
// Whether the Base64 signature is an RSA-SHA1 signature of the text by the public key.
bool rsaVerify(std::string_view publicKey, std::string_view text, std::string_view signature);

// The signed order: the order text, "&sign=\"...\"&sign_type=\"RSA\"".
std::string signedOrder(const std::string& orderText, const std::string& signature);

// The address that hands an order to the payment client:
// <clientScheme>://pay?order=<signed order>&scheme=<the application's scheme>, each value
// percent-encoded.
std::string handOverUrl(const std::string& clientScheme, const std::string& signedOrder,
                        const std::optional<std::string>& appScheme);

// A result the payment client sent back with a URL to this application:
// <scheme>://safepay/?resultStatus=9000&memo=...&result=...&signType=RSA&sign=...
// The query is split at "&" first and each value percent-decoded alone, so the signed
// text keeps its exact bytes.
struct PayResult {
    std::string resultStatus;
    std::string memo;
    std::string result;  // the signed result text
    std::string signType;
    std::string sign;

    // No value unless the host is "safepay" and the query decodes.
    static std::optional<PayResult> fromUrl(std::string_view url);
};

// The fields of a signed result text: resultStatus="9000"&out_trade_no="..."&total_fee="...".
// A field missing or given twice reads as no value.
std::optional<std::string> signedResultField(std::string_view signedText, std::string_view name);

}  // namespace tessera
