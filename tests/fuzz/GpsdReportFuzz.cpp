// Feeds arbitrary bytes to the gpsd client's readers as a gpsd connection would deliver
// them, cut into reads where the input says: no line may pass the limit, and every fix
// read lies in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/GpsdReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte chooses the length of the reads.
    const size_t piece = size > 0 ? 1 + static_cast<uint8_t>(bytes.front()) : 1;
    tessera::GpsdLineReader reader;
    while (!bytes.empty()) {
        const std::string_view read = bytes.substr(0, piece);
        bytes.remove_prefix(read.size());
        reader.feed(read, [](std::string_view line) {
            if (line.size() > tessera::GpsdLineReader::kMaxLine) {
                std::abort();
            }
            if (auto fix = tessera::readGpsdReport(line)) {
                if (!(std::fabs(fix->latitude) <= 90) || !(std::fabs(fix->longitude) <= 180)) {
                    std::abort();
                }
            }
        });
    }
    return 0;
}
