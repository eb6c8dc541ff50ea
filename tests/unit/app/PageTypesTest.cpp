// The page typings come from the method tables and the description next to each: every
// table method is described, nothing else is, and the declarations say what pages get.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/NewCommand.h"
#include "app/buildtools/PageTypes.h"

namespace tessera {
namespace {

using nlohmann::json;

// Reads PageTypes.json from each plugin folder in the source tree, giving one json value per file.
// Folders without the file are skipped, and a file that does not parse throws. The directory order
// is unspecified, so callers should look for keys and not rely on positions.
std::vector<json> projectDescriptions() {
    std::vector<json> files;
    for (const auto& folder :
         std::filesystem::directory_iterator(std::string(TESSERA_SOURCE_DIR) + "/src/plugins")) {
        const std::filesystem::path file = folder.path() / "PageTypes.json";
        if (std::filesystem::exists(file)) {
            std::ifstream in(file);
            files.push_back(json::parse(in));
        }
    }
    return files;
}

TEST(PageTypes, EveryTableMethodIsDescribedAndNothingElse) {
    const buildtools::PageTypes types = buildtools::pageTypeDeclarations(projectDescriptions());
    std::string problems;
    // Joined into one text so that a failure prints all the problems together.
    for (const std::string& problem : types.problems) {
        problems += problem + "\n";
    }
    EXPECT_TRUE(types.problems.empty()) << problems;
    // Samples of the generated text, matched as substrings including their indentation. They cover
    // an object, methods, callbacks with one and with several arguments, an optional parameter and
    // a global callback.
    for (const char* declaration : {
             "declare var uexZip: UexZip;",
             "    zip(srcPath: string, zippedPath: string): void;",
             "    cbUnZip: UexCallback<number>;",
             "    readFile(opId: UexNumber, len: UexNumber): void;",
             "    onData: ((opId: number, data: string) => void) | null;",
             "    cbError: ((opId: number, errorCode: number, description: string) => void) | "
             "null;",
             // An optional parameter before a required one cannot be left out.
             "    open(receiver: string, subject: string, content: string, attachmentPath: string)",
             "    finishWidget(ret?: string): void;",
             "declare var uexOnload: ((type: number) => void) | null;",
         }) {
        EXPECT_NE(types.declarations.find(declaration), std::string::npos) << declaration;
    }
}

TEST(PageTypes, AMissingOrUnknownDescriptionIsNamed) {
    std::vector<json> descriptions = projectDescriptions();
    // Causes three kinds of mismatch once each: a method that loses its description, a described
    // method that the table lacks, and a described object that the catalog lacks. The file is
    // found by its uexZip key, since its position is not known.
    for (json& file : descriptions) {
        if (file.contains("uexZip")) {
            file["uexZip"]["methods"].erase("unzip");
            file["uexZip"]["methods"]["unzipAll"] = json::array();
            file["uexGone"] = json::object();
        }
    }
    const buildtools::PageTypes types = buildtools::pageTypeDeclarations(descriptions);
    // The comparison is exact, so the order counts too: both problems inside uexZip come before
    // the unknown object.
    EXPECT_EQ(types.problems,
              (std::vector<std::string>{
                  "uexZip.unzip: no description",
                  "uexZip.unzipAll: described, but the method table has no such method",
                  "uexGone: described, but the catalog has no such object"}));
    // With problems reported there are no declarations at all, not even for objects whose
    // descriptions match.
    EXPECT_TRUE(types.declarations.empty());
}

// Both checks return a problem or nothing, so a true result means that the name is refused.
TEST(NewCommandNames, NamesAndIdentifiers) {
    for (const char* good : {"notes", "FieldNotes", "field-notes_2"}) {
        EXPECT_FALSE(app::applicationNameProblem(good)) << good;
    }
    for (const char* bad : {"", "2notes", "field notes", "../up", "n/otes", "notes.app"}) {
        EXPECT_TRUE(app::applicationNameProblem(bad)) << bad;
    }
    // Letters alone are allowed, so it is the length of 65 that gets this name refused.
    EXPECT_TRUE(app::applicationNameProblem(std::string(65, 'a')));
    for (const char* good : {"org.example.notes", "com.Example.field_notes"}) {
        EXPECT_FALSE(app::identifierProblem(good)) << good;
    }
    // An identifier needs more than one element, with none empty and none starting with a digit.
    // Underscores pass, as the list above shows, but hyphens do not.
    for (const char* bad : {"notes", "org..notes", "org.example.", "org.2example", "org.ex-ample",
                            "org.example/notes"}) {
        EXPECT_TRUE(app::identifierProblem(bad)) << bad;
    }
}

}  // namespace
}  // namespace tessera
