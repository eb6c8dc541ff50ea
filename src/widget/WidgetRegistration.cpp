/*
 * Joins five values with the four configured digest texts between them and returns the MD5 of the
 * whole in hexadecimal; the order of the parts is part of the digest, so changing it changes the
 * result.
 */
#include "widget/WidgetRegistration.h"

#include <openssl/evp.h>

#include <cstdio>

#include "util/Log.h"

namespace tessera {

std::optional<std::string> registrationDigest(const Settings& settings, const std::string& imei,
                                              const std::string& tesseraId,
                                              const std::string& appId, const std::string& ver,
                                              const std::string& channelCode) {
    auto texts = settings.digestTexts();
    if (!texts) {
        consoleLog(texts.error());
        return std::nullopt;
    }
    std::string input = imei + (*texts)[0] + tesseraId + (*texts)[1] + appId + (*texts)[2] + ver +
                        (*texts)[3] + channelCode;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return std::nullopt;
    }
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        // Two digits a byte with a leading zero, so 10 becomes "0A" and MD5's 16 bytes give 32
        // characters; the third char of pair holds the terminator.
        std::snprintf(pair, sizeof pair, "%02X", digest[i]);
        out += pair;
    }
    return out;
}

}  // namespace tessera
