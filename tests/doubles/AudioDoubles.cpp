#include "doubles/AudioDoubles.h"

#include <fstream>
#include <iterator>

namespace tessera::testing {

namespace {
bool isSound(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.starts_with("sound");
}

class FakeTrack final : public AudioTrack {
  public:
    explicit FakeTrack(std::shared_ptr<ScriptedAudio::Track> state) : state_(std::move(state)) {}
    ~FakeTrack() override {
        state_->alive = false;
        state_->playing = false;
        state_->settled = nullptr;
        state_->finished = nullptr;
    }
    Preroll preroll() const override { return state_->preroll; }
    void whenPrerolled(std::function<void(Preroll)> settled) override {
        state_->settled = std::move(settled);
    }
    bool play() override {
        state_->playing = state_->preroll == Preroll::Ready;
        return state_->playing;
    }
    void pause() override { state_->playing = false; }
    void rewind() override { state_->rewound = true; }
    void stop() override {
        state_->rewound = true;
        state_->playing = false;
    }
    void setVolume(float volume) override { state_->volume = volume; }

  private:
    std::shared_ptr<ScriptedAudio::Track> state_;
};

class FakePooled final : public PooledSound {
  public:
    explicit FakePooled(std::shared_ptr<ScriptedAudio::Pooled> state) : state_(std::move(state)) {}
    ~FakePooled() override { state_->alive = false; }
    void play() override { ++state_->plays; }

  private:
    std::shared_ptr<ScriptedAudio::Pooled> state_;
};
class FakeScreen final : public AudioScreen {
  public:
    FakeScreen(std::shared_ptr<ScriptedAudio::Screens> state, bool recorder)
        : state_(std::move(state)), recorder_(recorder) {}
    ~FakeScreen() override {
        bool& open = recorder_ ? state_->recorderOpen : state_->playlistOpen;
        if (open) {
            ++state_->closed;
        }
        open = false;
        if (recorder_) {
            state_->recorder = {};
        }
    }

  private:
    std::shared_ptr<ScriptedAudio::Screens> state_;
    bool recorder_;
};
}  // namespace

std::unique_ptr<AudioScreen> ScriptedAudio::showPlaylist(std::vector<PlaylistRow> rows) {
    screens_->rows = std::move(rows);
    screens_->playlistOpen = true;
    ++screens_->shown;
    return std::make_unique<FakeScreen>(screens_, false);
}

std::unique_ptr<AudioScreen> ScriptedAudio::showRecorder(const std::string& target,
                                                         RecorderCallbacks callbacks) {
    screens_->target = target;
    screens_->recorder = std::move(callbacks);
    screens_->recorderOpen = true;
    ++screens_->shown;
    return std::make_unique<FakeScreen>(screens_, true);
}

bool ScriptedAudio::useRecording(const std::string& bytes) {
    if (!screens_->recorderOpen) {
        return false;
    }
    std::ofstream(screens_->target, std::ios::binary) << bytes;
    auto used = screens_->recorder.used;
    screens_->recorderOpen = false;  // the screen closes before it answers
    used();
    return true;
}

bool ScriptedAudio::failRecording(const std::string& reason) {
    if (!screens_->recorderOpen) {
        return false;
    }
    auto failed = screens_->recorder.failed;
    failed(reason);
    return true;
}

std::unique_ptr<AudioTrack> ScriptedAudio::open(const std::string& file,
                                                std::function<void()> finished) {
    auto state = std::make_shared<Track>();
    state->file = file;
    state->finished = std::move(finished);
    if (prerollAtOnce) {
        state->preroll = isSound(file) ? Preroll::Ready : Preroll::Failed;
    }
    tracks_.push_back(state);
    return std::make_unique<FakeTrack>(state);
}

std::unique_ptr<PooledSound> ScriptedAudio::loadSound(const std::string& file) {
    if (!isSound(file)) {
        return nullptr;
    }
    auto state = std::make_shared<Pooled>();
    state->file = file;
    pooled_.push_back(state);
    return std::make_unique<FakePooled>(state);
}

void ScriptedAudio::settle() {
    std::shared_ptr<Track> track = last();
    if (!track || !track->alive || track->preroll != Preroll::Pending) {
        return;
    }
    track->preroll = isSound(track->file) ? Preroll::Ready : Preroll::Failed;
    if (auto settled = std::move(track->settled)) {
        settled(track->preroll);
    }
}

void ScriptedAudio::finish() {
    std::shared_ptr<Track> track = last();
    if (track && track->alive && track->finished) {
        track->playing = false;
        track->finished();
    }
}

}  // namespace tessera::testing
