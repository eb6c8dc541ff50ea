#include "plugins/device/EUExAudio.h"

#include <glib.h>

#include "platform/AudioPlayer.h"
#include "platform/Dialogs.h"
#include "plugins/device/MusicPlayer.h"
#include "util/AppEnvironment.h"
#include "util/Log.h"
#include "widget/WWidget.h"
#include "widget/WidgetFolders.h"

namespace tessera {

namespace {
constexpr std::string_view kCbOpenSoundPool = "uexAudio.cbOpenSoundPool";
constexpr std::string_view kOnPlayFinished = "uexAudio.onPlayFinished";
constexpr int kOpenNoPath = 1010101;
constexpr int kOpenNoFile = 1010104;
constexpr int kPauseNotOpened = 1010304;
constexpr int kStopNotOpened = 1010404;
constexpr int kUpNotOpened = 1010504;
constexpr int kDownNotOpened = 1010604;
constexpr int kSoundPoolNoPath = 1011001;
constexpr int kNoList = 1010701;
constexpr std::string_view kCbRecord = "uexAudio.cbRecord";
constexpr std::string_view kRecordingName = "myrecord.aif";

// Sound ids of the process: from 1, never given twice in a run.
uint32_t gLastSoundId = 0;

bool isRegularFile(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}
}  // namespace

const MethodTable EUExAudio::kMethods = MethodTable::of<EUExAudio>({
    {"open", 0, &EUExAudio::open},
    {"play", 1, &EUExAudio::play},
    {"pause", 2, &EUExAudio::pause},
    {"replay", 3, &EUExAudio::replay},
    {"stop", 4, &EUExAudio::stop},
    {"volumeUp", 5, &EUExAudio::volumeUp},
    {"volumeDown", 6, &EUExAudio::volumeDown},
    {"openPlayer", 7, &EUExAudio::openPlayer},
    {"record", 8, &EUExAudio::record},
    {"openSoundPool", 9, &EUExAudio::openSoundPool},
    {"playFromSoundPool", 10, &EUExAudio::playFromSoundPool},
    {"stopFromSoundPool", 11, &EUExAudio::stopFromSoundPool},
});

EUExAudio::EUExAudio(PageChannel& page) : EUExBase(page, kMethods) {}

EUExAudio::~EUExAudio() {
    clean();
}

void EUExAudio::open(const Filled<std::string>& path) {
    if (!path) {
        sendFault(kOpenNoPath);
        return;
    }
    std::optional<std::string> file = confinedFilePath(*path, FileAccess::Read, "uexAudio.open");
    if (!file || !isRegularFile(*file)) {
        sendFault(kOpenNoFile);
        return;
    }
    if (!pfPlayer) {
        pfPlayer = std::make_unique<PFMusicPlayer>(*this);
    }
    pfPlayer->openWithPath(*file);
}

void EUExAudio::play() {
    if (!pfPlayer) {
        sendFault(1010203);
        return;
    }
    pfPlayer->playAudio();
}

void EUExAudio::pause() {
    if (!pfPlayer) {
        sendFault(kPauseNotOpened);
        return;
    }
    pfPlayer->pauseAudio();
}

void EUExAudio::replay() {
    if (pfPlayer) {
        pfPlayer->replayAudio();
    }
}

void EUExAudio::stop() {
    if (!pfPlayer) {
        sendFault(kStopNotOpened);
        return;
    }
    pfPlayer->stopAudio();
}

void EUExAudio::volumeUp() {
    if (!pfPlayer) {
        sendFault(kUpNotOpened);
        return;
    }
    pfPlayer->volumeUpAudio();
}

void EUExAudio::volumeDown() {
    if (!pfPlayer) {
        sendFault(kDownNotOpened);
        return;
    }
    pfPlayer->volumeDownAudio();
}

void EUExAudio::openSoundPool(const Filled<std::string>& path) {
    if (!path) {
        sendFault(kSoundPoolNoPath);
        return;
    }
    std::optional<std::string> file =
        confinedFilePath(*path, FileAccess::Read, "uexAudio.openSoundPool");
    std::unique_ptr<PooledSound> sound;
    if (file && isRegularFile(*file)) {
        sound = platform().audio->loadSound(*file);
    }
    if (!sound) {
        // No id names a sound that did not load; the last one loaded stays.
        jsSuccessWithName(kCbOpenSoundPool, kNoOpId, DataType::Integer, 0);
        return;
    }
    soundFileObject = ++gLastSoundId;
    sounds_[soundFileObject] = std::move(sound);
    jsSuccessWithName(kCbOpenSoundPool, OpId(static_cast<int>(soundFileObject)), DataType::Integer,
                      static_cast<int>(soundFileObject));
}

void EUExAudio::playFromSoundPool(int soundId) {
    auto found = sounds_.find(static_cast<uint32_t>(soundId));
    if (soundId > 0 && found != sounds_.end()) {
        found->second->play();
    }
}

void EUExAudio::stopFromSoundPool(int soundId) {
    if (soundId > 0) {
        sounds_.erase(static_cast<uint32_t>(soundId));
    }
}

void EUExAudio::closeScreens() {
    alert_.reset();
    playerScreen_.reset();
    recorderScreen_.reset();
}

void EUExAudio::openPlayer(const std::optional<std::vector<std::string>>& paths) {
    std::vector<PlaylistRow> rows;
    if (paths) {
        for (const std::string& piece : *paths) {
            if (piece.empty()) {
                continue;
            }
            // The resolved path is played as it is: it was decoded once already.
            std::optional<std::string> file =
                confinedFilePath(piece, FileAccess::Read, "uexAudio.openPlayer");
            if (!file || !isRegularFile(*file)) {
                consoleLog("uexAudio.openPlayer: a row names no file it may play");
                continue;
            }
            rows.push_back({file->substr(file->rfind('/') + 1), *file});
        }
    }
    if (rows.empty()) {
        sendFault(kNoList);
        return;
    }
    closeScreens();
    playerScreen_ = platform().audio->showPlaylist(std::move(rows));
}

void EUExAudio::record() {
    closeScreens();
    std::shared_ptr<WWidget> widget = page().pageWidget();
    std::optional<std::string> data;
    if (widget) {
        data = WidgetFolders(AppEnvironment::current()).dataFolder(*widget);
    }
    const std::string folder = data ? *data + "/audio" : std::string();
    if (!data || g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
        consoleLog("uexAudio.record: the widget's audio folder cannot be made");
        return;
    }
    const std::string target = folder + "/" + std::string(kRecordingName);
    recorderScreen_ = platform().audio->showRecorder(
        target, RecorderCallbacks{.failed =
                                      [this](const std::string& reason) {
                                          consoleLog("uexAudio.record: " + reason);
                                          AlertRequest request;
                                          request.title = " ";
                                          request.message = reason;
                                          request.buttons = {"确定"};
                                          request.cancelButton = 0;
                                          alert_ = platform().dialogs->showAlert(
                                              request, [](int, const std::string&) {});
                                      },
                                  .used =
                                      [this, target] {
                                          jsSuccessWithName(kCbRecord, kNoOpId, DataType::Text,
                                                            target);
                                          recorderScreen_.reset();
                                      }});
}

void EUExAudio::clean() {
    closeScreens();
    if (pfPlayer) {
        pfPlayer->release();
        pfPlayer.reset();
    }
    sounds_.clear();
}

void EUExAudio::sendFault(int code) {
    jsFailedWithOpId(kNoOpId, Fault(code));
}

void EUExAudio::sendPlayFinished() {
    fireEvent(kOnPlayFinished, {});
}

}  // namespace tessera
