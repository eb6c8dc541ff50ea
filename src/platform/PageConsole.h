#pragma once

#include <functional>
#include <string_view>

#include "platform/WebContent.h"

namespace tessera {

// Where the pages' console lines go: the program installs a sink (the command line
// prints them on standard error); without one they are dropped. `view` is the name of
// the view whose page wrote the line: the window's name ("root" for the main window), a
// popover's or a sibling's.
using PageConsoleSink = std::function<void(std::string_view view, const ConsoleMessage& message)>;
void setPageConsoleSink(PageConsoleSink sink);
void writePageConsole(std::string_view view, const ConsoleMessage& message);

}  // namespace tessera
