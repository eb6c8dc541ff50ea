/*
 * Finds an accelerometer or magnetometer among the sysfs device folders and reads its three axes.
 * find settles the raw paths, offsets, scales and mount matrix once; read then opens just the raw
 * files each time and applies the stored values. Small parsers turn malformed text into no value,
 * which find replaces by defaults and read passes on as failure.
 */
#include "plugins/device/IioSensor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace tessera {

namespace {

constexpr const char* kAxisNames[] = {"x", "y", "z"};

// The first line of a small sysfs file, or no value.
std::optional<std::string> firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    return line;
}

// A decimal number of a sysfs file ("-12", "0.000598"), locale-free; no value for
// anything else.
std::optional<double> numberIn(const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) {
        ++begin;
    }
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) {
        --end;
    }
    if (begin < end && *begin == '+') {
        ++begin;
    }
    double value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // Text left over, as in "12abc", refuses the number, and so do "inf" and "nan", which
    // from_chars itself accepts.
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> numberFile(const std::string& path) {
    std::optional<std::string> line = firstLine(path);
    return line ? numberIn(*line) : std::nullopt;
}

}  // namespace

std::optional<std::array<std::array<double, 3>, 3>> readMountMatrix(const std::string& text) {
    std::array<std::array<double, 3>, 3> matrix{};
    std::istringstream rows(text);
    std::string row;
    for (int r = 0; r < 3; ++r) {
        if (!std::getline(rows, row, ';')) {
            return std::nullopt;
        }
        std::istringstream cells(row);
        std::string cell;
        for (int c = 0; c < 3; ++c) {
            if (!std::getline(cells, cell, ',')) {
                return std::nullopt;
            }
            std::optional<double> value = numberIn(cell);
            if (!value) {
                return std::nullopt;
            }
            matrix[r][c] = *value;
        }
        // A fourth cell refuses the row. A bare comma at the end passes, because getline finds
        // nothing after it.
        if (std::getline(cells, cell, ',')) {
            return std::nullopt;
        }
    }
    if (std::getline(rows, row, ';')) {
        return std::nullopt;
    }
    return matrix;
}

std::optional<IioSensor> IioSensor::find(const std::string& root, IioKind kind) {
    const std::string prefix = kind == IioKind::Accelerometer ? "in_accel" : "in_magn";
    std::error_code error;
    std::vector<std::string> folders;
    // With the error code, a root that cannot be opened gives an empty loop instead of an
    // exception, and so no device.
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        folders.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the choice repeatable. The order is by text,
    // so device10 comes before device2.
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        IioSensor sensor;
        sensor.folder_ = folder;
        bool complete = true;
        for (int i = 0; i < 3; ++i) {
            const std::string axis = folder + "/" + prefix + "_" + kAxisNames[i];
            Axis& place = sensor.axes_[i];
            place.rawPath = axis + "_raw";
            if (!std::filesystem::is_regular_file(place.rawPath, error)) {
                complete = false;
                break;
            }
            // The axis's own file wins over the shared one; a file that holds no number counts as
            // missing.
            place.offset = numberFile(axis + "_offset")
                               .value_or(numberFile(folder + "/" + prefix + "_offset").value_or(0));
            place.scale = numberFile(axis + "_scale")
                              .value_or(numberFile(folder + "/" + prefix + "_scale").value_or(1));
        }
        if (!complete) {
            continue;
        }
        // The kind's own matrix is tried first. One that does not parse falls through to the next
        // name, and with none left the identity matrix stays.
        for (const std::string& name : {prefix + "_mount_matrix", std::string("mount_matrix")}) {
            if (std::optional<std::string> text = firstLine(folder + "/" + name)) {
                if (auto matrix = readMountMatrix(*text)) {
                    sensor.mount_ = *matrix;
                    break;
                }
            }
        }
        return sensor;
    }
    return std::nullopt;
}

std::optional<Vector3> IioSensor::read() const {
    double chip[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<double> raw = numberFile(axes_[i].rawPath);
        if (!raw) {
            return std::nullopt;
        }
        // With raw 100, offset 10 and scale 0.5 this gives 55; adding the offset after scaling
        // would give 60.
        chip[i] = (*raw + axes_[i].offset) * axes_[i].scale;
    }
    double turned[3];
    for (int r = 0; r < 3; ++r) {
        // Each device axis is one matrix row times the chip vector: the rows 0,-1,0; 1,0,0; 0,0,1
        // turn (1, 2, 3) into (-2, 1, 3).
        turned[r] = mount_[r][0] * chip[0] + mount_[r][1] * chip[1] + mount_[r][2] * chip[2];
    }
    return Vector3{turned[0], turned[1], turned[2]};
}

}  // namespace tessera
