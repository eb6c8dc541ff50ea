// Encrypted widget pages (the marker format). The first byte chooses the form: the input
// read as a file as it is, or the input enciphered with the development settings and then
// read back, which must give the text again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSettings.h"
#include "util/TextCoding.h"
#include "widget/FileEncrypt.h"
#include "widget/encrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessera;
    if (size == 0) {
        return 0;
    }
    const Settings& settings = fuzzing::devSettings();
    const bool roundTrip = (data[0] & 1) != 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!roundTrip) {
        (void)FileEncrypt::isEncrypted(bytes);
        (void)FileEncrypt::pageText(bytes, settings);
        return 0;
    }
    auto enciphered =
        encode_by_userkey(bytes, *settings.fileCipherKey(), *settings.fileCipherTable());
    if (!enciphered) {
        std::abort();
    }
    std::optional<std::string> text = FileEncrypt::pageText(*enciphered, settings);
    const bool plainText = isValidUtf8(bytes) && bytes.find('\0') == std::string_view::npos;
    if (plainText && text != std::string(bytes)) {
        std::fprintf(stderr, "an enciphered page does not read back as its text\n");
        std::abort();
    }
    return 0;
}
