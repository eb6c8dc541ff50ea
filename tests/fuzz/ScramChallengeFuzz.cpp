// Feeds arbitrary server messages to the client side of the SCRAM-SHA-1 login: the
// input up to its first line break is the server's first message (the challenge), the
// rest its final message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/im/Scram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\n');
    std::string_view serverFirst = input.substr(0, split);
    std::string_view serverFinal =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    // Iteration counts the client accepts are hashed for real; large ones only slow the
    // search down without reaching other code.
    long iterations =
        std::strtol(tessera::ScramSha1::field(serverFirst, 'i').c_str(), nullptr, 10);
    if (iterations > 4096 && iterations <= tessera::ScramSha1::kMaxIterations) {
        return 0;
    }
    tessera::ScramSha1 scram("user", "fyko+d2lbbFgONRv9qkxdawL");
    (void)scram.clientFirst();
    (void)scram.clientFinal(serverFirst, "pencil");
    (void)scram.serverFinalIsValid(serverFinal);
    (void)tessera::unbase64(serverFinal);
    return 0;
}
