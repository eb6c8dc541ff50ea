#include "plugins/device/RecordVideo.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include "plugins/device/EUExVideo.h"
#include "plugins/device/MediaNames.h"
#include "util/Log.h"

namespace tessera {

namespace {
constexpr int kSaveFailed = 1210205;
}

RecordVideo::RecordVideo(EUExVideo& euex) : euexObj(euex) {}

RecordVideo::~RecordVideo() {
    // The screen stops its pipeline first, then the unfinished clip goes.
    screen_.reset();
    removeRecording();
}

void RecordVideo::openVideoRecord() {
    CaptureDevice& capture = *platform().capture;
    if (!capture.cameraExists()) {
        return;
    }
    std::optional<std::string> folder = mediaFolder(euexObj.page(), kMovieKind);
    if (!folder) {
        euexObj.sendFault(kSaveFailed);
        return;
    }
    // A hidden name of its own, so that no counter name is taken before the clip is kept.
    std::string pattern = *folder + "/.recording-XXXXXX.MOV";
    int fd = g_mkstemp(pattern.data());
    if (fd < 0) {
        euexObj.sendFault(kSaveFailed);
        return;
    }
    close(fd);
    recording_ = pattern;
    screen_ =
        capture.showClipScreen(recording_, [this](ClipOutcome outcome) { finished(outcome); });
}

void RecordVideo::finished(ClipOutcome outcome) {
    if (outcome == ClipOutcome::Kept) {
        saveMovie(recording_);
    }
    removeRecording();
}

std::optional<std::string> RecordVideo::getSavename() {
    std::optional<std::string> folder = mediaFolder(euexObj.page(), kMovieKind);
    if (!folder) {
        return std::nullopt;
    }
    return nextSaveName(*folder, kMovieKind);
}

void RecordVideo::saveMovie(const std::string& recorded) {
    std::optional<std::string> path = getSavename();
    if (!path || g_rename(recorded.c_str(), path->c_str()) != 0) {
        consoleLog("uexVideo.record: the clip cannot be stored");
        euexObj.sendFault(kSaveFailed);
        return;
    }
    euexObj.sendClip(*path);
}

void RecordVideo::removeRecording() {
    if (!recording_.empty()) {
        g_remove(recording_.c_str());
        recording_.clear();
    }
}

}  // namespace tessera
