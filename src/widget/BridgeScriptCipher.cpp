/*
 * Encrypts and decrypts the bridge script, between plain text, cipher bytes and the Base64 text
 * kept in files. Both directions share one cipher routine and one key derivation, so a script
 * encrypted here can be read back with the same passphrase. The file functions check the result of
 * each stage before starting the next and give no value or false when one fails. The two outermost
 * functions take the passphrase from the current settings and leave the rest to the path-based
 * ones.
 */
#include "widget/BridgeScriptCipher.h"

#include <glib.h>
#include <openssl/evp.h>

#include <memory>

#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/TextCoding.h"
#include "widget/FileTree.h"
#include "widget/ReqData.h"

namespace tessera {

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Gives the six-bit value, for example 0 for 'A', 26 for 'a' and 52 for '0', or -1 outside the
// alphabet. '=' also gives -1, which is how the decoder rejects padding in a wrong place.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

std::optional<std::string> runCipher(std::string_view input, std::string_view passphrase,
                                     bool encrypt, AesFailure* failure) {
    // The failure pointer may be null, as it is by default in aesDecryptBytes; then only the
    // missing value tells of the error.
    auto fail = [&](int status, const char* message) -> std::optional<std::string> {
        if (failure) {
            *failure = {status, message};
        }
        return std::nullopt;
    };
    std::array<uint8_t, 32> key = bridgeScriptKey(passphrase);
    // Both directions must use the same initialisation vector; in CBC mode a different one would
    // garble the first 16 bytes of the deciphered text.
    const uint8_t iv[16] = {};
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        return fail(kCipherParamError, "out of memory");
    }
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv,
                          encrypt ? 1 : 0) != 1) {
        return fail(kCipherParamError, "the cipher cannot be set up");
    }
    // Padding adds 1 to 16 bytes when encrypting, and an update may write up to a block more than
    // it was given, so 32 spare bytes are enough. For 20 plain bytes the update writes 16 and the
    // final step 16 more, and the 52-byte buffer is cut to 32.
    std::string out(input.size() + 32, '\0');
    int written = 0;
    if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1) {
        return fail(kCipherDecodeError, "the data does not decipher");
    }
    int last = 0;
    // Encrypting writes the padded last block here; decrypting checks and removes the padding, so
    // empty input or a length that is not a multiple of 16 fails at this point. A wrong key can by
    // chance leave valid padding, which is why callers that expect text also check the result for
    // UTF-8.
    if (EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                           &last) != 1) {
        return fail(kCipherDecodeError, "the data does not decipher (wrong passphrase or damaged)");
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

}  // namespace

// The array starts zeroed, so a short passphrase needs no filling step: "abc" gives 0x61, 0x62,
// 0x63 and 29 zero bytes. Scripts already encrypted depend on this rule; changing it would make
// them undecipherable.
std::array<uint8_t, 32> bridgeScriptKey(std::string_view passphrase) {
    std::array<uint8_t, 32> key{};
    for (size_t i = 0; i < key.size() && i < passphrase.size(); ++i) {
        key[i] = static_cast<uint8_t>(passphrase[i]);
    }
    return key;
}

std::optional<std::string> decodeBase64Strict(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        }
        compact += c;
    }
    // Counted after white space is dropped, so line breaks do not matter. Empty text passes and
    // gives an empty value, not a missing one.
    if (compact.size() % 4 != 0) {
        return std::nullopt;
    }
    size_t padding = 0;
    if (compact.ends_with("==")) {
        padding = 2;
    } else if (compact.ends_with("=")) {
        padding = 1;
    }
    std::string out;
    out.reserve(compact.size() / 4 * 3);
    for (size_t i = 0; i < compact.size(); i += 4) {
        bool lastGroup = i + 4 == compact.size();
        unsigned value = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = compact[i + k];
            int digit;
            // '=' stands for zero bits only in the last one or two places that padding counted.
            // "QQ==" has padding 2: the digits 16, 16, 0, 0 make 0x410000, of which only the first
            // byte, 0x41, is put out.
            if (c == '=' && lastGroup && k >= 4 - padding) {
                digit = 0;
            } else {
                digit = base64Value(c);
                if (digit < 0) {
                    return std::nullopt;
                }
            }
            value = (value << 6) | static_cast<unsigned>(digit);
        }
        out += static_cast<char>((value >> 16) & 0xFF);
        if (!(lastGroup && padding == 2)) {
            out += static_cast<char>((value >> 8) & 0xFF);
        }
        if (!(lastGroup && padding >= 1)) {
            out += static_cast<char>(value & 0xFF);
        }
    }
    return out;
}

std::string encodeBase64(std::string_view bytes) {
    // g_base64_encode returns a string the caller must free; the holder does so once the return
    // value has been copied from it.
    GUniqueString encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return encoded.get();
}

Result<std::string> aesEncryptToBase64(std::string_view plain, std::string_view passphrase) {
    AesFailure failure;
    auto cipherText = runCipher(plain, passphrase, true, &failure);
    if (!cipherText) {
        NSLog("[ERROR] failed to encrypt|CCCryptoStatus: %d", failure.status);
        return Error{failure.message};
    }
    return encodeBase64(*cipherText);
}

std::optional<std::string> aesDecryptBytes(std::string_view cipherText, std::string_view passphrase,
                                           AesFailure* failure) {
    return runCipher(cipherText, passphrase, false, failure);
}

std::optional<std::string> aesDecryptFile(const std::string& path, std::string_view passphrase) {
    std::optional<std::string> text = readWholeFile(path);
    if (!text || !isValidUtf8(*text)) {
        consoleLog("cannot read the encrypted file " + path);
        return std::nullopt;
    }
    std::optional<std::string> cipherText = decodeBase64Strict(*text);
    if (!cipherText) {
        consoleLog("the encrypted file " + path + " is not Base64");
        return std::nullopt;
    }
    AesFailure failure;
    std::optional<std::string> plain = aesDecryptBytes(*cipherText, passphrase, &failure);
    if (!plain) {
        NSLog("[ERROR] failed to decrypt| CCCryptoStatus: %d", failure.status);
        return std::nullopt;
    }
    if (!isValidUtf8(*plain)) {
        consoleLog("the encrypted file " + path + " does not decipher to text");
        return std::nullopt;
    }
    return plain;
}

bool aesEncryptFile(const std::string& sourcePath, const std::string& targetPath,
                    std::string_view passphrase) {
    std::optional<std::string> text = readWholeFile(sourcePath);
    // Text that is not UTF-8 is refused before encrypting because aesDecryptFile would refuse it
    // after deciphering.
    if (!text || !isValidUtf8(*text)) {
        consoleLog("cannot read the text file " + sourcePath);
        return false;
    }
    auto encoded = aesEncryptToBase64(*text, passphrase);
    // aesEncryptToBase64 has already logged the cipher's status, and the target file has not been
    // touched yet.
    if (!encoded) {
        return false;
    }
    Status written = writeFileAtomically(targetPath, *encoded);
    if (!written) {
        consoleLog(written.error());
        return false;
    }
    return true;
}

std::optional<std::string> decryptBridgeScriptFile(const std::string& path) {
    auto passphrase = AppEnvironment::current().settings().bridgeScriptPassphrase();
    if (!passphrase) {
        consoleLog("cannot read the bridge script: " + passphrase.error());
        return std::nullopt;
    }
    return aesDecryptFile(path, *passphrase);
}

bool encryptBridgeScriptFile(const std::string& sourcePath, const std::string& targetPath) {
    auto passphrase = AppEnvironment::current().settings().bridgeScriptPassphrase();
    if (!passphrase) {
        consoleLog("cannot encrypt " + sourcePath + ": " + passphrase.error());
        return false;
    }
    return aesEncryptFile(sourcePath, targetPath, *passphrase);
}

}  // namespace tessera
