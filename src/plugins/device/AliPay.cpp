#include "plugins/device/AliPay.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

#include "util/AppEnvironment.h"
#include "util/TextCoding.h"
#include "widget/BridgeScriptCipher.h"
#include "widget/FileEncrypt.h"
#include "widget/WWidget.h"

namespace tessera {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

struct PKeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyDeleter>;
struct MdContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

enum class KeyKind { Private, Public };

// A PEM text is read as it is; anything else as bare Base64 of the DER form (PKCS#8 for a
// private key, SubjectPublicKeyInfo for a public one).
PKey loadKey(std::string_view text, KeyKind kind) {
    const std::string_view key = trimmed(text);
    if (key.find("-----BEGIN") != std::string_view::npos) {
        std::unique_ptr<BIO, BioDeleter> bio(
            BIO_new_mem_buf(key.data(), static_cast<int>(key.size())));
        if (!bio) {
            return nullptr;
        }
        return PKey(kind == KeyKind::Private
                        ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                        : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    }
    std::optional<std::string> der = decodeBase64Strict(key);
    if (!der || der->empty()) {
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(der->data());
    PKey loaded(kind == KeyKind::Private
                    ? d2i_AutoPrivateKey(nullptr, &bytes, static_cast<long>(der->size()))
                    : d2i_PUBKEY(nullptr, &bytes, static_cast<long>(der->size())));
    if (loaded && EVP_PKEY_get_base_id(loaded.get()) != EVP_PKEY_RSA) {
        return nullptr;
    }
    return loaded;
}

}  // namespace

Result<PayConfig> PayConfig::parse(std::string_view text) {
    std::vector<std::string_view> entries = split(trimmed(text), ';');
    // A file that ends its last entry with ";" as well as the others is still five entries.
    if (entries.size() > 1 && trimmed(entries.back()).empty()) {
        entries.pop_back();
    }
    if (entries.size() < 5) {
        return Error{"payConfig.txt has fewer than five entries"};
    }
    std::string values[5];
    for (size_t i = 0; i < 5; ++i) {
        const size_t equals = entries[i].find('=');
        if (equals == std::string_view::npos) {
            return Error{"entry " + std::to_string(i + 1) + " of payConfig.txt has no '='"};
        }
        values[i] = std::string(trimmed(entries[i].substr(equals + 1)));
    }
    if (values[0].empty() || values[1].empty()) {
        return Error{"payConfig.txt has an empty partner or seller"};
    }
    return PayConfig{std::move(values[0]), std::move(values[1]), std::move(values[2]),
                     std::move(values[3]), std::move(values[4])};
}

std::string PayConfig::pathFor(const WWidget& widget) {
    const std::string folder = widget.wgtType == F_WWIDGET_MAINWIDGET
                                   ? AppEnvironment::current().bundlePath() + "/widget"
                                   : widget.widgetPath.value_or("");
    return folder + "/wgtRes/payConfig.txt";
}

Result<PayConfig> PayConfig::load(const WWidget& widget) {
    std::optional<std::string> text = FileEncrypt::decryptWithPath(pathFor(widget), std::nullopt);
    if (!text) {
        return Error{"payConfig.txt is missing or unreadable"};
    }
    return parse(*text);
}

std::string PayOrder::text() const {
    auto field = [](std::string_view name, const std::string& value) {
        return std::string(name) + "=\"" + value + "\"";
    };
    return field("partner", partner) + "&" + field("seller", seller) + "&" +
           field("out_trade_no", tradeNo) + "&" + field("subject", subject) + "&" +
           field("body", body) + "&" + field("total_fee", totalFee) + "&" +
           field("notify_url", notifyUrl);
}

bool PayOrder::valuesAreQuotable() const {
    for (const std::string* value :
         {&partner, &seller, &tradeNo, &subject, &body, &totalFee, &notifyUrl}) {
        if (value->find('"') != std::string::npos) {
            return false;
        }
    }
    return true;
}

std::string orderText(std::string_view received) {
    std::optional<std::string> decoded = percentDecodeUtf8(received);
    return decoded ? *decoded : std::string(received);
}

std::string tradeNumber(const std::optional<std::string>& pageNumber, int64_t unixSeconds) {
    if (pageNumber && !pageNumber->empty()) {
        return *pageNumber;
    }
    // The reference date of the original platform, 2001-01-01T00:00:00Z.
    constexpr int64_t kReferenceDate = 978307200;
    return std::to_string(unixSeconds - kReferenceDate);
}

Result<std::string> rsaSign(std::string_view privateKey, std::string_view text) {
    PKey key = loadKey(privateKey, KeyKind::Private);
    if (!key) {
        return Error{"the merchant's private key does not load"};
    }
    MdContext context(EVP_MD_CTX_new());
    size_t length = 0;
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
        return Error{"the order cannot be signed"};
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
        return Error{"the order cannot be signed"};
    }
    signature.resize(length);
    return encodeBase64(signature);
}

bool rsaVerify(std::string_view publicKey, std::string_view text, std::string_view signature) {
    PKey key = loadKey(publicKey, KeyKind::Public);
    std::optional<std::string> bytes = decodeBase64Strict(signature);
    if (!key || !bytes || bytes->empty()) {
        return false;
    }
    MdContext context(EVP_MD_CTX_new());
    return context &&
           EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(bytes->data()),
                            bytes->size(), reinterpret_cast<const unsigned char*>(text.data()),
                            text.size()) == 1;
}

std::string signedOrder(const std::string& orderText, const std::string& signature) {
    return orderText + "&sign=\"" + signature + "\"&sign_type=\"RSA\"";
}

std::string handOverUrl(const std::string& clientScheme, const std::string& signedOrder,
                        const std::optional<std::string>& appScheme) {
    std::string url = clientScheme + "://pay?order=" + percentEncode(signedOrder);
    if (appScheme && !appScheme->empty()) {
        url += "&scheme=" + percentEncode(*appScheme);
    }
    return url;
}

std::optional<PayResult> PayResult::fromUrl(std::string_view url) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(schemeEnd + 3);
    const size_t hostEnd = rest.find_first_of("/?#");
    if (rest.substr(0, hostEnd) != "safepay") {
        return std::nullopt;
    }
    const size_t queryStart = rest.find('?');
    if (queryStart == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view query = rest.substr(queryStart + 1);
    query = query.substr(0, query.find('#'));

    PayResult result;
    bool hasStatus = false;
    for (std::string_view pair : split(query, '&')) {
        const size_t equals = pair.find('=');
        const std::string_view name = pair.substr(0, equals);
        std::optional<std::string> value = percentDecodeUtf8(
            equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1));
        if (!value) {
            return std::nullopt;
        }
        if (name == "resultStatus") {
            result.resultStatus = std::move(*value);
            hasStatus = true;
        } else if (name == "memo") {
            result.memo = std::move(*value);
        } else if (name == "result") {
            result.result = std::move(*value);
        } else if (name == "signType") {
            result.signType = std::move(*value);
        } else if (name == "sign") {
            result.sign = std::move(*value);
        }
    }
    if (!hasStatus) {
        return std::nullopt;
    }
    return result;
}

std::optional<std::string> signedResultField(std::string_view signedText, std::string_view name) {
    std::optional<std::string> found;
    for (std::string_view field : split(signedText, '&')) {
        const size_t equals = field.find('=');
        if (equals == std::string_view::npos || field.substr(0, equals) != name) {
            continue;
        }
        std::string_view value = field.substr(equals + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"' || found) {
            return std::nullopt;
        }
        found = std::string(value.substr(1, value.size() - 2));
    }
    return found;
}

}  // namespace tessera
