/*
 * Holds the single process-wide factory pointer, without owning it; the last installation wins.
 */
#include "bridge/PluginFactory.h"

namespace tessera {

namespace {
const PluginFactory* gInstalledFactory = nullptr;
}

const PluginFactory* installedPluginFactory() {
    return gInstalledFactory;
}

void installPluginFactory(const PluginFactory* factory) {
    gInstalledFactory = factory;
}

}  // namespace tessera
