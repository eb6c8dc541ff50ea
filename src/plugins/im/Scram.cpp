#include "plugins/im/Scram.h"

#include <glib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <utility>

#include "util/GLibPtr.h"

namespace tessera {

namespace {

std::string hmacSha1(std::string_view key, std::string_view message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &length);
    return std::string(reinterpret_cast<char*>(out), length);
}

std::string sha1(std::string_view bytes) {
    unsigned char out[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
    return std::string(reinterpret_cast<char*>(out), SHA_DIGEST_LENGTH);
}

std::string escapedUserName(std::string_view user) {
    std::string out;
    for (char c : user) {
        if (c == '=') {
            out += "=3D";
        } else if (c == ',') {
            out += "=2C";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

ScramSha1::ScramSha1(std::string_view user, std::string nonce)
    : clientFirstBare_("n=" + escapedUserName(user) + ",r=" + nonce), nonce_(std::move(nonce)) {}

std::string ScramSha1::clientFirst() const {
    return "n,," + clientFirstBare_;
}

std::optional<std::string> ScramSha1::clientFinal(std::string_view serverFirst,
                                                  std::string_view password) {
    std::string nonce = field(serverFirst, 'r');
    std::string salt = unbase64(field(serverFirst, 's'));
    long iterations = std::strtol(field(serverFirst, 'i').c_str(), nullptr, 10);
    if (!nonce.starts_with(nonce_) || nonce.size() == nonce_.size() || salt.empty() ||
        iterations < 1 || iterations > kMaxIterations) {
        return std::nullopt;
    }
    unsigned char salted[SHA_DIGEST_LENGTH];
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                           reinterpret_cast<const unsigned char*>(salt.data()),
                           static_cast<int>(salt.size()), static_cast<int>(iterations),
                           sizeof salted, salted);
    std::string saltedPassword(reinterpret_cast<char*>(salted), sizeof salted);
    std::string clientKey = hmacSha1(saltedPassword, "Client Key");
    std::string storedKey = sha1(clientKey);
    std::string finalWithoutProof = "c=biws,r=" + nonce;
    std::string authMessage =
        clientFirstBare_ + "," + std::string(serverFirst) + "," + finalWithoutProof;
    std::string signature = hmacSha1(storedKey, authMessage);
    std::string proof = clientKey;
    for (size_t i = 0; i < proof.size(); ++i) {
        proof[i] = static_cast<char>(proof[i] ^ signature[i]);
    }
    serverSignature_ = base64(hmacSha1(hmacSha1(saltedPassword, "Server Key"), authMessage));
    return finalWithoutProof + ",p=" + base64(proof);
}

bool ScramSha1::serverFinalIsValid(std::string_view serverFinal) const {
    return !serverSignature_.empty() && field(serverFinal, 'v') == serverSignature_;
}

std::string base64(std::string_view bytes) {
    GUniqueString encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return encoded.get();
}

std::string unbase64(std::string_view text) {
    gsize length = 0;
    std::string terminated(text);
    GUniquePtr<char> decoded(reinterpret_cast<char*>(g_base64_decode(terminated.c_str(), &length)));
    return std::string(decoded.get(), length);
}

std::string ScramSha1::field(std::string_view message, char key) {
    size_t at = 0;
    while (at < message.size()) {
        size_t end = message.find(',', at);
        if (end == std::string_view::npos) {
            end = message.size();
        }
        if (end - at >= 2 && message[at] == key && message[at + 1] == '=') {
            return std::string(message.substr(at + 2, end - at - 2));
        }
        at = end + 1;
    }
    return {};
}

}  // namespace tessera
