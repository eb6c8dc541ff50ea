/*
 * Keeps one process-wide set of service pointers, null until setPlatform replaces them.
 */
#include "platform/Platform.h"

namespace tessera {

namespace {
Platform gPlatform;
}

Platform& platform() {
    return gPlatform;
}

void setPlatform(const Platform& services) {
    gPlatform = services;
}

}  // namespace tessera
