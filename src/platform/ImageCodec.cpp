/*
 * Keeps one process-wide codec pointer, null until installed.
 */
#include "platform/ImageCodec.h"

namespace tessera {

namespace {

ImageCodec* installed = nullptr;

}  // namespace

ImageCodec* installedImageCodec() {
    return installed;
}

// The pointer is not owned; a later call replaces it without deleting.
void installImageCodec(ImageCodec* codec) {
    installed = codec;
}

}  // namespace tessera
