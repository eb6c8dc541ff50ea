#include "platform/PageConsole.h"

#include <utility>

namespace tessera {

namespace {

// Main thread only, like the pages themselves.
PageConsoleSink& sink() {
    static PageConsoleSink instance;
    return instance;
}

}  // namespace

void setPageConsoleSink(PageConsoleSink newSink) {
    sink() = std::move(newSink);
}

void writePageConsole(std::string_view view, const ConsoleMessage& message) {
    if (sink()) {
        sink()(view, message);
    }
}

}  // namespace tessera
