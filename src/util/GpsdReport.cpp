#include "util/GpsdReport.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tessera {

namespace {

std::optional<double> finiteNumber(const nlohmann::json& report, const char* key) {
    auto it = report.find(key);
    if (it == report.end() || !it->is_number()) {
        return std::nullopt;
    }
    const double value = it->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

std::optional<GpsdFix> readGpsdReport(std::string_view line) {
    const nlohmann::json report = nlohmann::json::parse(line, nullptr, false);
    if (!report.is_object()) {
        return std::nullopt;
    }
    auto kind = report.find("class");
    if (kind == report.end() || !kind->is_string() || kind->get<std::string>() != "TPV") {
        return std::nullopt;
    }
    // Mode 0 is "unknown", 1 "no fix": such reports carry no usable position.
    std::optional<double> mode = finiteNumber(report, "mode");
    std::optional<double> latitude = finiteNumber(report, "lat");
    std::optional<double> longitude = finiteNumber(report, "lon");
    if (!mode || *mode < 2 || !latitude || !longitude || std::fabs(*latitude) > 90 ||
        std::fabs(*longitude) > 180) {
        return std::nullopt;
    }
    return GpsdFix{*latitude, *longitude};
}

void GpsdLineReader::feed(std::string_view bytes,
                          const std::function<void(std::string_view line)>& line) {
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!skipping_) {
            if (pending_.size() + piece.size() > kMaxLine) {
                pending_.clear();
                skipping_ = true;
            } else {
                pending_.append(piece);
            }
        }
        if (end == std::string_view::npos) {
            return;
        }
        bytes.remove_prefix(end + 1);
        if (!skipping_) {
            std::string whole = std::move(pending_);
            pending_.clear();
            if (!whole.empty() && whole.back() == '\r') {
                whole.pop_back();
            }
            line(whole);
        }
        skipping_ = false;
    }
}

}  // namespace tessera
