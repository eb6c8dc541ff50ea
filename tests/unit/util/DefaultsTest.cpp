/*
 * Checks that Defaults keeps named JSON values in a file and reads them back in a new object. Each
 * test works in the home folder of a TestPlatform. Most write through one object and then look at
 * the file itself or at a second Defaults on the same path, because the first object could answer
 * from memory. Damaged files, missing folders and failing writes are covered as well.
 */
#include "util/Defaults.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// comparison and not as an exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DefaultsFile : public ::testing::Test {
  protected:
    // Must stay above path, because members are initialised in order and path asks this one for
    // the home folder.
    testing::TestPlatform test;
    std::string path = test.home() + "/Library/Preferences/check.json";
};

TEST_F(DefaultsFile, ValuesSurviveAReload) {
    {
        // The block ends this object before the reload, so what is read afterwards can only come
        // from the file.
        Defaults defaults(path);
        ASSERT_TRUE(defaults.setValue("deviceToken", "abc").ok());
        ASSERT_TRUE(defaults.setValue("pushData", nlohmann::json{{"k", 1}}).ok());
        ASSERT_TRUE(defaults.setValue("gone", 5).ok());
        ASSERT_TRUE(defaults.remove("gone").ok());
    }
    Defaults reloaded(path);
    EXPECT_EQ(reloaded.string("deviceToken"), "abc");
    EXPECT_EQ(reloaded.value("pushData"), (nlohmann::json{{"k", 1}}));
    EXPECT_EQ(reloaded.value("gone"), std::nullopt);
    EXPECT_EQ(reloaded.string("pushData"), std::nullopt);  // not a text
}

TEST_F(DefaultsFile, WritesLeaveNoTemporaryFilesBehind) {
    Defaults defaults(path);
    // Five writes to one key: the file must end with the last value, 4, and the folder must hold
    // nothing but that file.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(defaults.setValue("n", i).ok());
    }
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::vector<std::string>{"check.json"}));
    EXPECT_EQ(nlohmann::json::parse(readFile(path)), (nlohmann::json{{"n", 4}}));
}

TEST_F(DefaultsFile, ADamagedFileIsSetAsideNotOverwritten) {
    testing::ConsoleCapture console;
    {
        // The inner block closes the stream, so the bytes are on disk before Defaults reads them.
        std::ofstream out(path);
        out << "{\"deviceToken\": \"abc\"";  // cut short
    }

    Defaults defaults(path);
    // After a damaged file the store starts empty; the old content is kept only in the .corrupt
    // copy.
    EXPECT_EQ(defaults.value("deviceToken"), std::nullopt);
    EXPECT_EQ(readFile(path + ".corrupt"), "{\"deviceToken\": \"abc\"");
    EXPECT_EQ(console.countContaining(".corrupt"), 1u);

    ASSERT_TRUE(defaults.setValue("deviceToken", "new").ok());
    EXPECT_EQ(Defaults(path).string("deviceToken"), "new");
    // The first write after the damage makes a new file and leaves the copy untouched.
    EXPECT_EQ(readFile(path + ".corrupt"), "{\"deviceToken\": \"abc\"");
}

TEST_F(DefaultsFile, AMissingFileStartsEmptyAndCreatesItsFolder) {
    // Two levels, Deep and Folder, are missing, so creating just the last one would not be enough.
    std::string nested = test.home() + "/Library/Deep/Folder/d.json";
    Defaults defaults(nested);
    EXPECT_EQ(defaults.value("x"), std::nullopt);
    ASSERT_TRUE(defaults.setValue("x", true).ok());
    EXPECT_EQ(Defaults(nested).value("x"), nlohmann::json(true));
}

TEST_F(DefaultsFile, AFailedWriteIsReported) {
    // A folder standing where the file should be makes every write fail.
    std::filesystem::create_directories(path);
    // Opening a store on such a path does not fail by itself; the trouble is reported through the
    // Status of the write.
    Defaults defaults(path);
    Status status = defaults.setValue("x", 1);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.error().empty());
}

}  // namespace
}  // namespace tessera
