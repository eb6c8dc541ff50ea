#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHarness.h"
#include "doubles/AudioDoubles.h"
#include "plugins/device/EUExAudio.h"
#include "plugins/device/MusicPlayer.h"
#include "widget/WWidget.h"

namespace tessera {
namespace {

using testing::errorStatement;
using testing::intCallback;
using testing::PluginHarness;
using testing::writeFile;
using Statements = std::vector<std::string>;

const std::string kFinished = "if(uexAudio.onPlayFinished!=null){uexAudio.onPlayFinished()}";

std::shared_ptr<WWidget> widget() {
    auto widget = std::make_shared<WWidget>();
    widget->appId = "w1";
    widget->wgtType = F_WWIDGET_MAINWIDGET;
    return widget;
}

class AudioTest : public ::testing::Test {
  protected:
    AudioTest() : harness("uexAudio", widget()) {
        platform().audio = &audio;
        writeFile(file("tone.wav"), "sound");
        writeFile(file("text.txt"), "not a sound");
    }
    std::string file(const std::string& name) const { return harness.documents() + "/" + name; }
    Statements error(int code, const std::string& message) const {
        return {errorStatement(0, code, message)};
    }

    testing::ScriptedAudio audio;
    PluginHarness harness;
};

TEST_F(AudioTest, BeforeOpenAndWithoutArguments) {
    const struct {
        std::string method;
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {"play", {}, 1010203, "文件格式错误"},
        {"pause", {}, 1010304, "文件未打开错误"},
        {"stop", {}, 1010404, "文件未打开错误"},
        {"volumeUp", {}, 1010504, "文件未打开错误"},
        {"volumeDown", {}, 1010604, "文件未打开错误"},
        {"open", {}, 1010101, "参数错误"},
        {"open", {""}, 1010101, "参数错误"},
        {"open", {file("missing.wav")}, 1010104, "文件未打开错误"},
        {"open", {harness.documents()}, 1010104, "文件未打开错误"},  // a folder
        {"open", {"/etc/passwd"}, 1010104, "文件未打开错误"},        // outside every root
        {"openSoundPool", {}, 1011001, "参数错误"},
        {"openSoundPool", {""}, 1011001, "参数错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + (c.args.empty() ? "()" : c.args[0]));
        EXPECT_EQ(harness.call(c.method, c.args), error(c.code, c.message));
    }
    EXPECT_TRUE(harness.call("replay").empty());
    EXPECT_TRUE(audio.tracks().empty());
}

TEST_F(AudioTest, OpenPlaysAtHalfVolumeAndTheEndIsTold) {
    EXPECT_TRUE(harness.call("open", {file("tone.wav")}).empty());
    auto track = audio.last();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->volume, 0.5f);
    EXPECT_FALSE(track->playing);
    EXPECT_TRUE(harness.call("play").empty());
    EXPECT_TRUE(track->playing);
    EXPECT_TRUE(harness.call("pause").empty());
    EXPECT_FALSE(track->playing);
    EXPECT_TRUE(harness.call("replay").empty());
    EXPECT_TRUE(track->playing && track->rewound);
    harness.page().clearStatements();
    audio.finish();
    EXPECT_EQ(harness.page().statements(), Statements{kFinished});
    EXPECT_TRUE(harness.call("stop").empty());

    // A second open drops the first sound.
    harness.call("open", {file("tone.wav")});
    EXPECT_FALSE(track->alive);
    EXPECT_EQ(audio.tracks().size(), 2u);
}

TEST_F(AudioTest, AFileThatIsNotASoundAnswersPlayAtOnceOrWhenItsPrerollSettles) {
    EXPECT_TRUE(harness.call("open", {file("text.txt")}).empty());
    EXPECT_EQ(harness.call("play"), error(1010203, "文件格式错误"));

    audio.prerollAtOnce = false;
    harness.call("open", {file("text.txt")});
    EXPECT_TRUE(harness.call("play").empty());
    harness.page().clearStatements();
    audio.settle();
    EXPECT_EQ(harness.page().statements(), error(1010203, "文件格式错误"));

    harness.call("open", {file("tone.wav")});
    EXPECT_TRUE(harness.call("play").empty());
    harness.page().clearStatements();
    audio.settle();
    EXPECT_TRUE(harness.page().statements().empty());
    EXPECT_TRUE(audio.last()->playing);

    // A play waiting for a sound that another open replaces hears that nothing plays.
    harness.call("open", {file("tone.wav")});
    harness.call("play");
    EXPECT_EQ(harness.call("open", {file("tone.wav")}), error(1010203, "文件格式错误"));
}

TEST_F(AudioTest, VolumeStepsInSinglePrecisionUpToAndDownToTheirLimits) {
    // Each step lands within single-precision rounding of the decimal value and moves;
    // after 0.9 the volume stays exactly where it is.
    const double up[] = {0.6, 0.7, 0.8, 0.9};
    harness.call("open", {file("tone.wav")});
    float previous = audio.last()->volume;
    for (double expected : up) {
        harness.call("volumeUp");
        EXPECT_NEAR(audio.last()->volume, expected, 1e-6);
        EXPECT_NE(audio.last()->volume, previous);
        previous = audio.last()->volume;
    }
    harness.call("volumeUp");
    harness.call("volumeUp");
    EXPECT_EQ(audio.last()->volume, previous);
    // 0.9 held in single precision lies above 0.9: one more step would pass 1.
    EXPECT_GT(static_cast<double>(PFMusicPlayer::volume()) + 0.1, 1.0);

    harness.call("open", {file("tone.wav")});
    const double down[] = {0.4, 0.3, 0.2, 0.1};
    for (double expected : down) {
        harness.call("volumeDown");
        EXPECT_NEAR(audio.last()->volume, expected, 1e-6);
    }
    harness.call("volumeDown");
    const float floor = audio.last()->volume;
    EXPECT_GT(floor, 0.0f);
    EXPECT_LT(floor, 1e-6f);
    harness.call("volumeDown");
    EXPECT_EQ(audio.last()->volume, floor);
}

TEST_F(AudioTest, SoundPoolIdsCountFromOneAndAFailedLoadKeepsThePreviousId) {
    auto& plugin = static_cast<EUExAudio&>(harness.plugin());
    Statements first = harness.call("openSoundPool", {file("tone.wav")});
    ASSERT_EQ(first.size(), 1u);
    const int id = static_cast<int>(plugin.soundFileObject);
    EXPECT_GE(id, 1);
    EXPECT_EQ(first, Statements{intCallback("uexAudio.cbOpenSoundPool", id, 2, id)});
    EXPECT_EQ(harness.call("openSoundPool", {file("tone.wav")}),
              Statements{intCallback("uexAudio.cbOpenSoundPool", id + 1, 2, id + 1)});

    for (const std::string& bad : {file("text.txt"), file("missing.wav"), std::string("/etc")}) {
        EXPECT_EQ(harness.call("openSoundPool", {bad}),
                  Statements{intCallback("uexAudio.cbOpenSoundPool", 0, 2, 0)});
    }
    EXPECT_EQ(plugin.soundFileObject, static_cast<uint32_t>(id + 1));

    EXPECT_TRUE(harness.call("playFromSoundPool", {std::to_string(id)}).empty());
    harness.call("playFromSoundPool", {std::to_string(id)});
    EXPECT_EQ(audio.pooled()[0]->plays, 2);
    harness.call("stopFromSoundPool", {std::to_string(id)});
    EXPECT_FALSE(audio.pooled()[0]->alive);
    harness.call("playFromSoundPool", {std::to_string(id)});  // gone: nothing happens
    harness.call("playFromSoundPool", {"0"});
    EXPECT_EQ(audio.pooled()[0]->plays, 2);

    // Ids are not given again after a page change.
    harness.view().meUExManager->clean();
    EXPECT_FALSE(audio.pooled()[1]->alive);
    EXPECT_EQ(harness.call("openSoundPool", {file("tone.wav")}),
              Statements{intCallback("uexAudio.cbOpenSoundPool", id + 2, 2, id + 2)});
}

TEST_F(AudioTest, TwoViewsShareThePlayerAndOnlyTheLastOpenerHearsTheEnd) {
    EBrowserView second(Rect{0, 0, 320, 480}, nullptr, widget(), nullptr, "second",
                        F_EBRW_VIEW_TYPE_MAIN, nullptr);
    testing::FakeWebContent& secondPage = *harness.platform().webContents.last();
    auto callSecond = [&](const std::string& method, std::vector<std::string> args) {
        second.meUExManager->plugin("uexAudio")
            ->doAction(Command{"uexAudio", method, Arguments(std::move(args))});
    };

    harness.call("open", {file("tone.wav")});
    callSecond("open", {file("tone.wav")});
    EXPECT_FALSE(audio.tracks()[0]->alive);
    // The first page plays the sound the second opened.
    EXPECT_TRUE(harness.call("play").empty());
    EXPECT_TRUE(audio.last()->playing);
    secondPage.clearStatements();
    audio.finish();
    EXPECT_TRUE(harness.page().statements().empty());
    EXPECT_EQ(secondPage.statements(), Statements{kFinished});

    // A page change of the first leaves the second's sound; one of the second stops it.
    harness.view().meUExManager->clean();
    EXPECT_TRUE(audio.last()->alive);
    EXPECT_EQ(harness.call("pause"), error(1010304, "文件未打开错误"));
    second.meUExManager->clean();
    EXPECT_FALSE(audio.last()->alive);
    secondPage.clearStatements();
    audio.finish();
    EXPECT_TRUE(secondPage.statements().empty());
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

TEST_F(AudioTest, TheListPlayerListsTheFilesItMayPlay) {
    EXPECT_EQ(harness.call("openPlayer"), error(1010701, "参数错误"));
    EXPECT_EQ(harness.call("openPlayer", {""}), error(1010701, "参数错误"));
    EXPECT_EQ(harness.call("openPlayer", {"/etc/passwd," + file("missing.wav")}),
              error(1010701, "参数错误"));
    writeFile(file("a%20b.wav"), "sound");
    EXPECT_TRUE(
        harness.call("openPlayer", {file("tone.wav") + ",/etc/passwd," + file("a%2520b.wav")})
            .empty());
    const auto& rows = audio.screens().rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "tone.wav");
    EXPECT_EQ(rows[0].file, file("tone.wav"));
    // Decoded once by the resolution, never again.
    EXPECT_EQ(rows[1].title, "a%20b.wav");
    EXPECT_EQ(rows[1].file, file("a%20b.wav"));
}

TEST_F(AudioTest, TheRecorderHandsOverItsPathAndItsFailureIsAnAlert) {
    EXPECT_TRUE(harness.call("record").empty());
    const std::string target = harness.documents() + "/apps/w1/audio/myrecord.aif";
    EXPECT_EQ(audio.screens().target, target);
    ASSERT_TRUE(audio.failRecording("no microphone"));
    ASSERT_EQ(harness.platform().dialogs.shown().size(), 1u);
    EXPECT_EQ(harness.platform().dialogs.shown()[0].alert.title, " ");
    EXPECT_EQ(harness.platform().dialogs.shown()[0].alert.buttons,
              std::vector<std::string>{"确定"});
    harness.page().clearStatements();
    ASSERT_TRUE(audio.useRecording("FORM"));
    EXPECT_EQ(harness.page().statements(),
              Statements{testing::textCallback("uexAudio.cbRecord", 0, 0, target)});

    // The screen rule: a second command and a page change close the shown screen.
    harness.call("record");
    harness.call("openPlayer", {file("tone.wav")});
    EXPECT_FALSE(audio.screens().recorderOpen);
    EXPECT_TRUE(audio.screens().playlistOpen);
    harness.view().meUExManager->clean();
    EXPECT_FALSE(audio.screens().playlistOpen);
    EXPECT_EQ(audio.screens().closed, 2);
}

}  // namespace
}  // namespace tessera
