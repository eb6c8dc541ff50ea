// The bridge script cipher (Base64 of AES-256-CBC). The first byte chooses the form: the
// input read as an encrypted script file's text, or the input enciphered with the
// development passphrase and deciphered again, which must give the bytes back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSettings.h"
#include "widget/BridgeScriptCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessera;
    if (size == 0) {
        return 0;
    }
    const std::string passphrase = *fuzzing::devSettings().bridgeScriptPassphrase();
    const bool roundTrip = (data[0] & 1) != 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!roundTrip) {
        if (auto cipherText = decodeBase64Strict(bytes)) {
            AesFailure failure;
            (void)aesDecryptBytes(*cipherText, passphrase, &failure);
        }
        // Any key, short or long, even one that is not text, makes a key.
        (void)bridgeScriptKey(bytes);
        return 0;
    }
    if (decodeBase64Strict(encodeBase64(bytes)) != std::string(bytes)) {
        std::fprintf(stderr, "Base64 does not read back\n");
        std::abort();
    }
    auto encoded = aesEncryptToBase64(bytes, passphrase);
    if (!encoded) {
        std::abort();
    }
    auto cipherText = decodeBase64Strict(*encoded);
    if (!cipherText || aesDecryptBytes(*cipherText, passphrase) != std::string(bytes)) {
        std::fprintf(stderr, "the bridge script cipher does not read back\n");
        std::abort();
    }
    return 0;
}
