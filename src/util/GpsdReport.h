#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// A position as gpsd reports it, in decimal degrees.
struct GpsdFix {
    double latitude = 0;
    double longitude = 0;
};

// One line of gpsd's JSON protocol: the position of a TPV report with a 2-D fix or
// better ("mode" 2 or 3) and a latitude and longitude in range; no value for anything
// else (other classes, no fix yet, damaged or hostile text).
std::optional<GpsdFix> readGpsdReport(std::string_view line);

// Cuts the bytes of a gpsd connection into lines, however the reads cut them. A line
// longer than the limit (gpsd's own reports stay far below it) is dropped up to its end,
// so a peer that never sends a line break cannot make it grow without bound.
class GpsdLineReader {
  public:
    static constexpr size_t kMaxLine = 16 * 1024;

    void feed(std::string_view bytes, const std::function<void(std::string_view line)>& line);

  private:
    std::string pending_;
    bool skipping_ = false;
};

}  // namespace tessera
