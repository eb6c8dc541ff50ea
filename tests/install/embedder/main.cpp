// An embedder of the installed core: it lists the plug-in objects pages get.
#include <cstdio>

#include "plugins/PluginCatalog.h"

int main() {
    const auto rows = tessera::PluginCatalog::instance().rows();
    std::printf("%zu plug-in objects, the first %.*s\n", rows.size(),
                static_cast<int>(rows.front().name.size()), rows.front().name.data());
    return rows.size() == 25 ? 0 : 1;
}
