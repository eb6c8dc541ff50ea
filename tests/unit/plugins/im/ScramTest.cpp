/*
 * Checks the client side of a SCRAM-SHA-1 login, with its field and Base64 helpers, against fixed
 * texts. One ScramSha1 object serves one exchange, in order: clientFirst, clientFinal with the
 * server's challenge, then serverFinalIsValid, which depends on what clientFinal computed. The
 * nonce is passed in, which makes the results repeatable.
 */
#include "plugins/im/Scram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessera {
namespace {

// The example exchange of RFC 5802, section 5.
constexpr const char* kClientNonce = "fyko+d2lbbFgONRv9qkxdawL";
// The r field repeats the client's nonce and continues with the server's part,
// "3rfcNHYJY1ZVvWVs7j".
constexpr const char* kServerFirst =
    "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096";

TEST(ScramSha1, ComputesThePublishedExampleExchange) {
    ScramSha1 scram("user", kClientNonce);
    EXPECT_EQ(scram.clientFirst(), "n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL");
    EXPECT_FALSE(scram.serverFinalIsValid("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="))
        << "no signature is expected before the challenge";
    std::optional<std::string> final = scram.clientFinal(kServerFirst, "pencil");
    ASSERT_TRUE(final);
    // "biws" is Base64 for "n,,", the start of the first message.
    EXPECT_EQ(*final,
              "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=");
    EXPECT_TRUE(scram.serverFinalIsValid("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="));
    // Q and R differ here only in a bit that Base64 padding leaves unused, so a lenient decoder
    // gives the same bytes; the text itself has to match.
    EXPECT_FALSE(scram.serverFinalIsValid("v=rmF9pqV8S7suAoZWja4dJRkFsKR="));
    EXPECT_FALSE(scram.serverFinalIsValid("e=invalid-proof"));
}

TEST(ScramSha1, AnotherPasswordGivesAnotherProofAndSignature) {
    ScramSha1 scram("user", kClientNonce);
    std::optional<std::string> final = scram.clientFinal(kServerFirst, "pencils");
    ASSERT_TRUE(final);
    EXPECT_NE(*final,
              "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=");
    EXPECT_FALSE(scram.serverFinalIsValid("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="));
}

TEST(ScramSha1, EscapesTheUserName) {
    // The "=" of an escape must not be escaped again, or "," would end as "=3D2C".
    EXPECT_EQ(ScramSha1("a=b,c", "n1").clientFirst(), "n,,n=a=3Db=2Cc,r=n1");
}

TEST(ScramSha1, RefusesChallengesItCannotTrust) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a nonce that is not ours", "r=someoneelse123,s=QSXCR+Q6sek8bf92,i=4096"},
        {"our nonce with nothing of the server's",
         std::string("r=") + kClientNonce + ",s=QSXCR+Q6sek8bf92,i=4096"},
        {"no salt", "r=fyko+d2lbbFgONRv9qkxdawL3rfc,i=4096"},
        {"no iteration count", "r=fyko+d2lbbFgONRv9qkxdawL3rfc,s=QSXCR+Q6sek8bf92"},
        {"no iterations", "r=fyko+d2lbbFgONRv9qkxdawL3rfc,s=QSXCR+Q6sek8bf92,i=0"},
        {"too many iterations", "r=fyko+d2lbbFgONRv9qkxdawL3rfc,s=QSXCR+Q6sek8bf92,i=1000001"},
        {"nothing", ""},
    };
    for (const auto& [name, serverFirst] : cases) {
        ScramSha1 scram("user", kClientNonce);
        EXPECT_FALSE(scram.clientFinal(serverFirst, "pencil")) << name;
        // After a refused challenge no signature is set, and an empty one must not count as equal
        // to it.
        EXPECT_FALSE(scram.serverFinalIsValid("v=")) << name;
    }
}

TEST(ScramSha1, ReadsFieldsAndBase64) {
    EXPECT_EQ(ScramSha1::field(kServerFirst, 's'), "QSXCR+Q6sek8bf92");
    EXPECT_EQ(ScramSha1::field(kServerFirst, 'i'), "4096");
    // A field that is not there reads as empty.
    EXPECT_EQ(ScramSha1::field(kServerFirst, 'x'), "");
    EXPECT_EQ(base64("n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL"),
              "biwsbj11c2VyLHI9ZnlrbytkMmxiYkZnT05Sdjlxa3hkYXdM");
    EXPECT_EQ(unbase64("biwsbj11c2VyLHI9ZnlrbytkMmxiYkZnT05Sdjlxa3hkYXdM"),
              "n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL");
}

}  // namespace
}  // namespace tessera
