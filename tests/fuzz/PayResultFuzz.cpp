// Fuzzes what reaches the payment plug-in from outside: result URLs that any local program
// can open the application with, and the merchant data file of a widget. The first line
// of the input is read as a result URL (and its signed text), the rest as payConfig.txt
// and as a goods text; nothing may crash, a result keeps the bytes it was
// given, and a configuration has its partner and seller.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/device/AliPay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = text.find('\n');
    const std::string_view url = text.substr(0, lineEnd);
    const std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);

    if (std::optional<tessera::PayResult> result = tessera::PayResult::fromUrl(url)) {
        if (result->result.size() > url.size()) {
            std::abort();
        }
        for (const char* field : {"resultStatus", "out_trade_no", "total_fee"}) {
            std::optional<std::string> value = tessera::signedResultField(result->result, field);
            if (value && value->size() > result->result.size()) {
                std::abort();
            }
        }
        (void)tessera::rsaVerify("", result->result, result->sign);
    }
    tessera::Result<tessera::PayConfig> config = tessera::PayConfig::parse(rest);
    if (config && (config->partner.empty() || config->seller.empty())) {
        std::abort();
    }
    (void)tessera::orderText(rest);
    return 0;
}
