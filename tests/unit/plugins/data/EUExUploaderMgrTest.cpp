#include "plugins/data/EUExUploaderMgr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HttpPluginTestSupport.h"
#include "doubles/ImageDoubles.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;
using testing::errorStatement;
using testing::intCallback;
using testing::pathExists;
using testing::runLoopFor;
using testing::runLoopUntil;
using testing::writeFile;

// Writes a picture of the size in the format ("jpeg" or "png").
void writePicture(const std::string& path, int width, int height, const char* format) {
    GRefPtr<GdkPixbuf> picture =
        adoptGRef(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
    // The whole picture gets one colour, so two test pictures differ only in size and format.
    gdk_pixbuf_fill(picture.get(), 0x3366ccff);
    GUniqueString folder(g_path_get_dirname(path.c_str()));
    // Makes the parent folder first, so callers may name one that does not exist yet.
    g_mkdir_with_parents(folder.get(), 0755);
    ASSERT_TRUE(gdk_pixbuf_save(picture.get(), path.c_str(), format, nullptr, nullptr));
}

class Uploader : public testing::HttpPluginTest {
  protected:
    Uploader() : HttpPluginTest("uexUploaderMgr") {}

    std::vector<std::string> eventsOf(int id) {
        // The comma after the id keeps a search for upload 1 from also matching upload 10.
        return harness.page().statementsContaining({"onStatus(" + std::to_string(id) + ","});
    }

    // Waits for the end of the upload (status 1 or 2) and returns its event.
    std::string endOf(int id) {
        std::string found;
        // On a timeout the expectation fails and the empty string is returned, so the caller's own
        // checks fail as well instead of hanging.
        EXPECT_TRUE(runLoopUntil([&] {
            for (const std::string& event : eventsOf(id)) {
                // The status is the last argument, so only the end of the statement is compared;
                // the answer text before it may contain similar characters.
                if (event.ends_with(",1)}") || event.ends_with(",2)}")) {
                    found = event;
                    return true;
                }
            }
            return false;
        }));
        return found;
    }
};

TEST(UploadPhotoSize, FollowsTheShrinkingRule) {
    struct Case {
        ImageSize source;
        ImageSize expected;
    };
    // A picture 960 or more high is scaled to 960 high: 1280x1920 is halved to 640x960. Otherwise
    // one wider than 640 is scaled to 640 wide: 800x600 times 0.8 is 640x480. Exactly 640 wide is
    // a case of its own and doubles from 480 to 960 high. 639x959 stays just under both limits and
    // is left alone.
    for (const Case& c : {
             Case{{1280, 1920}, {640, 960}},   // tall: 960 high
             Case{{1920, 1280}, {1440, 960}},  // wide but 960 or more high: 960 high
             Case{{320, 480}, {320, 480}},     // small: as it is
             Case{{640, 480}, {1280, 960}},    // exactly 640 wide: grows to 960 high
             Case{{800, 600}, {640, 480}},     // wide: 640 wide
             Case{{639, 959}, {639, 959}},
         }) {
        EXPECT_EQ(uploadPhotoSize(c.source), c.expected)
            << c.source.width << "x" << c.source.height;
    }
}

TEST(GdkPixbufImageCodec, WritesAScaledJpegWithItsOrientation) {
    testing::TempDir dir;
    writePicture(dir / "tall.png", 120, 200, "png");
    gtk::GdkPixbufImageCodec codec;
    EXPECT_EQ(codec.imageSize(dir / "tall.png"), (ImageSize{120, 200}));
    EXPECT_FALSE(codec.imageSize(dir / "missing.png"));
    writeFile(dir / "text.jpg", "not a picture");
    EXPECT_FALSE(codec.imageSize(dir / "text.jpg"));
    ASSERT_TRUE(codec.writeScaledJpeg(dir / "tall.png", {60, 100}, 0.5, dir / "small.jpg"));
    EXPECT_EQ(codec.imageSize(dir / "small.jpg"), (ImageSize{60, 100}));
    // These three bytes open a JPEG file, which proves the PNG source was really converted.
    EXPECT_EQ(testing::readFile(dir / "small.jpg").substr(0, 3), "\xff\xd8\xff");
    EXPECT_FALSE(codec.writeScaledJpeg(dir / "text.jpg", {60, 100}, 0.5, dir / "bad.jpg"));
    // A source that cannot be decoded must not leave an empty or partial target behind.
    EXPECT_FALSE(pathExists(dir / "bad.jpg"));
}

TEST_F(Uploader, AddressesAndIdsAreChecked) {
    run("createUploader", {"1", "ftp://127.0.0.1/x"});
    run("createUploader", {"1"});
    // Id 1 is still free here because the two refused calls did not take it. An https address is
    // accepted at creation; the next call then fails with 1 because the id is in use.
    run("createUploader", {"1", "https://127.0.0.1/secure"});
    run("createUploader", {"1", server.url("/form")});
    // Uploader 7 was never created, which is reported differently from a file that does not exist,
    // as in the next call.
    run("uploadFile", {"7", documents() + "/a.txt", "f", "0"});
    run("uploadFile", {"1", documents() + "/missing.txt", "f", "0"});
    EXPECT_EQ(statements(), (std::vector<std::string>{
                                errorStatement(0, 1200101, "参数错误"),
                                errorStatement(0, 1200101, "参数错误"),
                                intCallback("uexUploaderMgr.cbCreateUploader", 1, 2, 0),
                                intCallback("uexUploaderMgr.cbCreateUploader", 1, 2, 1),
                                errorStatement(0, 1200204, "文件未打开错误"),
                                errorStatement(0, 1200202, "文件不存在"),
                            }));
}

// An upload needs all four arguments: a command short of one uploads nothing, answers
// nothing and leaves the uploader's one upload for a whole command.
TEST_F(Uploader, CommandsShortOfAnArgumentUploadNothing) {
    writeFile(documents() + "/a.txt", "a");
    const std::string file = documents() + "/a.txt";
    run("createUploader", {"1", server.url("/form")});
    harness.page().clearStatements();
    const std::vector<std::vector<std::string>> shortCommands = {
        {}, {"1"}, {"1", file}, {"1", file, "f"}, {"7", file, "f"},
    };
    for (const std::vector<std::string>& args : shortCommands) {
        run("uploadFile", args);
    }
    run("closeUploader", {});
    EXPECT_TRUE(statements().empty());
    auto& manager = static_cast<EUExUploaderMgr&>(harness.plugin());
    ASSERT_EQ(manager.formDict.count("1"), 1u);
    EXPECT_TRUE(manager.formDict.at("1")->isUploading);
    run("uploadFile", {"1", file, "f", "0"});
    std::string end = endOf(1);
    EXPECT_NE(end.find(R"("name":"f")"), std::string::npos) << end;
    EXPECT_EQ(server.requestsTo("/form").size(), 1u);
    // A missing and an empty address are no web address.
    harness.page().clearStatements();
    run("createUploader", {"2", ""});
    EXPECT_EQ(statements(), std::vector<std::string>{errorStatement(0, 1200101, "参数错误")});
}

TEST_F(Uploader, StreamsTheFileReportingProgressAndTheAnswer) {
    std::string contents(700000, 'u');
    writeFile(documents() + "/Video.MOV", contents);
    run("createUploader", {"1", server.url("/form")});
    run("uploadFile", {"1", documents() + "/Video.MOV", "clip", "1"});  // no photo: as it is
    std::string end = endOf(1);
    EXPECT_TRUE(end.starts_with(
        "if(uexUploaderMgr.onStatus!=null){uexUploaderMgr.onStatus(1,700000,100,'{"))
        << end;
    EXPECT_NE(end.find(R"("filename":"Video.MOV")"), std::string::npos) << end;
    EXPECT_NE(end.find(R"("name":"clip")"), std::string::npos) << end;
    EXPECT_NE(end.find(R"("size":700000)"), std::string::npos) << end;
    // Progress per block of 256 KiB and for the last byte, never backwards, ending at 100.
    std::vector<std::string> events = eventsOf(1);
    ASSERT_EQ(events.size(), 4u);
    int last = -1;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        int percent = 0;
        ASSERT_EQ(
            std::sscanf(
                events[i].c_str(),
                "if(uexUploaderMgr.onStatus!=null){uexUploaderMgr.onStatus(1,700000,%d,'',0)}",
                &percent),
            1)
            << events[i];
        EXPECT_GE(percent, last);
        last = percent;
    }
    EXPECT_EQ(last, 100);

    // An uploader uploads once.
    harness.page().clearStatements();
    run("uploadFile", {"1", documents() + "/Video.MOV", "clip", "0"});
    runLoopFor(200ms);
    EXPECT_TRUE(statements().empty());
    EXPECT_EQ(server.requestsTo("/form").size(), 1u);
}

TEST_F(Uploader, TheAnswerArrivesAsTheServerSentIt) {
    server.serve("/answer", "it's\r\nsaved\n", "text/plain");
    writeFile(documents() + "/a.txt", "a");
    run("createUploader", {"1", server.url("/answer")});
    run("uploadFile", {"1", documents() + "/a.txt", "f", "0"});
    // Quotes and line breaks are escaped for the script string but kept, and the size is 1 for the
    // file of one byte.
    EXPECT_EQ(endOf(1),
              "if(uexUploaderMgr.onStatus!=null){uexUploaderMgr.onStatus(1,1,100,'it\\'"
              "s\\r\\nsaved\\n',1)}");

    // Nothing is expected to listen on port 1, so the connection fails. The failure is status 2
    // with size and percentage both 0 and no answer.
    run("createUploader", {"2", "http://127.0.0.1:1/"});
    run("uploadFile", {"2", documents() + "/a.txt", "f", "0"});
    EXPECT_EQ(endOf(2), "if(uexUploaderMgr.onStatus!=null){uexUploaderMgr.onStatus(2,0,0,'',2)}");
}

TEST_F(Uploader, PhotosAreShrunkToJpegUnderTheirLowerCasedName) {
    writePicture(documents() + "/Shot.PNG", 320, 480, "png");
    run("createUploader", {"1", server.url("/form")});
    run("uploadFile", {"1", documents() + "/Shot.PNG", "photo", "1"});
    std::string shrunk = endOf(1);
    // At 320x480 the picture keeps its size but is still encoded again: the content starts with
    // the JPEG bytes ffd8ff while the name keeps its png ending in lower case.
    EXPECT_NE(shrunk.find(R"("filename":"shot.png")"), std::string::npos) << shrunk;
    EXPECT_NE(shrunk.find(R"("magic":"ffd8ff)"), std::string::npos) << shrunk;
    EXPECT_FALSE(pathExists(documents() + "/imgtemp"));

    run("createUploader", {"2", server.url("/form")});
    run("uploadFile", {"2", documents() + "/Shot.PNG", "photo", "0"});
    std::string unchanged = endOf(2);
    EXPECT_NE(unchanged.find(R"("filename":"Shot.PNG")"), std::string::npos) << unchanged;
    // With 0 as the last argument the file goes out as it is: 89504e47 is the start of a PNG file.
    EXPECT_NE(unchanged.find(R"("magic":"89504e47")"), std::string::npos) << unchanged;
}

// Each upload keeps its own id, size and shrunk copy: two sources of the same name at
// once neither overwrite each other nor lose their copy when the other one ends.
TEST_F(Uploader, OverlappingUploadsKeepTheirOwnState) {
    // Both names become photo.jpg in lower case, so copies stored under the name alone would
    // collide. The different picture sizes make the two uploads distinguishable.
    writePicture(documents() + "/a/photo.jpg", 800, 600, "jpeg");
    writePicture(documents() + "/b/PHOTO.JPG", 100, 100, "jpeg");
    // The delays let upload 1 end while upload 2 is still waiting for its answer, the moment at
    // which cleaning up after one could harm the other.
    run("createUploader", {"1", server.url("/form?delay=100")});
    run("createUploader", {"2", server.url("/form?delay=400")});
    run("uploadFile", {"1", documents() + "/a/photo.jpg", "p", "1"});
    run("uploadFile", {"2", documents() + "/b/PHOTO.JPG", "p", "1"});
    std::string first = endOf(1);
    std::string second = endOf(2);
    EXPECT_NE(first.find(R"("filename":"photo.jpg")"), std::string::npos) << first;
    EXPECT_NE(second.find(R"("filename":"photo.jpg")"), std::string::npos) << second;
    EXPECT_NE(first.find(R"("sha256")"), std::string::npos);
    // Different pictures went out, and each event carries its own upload's size.
    auto sha = [](const std::string& event) {
        size_t at = event.find(R"("sha256":")");
        // The searched key with its quotes and colon is 10 characters long, and a SHA-256 sum in
        // hex takes 64.
        return at == std::string::npos ? std::string() : event.substr(at + 10, 64);
    };
    EXPECT_NE(sha(first), sha(second));
    // The fixed start of the statement takes 58 characters, so the first 70 reach into the id and
    // the size.
    EXPECT_NE(first.substr(0, 70), second.substr(0, 70));
    for (const std::string& event : eventsOf(2)) {
        EXPECT_EQ(event.find("onStatus(1,"), std::string::npos);
    }
    EXPECT_FALSE(pathExists(documents() + "/imgtemp"));
}

TEST_F(Uploader, ClosingCancelsTheUploadAndRemovesItsCopy) {
    writePicture(documents() + "/p.jpg", 100, 100, "jpeg");
    run("createUploader", {"1", server.url("/form?delay=300")});
    run("uploadFile", {"1", documents() + "/p.jpg", "p", "1"});
    // The main loop has not run since uploadFile, so the shrunk copy is made within the call
    // itself.
    EXPECT_TRUE(pathExists(documents() + "/imgtemp"));
    run("closeUploader", {"1"});
    EXPECT_FALSE(pathExists(documents() + "/imgtemp"));
    harness.page().clearStatements();
    // Longer than the server's delay of 300 ms, so an upload that was not cancelled would have
    // reported by now.
    runLoopFor(500ms);
    EXPECT_TRUE(statements().empty());
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

TEST_F(Uploader, PhotoLibraryItemsArePicturesOfTheLibraryFolder) {
    testing::ScriptedImageScreens library;
    library.library = documents() + "/../Pictures";
    platform().imageScreens = &library;
    writePicture(*library.library + "/IMG_1.png", 8, 8, "png");
    writeFile(documents() + "/secret.txt", "s");
    run("createUploader", {"1", server.url("/form")});
    run("uploadFile", {"1", "assets-library://IMG_1.png?id=1&ext=PNG", "photo", "1"});
    std::string sent = endOf(1);
    EXPECT_NE(sent.find(R"("magic":"89504e47")"), std::string::npos) << sent;  // as it is
    EXPECT_NE(sent.find(R"(.jpg")"), std::string::npos) << sent;
    EXPECT_NE(sent.find(R"("contentType":"image/jpeg")"), std::string::npos) << sent;

    // Names that lead out of the library, or name nothing, send nothing.
    int id = 2;
    for (const char* bad : {"assets-library://../Documents/secret.txt",
                            "assets-library://missing.png", "assets-library://"}) {
        SCOPED_TRACE(bad);
        run("createUploader", {std::to_string(id), server.url("/form")});
        harness.page().clearStatements();
        run("uploadFile", {std::to_string(id), bad, "photo", "0"});
        EXPECT_TRUE(statements().empty());
        ++id;
    }
    runLoopFor(100ms);
    EXPECT_EQ(server.requestsTo("/form").size(), 1u);
    platform().imageScreens = nullptr;
}

}  // namespace
}  // namespace tessera
