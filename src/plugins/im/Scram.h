#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// Base64 of bytes, and the bytes of a base64 text (what does not decode is dropped): the
// form of SASL messages and of in-band bytestream data.
std::string base64(std::string_view bytes);
std::string unbase64(std::string_view text);

// The client side of a SASL SCRAM-SHA-1 login without channel binding ("n,,"): the
// client's first message, its final message with the proof computed from the server's
// challenge, and the check of the server's signature.
class ScramSha1 {
  public:
    // Iteration counts beyond this are refused: a hostile server could otherwise keep
    // the main thread busy for minutes.
    static constexpr long kMaxIterations = 1000000;

    // `nonce` is the client's random nonce, printable and without commas.
    ScramSha1(std::string_view user, std::string nonce);

    // "n,,n=<user>,r=<nonce>", with "=" and "," of the user name escaped.
    std::string clientFirst() const;
    // The final message for the server's first message; nothing when the challenge is
    // not acceptable (a nonce that does not extend ours, no salt, an iteration count
    // out of range).
    std::optional<std::string> clientFinal(std::string_view serverFirst, std::string_view password);
    // Whether the server's final message ("v=...") proves that it knows the password.
    bool serverFinalIsValid(std::string_view serverFinal) const;

    // The value of one attribute of a SCRAM message ("r=...,s=...,i=...").
    static std::string field(std::string_view message, char key);

  private:
    std::string clientFirstBare_;
    std::string nonce_;
    std::string serverSignature_;
};

}  // namespace tessera
