#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "util/Format.h"

namespace tessera {

// Writes one line to the console (standard error). Messages that must always appear
// use this directly.
void consoleLog(std::string_view message);

template <typename... Args>
void NSLog(std::string_view format, const Args&... args) {
    consoleLog(tessera::format(format, args...));
}

// The system's own account of its work (the widget database, the XML readers, path
// resolution, the platform server's requests): written like consoleLog while the
// developer log is shown, which it is unless the program hides it. `tessera run` shows
// it only with --verbose, so that a correct run prints nothing but what the pages say.
void developerLog(std::string_view message);
void setDeveloperLogShown(bool shown);

template <typename... Args>
void DevNSLog(std::string_view format, const Args&... args) {
    developerLog(tessera::format(format, args...));
}

// Tests capture console output by installing a sink; nullptr restores standard error.
using ConsoleSink = std::function<void(std::string_view)>;
void setConsoleSink(ConsoleSink sink);

// The three developer channels. They are switched on or off as a whole when the system
// is built (the TESSERA_DEV_LOGS option); switched off, a call formats nothing and
// writes nothing.
inline constexpr bool kDeveloperLogsEnabled = TESSERA_DEV_LOGS;

template <typename... Args>
inline void KPNSLog(std::string_view format, const Args&... args) {
    if constexpr (kDeveloperLogsEnabled) {
        consoleLog(tessera::format(format, args...));
    }
}

template <typename... Args>
inline void RHNSLog(std::string_view format, const Args&... args) {
    if constexpr (kDeveloperLogsEnabled) {
        consoleLog(tessera::format(format, args...));
    }
}

template <typename... Args>
inline void GUNSLog(std::string_view format, const Args&... args) {
    if constexpr (kDeveloperLogsEnabled) {
        consoleLog(tessera::format(format, args...));
    }
}

}  // namespace tessera
