/*
 * Writes console lines to an installed sink or, with none, to standard error; developer messages
 * first pass an on/off flag and then take the same path.
 */
#include "util/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tessera {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

ConsoleSink& sink() {
    static ConsoleSink instance;
    return instance;
}

std::atomic<bool> developerLogShown{true};

}  // namespace

void developerLog(std::string_view message) {
    if (developerLogShown.load(std::memory_order_relaxed)) {
        consoleLog(message);
    }
}

void setDeveloperLogShown(bool shown) {
    developerLogShown.store(shown, std::memory_order_relaxed);
}

// The sink runs while the non-recursive mutex is held, so it must not call consoleLog or
// setConsoleSink itself.
void consoleLog(std::string_view message) {
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(message);
        return;
    }
    std::fprintf(stderr, "tessera: %.*s\n", static_cast<int>(message.size()), message.data());
}

void setConsoleSink(ConsoleSink newSink) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

}  // namespace tessera
