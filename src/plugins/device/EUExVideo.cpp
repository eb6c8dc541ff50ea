/*
 * Runs the plug-in's two screens, the recorder and the player, and passes their results to the
 * page. Opening either one first destroys both, then stores the new worker in its member before
 * starting it. Clips go out through the record callback, faults through the general failure path.
 */
#include "plugins/device/EUExVideo.h"

#include "plugins/device/MediaPlayer.h"
#include "plugins/device/RecordVideo.h"

namespace tessera {

namespace {
constexpr std::string_view kCbRecord = "uexVideo.cbRecord";
constexpr int kNoPath = 1210101;
}  // namespace

const MethodTable EUExVideo::kMethods = MethodTable::of<EUExVideo>({
    {"open", 0, &EUExVideo::open},
    {"record", 1, &EUExVideo::record},
});

EUExVideo::EUExVideo(PageChannel& page) : EUExBase(page, kMethods) {}

EUExVideo::~EUExVideo() = default;

void EUExVideo::closeScreens() {
    rVideoObj.reset();
    mPlayerObj.reset();
}

void EUExVideo::open(const Filled<std::string>& path) {
    // Tested before closeScreens, so an open without a path leaves a shown screen alone.
    if (!path) {
        sendFault(kNoPath);
        return;
    }
    closeScreens();
    mPlayerObj = std::make_unique<MediaPlayer>(*this);
    mPlayerObj->open(*path);
}

void EUExVideo::record() {
    closeScreens();
    rVideoObj = std::make_unique<RecordVideo>(*this);
    rVideoObj->openVideoRecord();
}

void EUExVideo::clean() {
    closeScreens();
}

void EUExVideo::sendClip(const std::string& path) {
    jsSuccessWithName(kCbRecord, kNoOpId, DataType::Text, path);
}

void EUExVideo::sendFault(int code) {
    jsFailedWithOpId(kNoOpId, Fault(code));
}

}  // namespace tessera
