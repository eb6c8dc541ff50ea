#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/Result.h"

namespace tessera {

// The format of the encrypted bridge script: standard Base64 of AES-256-CBC cipher text
// (all-zero initialisation vector, PKCS#7 padding). The key is the passphrase's first 32
// UTF-8 bytes, filled up with zero bytes when shorter.

// Status codes written to the console on failure, as the cipher has always reported them.
inline constexpr int kCipherParamError = -4300;
inline constexpr int kCipherDecodeError = -4304;

std::array<uint8_t, 32> bridgeScriptKey(std::string_view passphrase);

// Standard Base64 with "=" padding; white space (line breaks) between groups is allowed,
// anything else outside the alphabet makes the text invalid.
std::optional<std::string> decodeBase64Strict(std::string_view text);
std::string encodeBase64(std::string_view bytes);

// The cipher text of the bytes, Base64 without line breaks.
Result<std::string> aesEncryptToBase64(std::string_view plain, std::string_view passphrase);

struct AesFailure {
    int status = 0;
    std::string message;
};
// The deciphered bytes; on failure the status of the cipher and a message.
std::optional<std::string> aesDecryptBytes(std::string_view cipherText, std::string_view passphrase,
                                           AesFailure* failure = nullptr);

// Reads an encrypted bridge script file; no value (and a console line) when the file is
// missing, not UTF-8 text, not Base64 or does not decipher to UTF-8.
std::optional<std::string> aesDecryptFile(const std::string& path, std::string_view passphrase);
// Writes the encrypted form of the source file's text to the target atomically.
// The deciphered text of an AES-256-CBC, Base64 file, keyed by the bridge script
// passphrase of the current settings; no value (and a console line) when the file is
// missing, unreadable, not Base64 or does not decipher.
std::optional<std::string> decryptBridgeScriptFile(const std::string& path);
// Writes the encrypted Base64 form of the source file's text to the target, keyed by the
// passphrase of the current settings, replacing it atomically.
bool encryptBridgeScriptFile(const std::string& sourcePath, const std::string& targetPath);

bool aesEncryptFile(const std::string& sourcePath, const std::string& targetPath,
                    std::string_view passphrase);

}  // namespace tessera
