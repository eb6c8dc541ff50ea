#pragma once

#include <string_view>

#include "util/NumberText.h"

namespace tessera {

// The kind of value a callback carries, its second argument.
enum class DataType : int {
    Text = 0,
    Json = 1,
    Integer = 2,
};

// The page's integer name for one object a plug-in keeps for it (a file, a request, a
// socket, a downloader), echoed in every callback about that object. Plug-ins that keep no
// objects answer with kNoOpId.
class OpId {
  public:
    constexpr explicit OpId(int value) : value_(value) {}
    // The id as the page wrote it, read like every integer argument ("", "x" give 0).
    static OpId fromText(std::string_view text) { return OpId(intValue(text)); }

    constexpr int value() const { return value_; }
    constexpr bool operator==(const OpId&) const = default;

  private:
    int value_;
};

inline constexpr OpId kNoOpId{0};

// The integers that report how an operation went. Queries whether something exists, or
// is of a kind, answer 1 for yes and 0 for no instead.
inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;

// The messages that go with the fault numbers of error codes (the last two digits).
inline constexpr std::string_view kFaultInvalidArgument = "参数错误";      // 01
inline constexpr std::string_view kFaultFileMissing = "文件不存在";        // 02
inline constexpr std::string_view kFaultWrongFileFormat = "文件格式错误";  // 03
inline constexpr std::string_view kFaultFileNotOpen = "文件未打开错误";    // 04
inline constexpr std::string_view kFaultSavingFailed = "保存文件失败";     // 05
inline constexpr std::string_view kFaultNotSupported = "设备不支持错误";   // 08

// A fault reported to the page through uexTessera.cbError: its seven-digit code ("1", the
// plug-in's number, the method's number, the fault's number) and its message. Fault(code)
// carries the message of the code's fault number; a Part that gives another message for a
// code passes it: Fault(0, "no version").
class Fault {
  public:
    constexpr explicit Fault(int code) : code_(code), message_(messageOfFaultNumber(code % 100)) {}
    constexpr Fault(int code, std::string_view message) : code_(code), message_(message) {}

    constexpr int code() const { return code_; }
    constexpr std::string_view message() const { return message_; }

  private:
    static constexpr std::string_view messageOfFaultNumber(int fault) {
        switch (fault) {
            case 1:
                return kFaultInvalidArgument;
            case 2:
                return kFaultFileMissing;
            case 3:
                return kFaultWrongFileFormat;
            case 4:
                return kFaultFileNotOpen;
            case 5:
                return kFaultSavingFailed;
            case 8:
                return kFaultNotSupported;
            default:
                return {};
        }
    }

    int code_;
    std::string_view message_;
};

}  // namespace tessera
