/*
 * Runs the contact commands against real card files and checks the dialogs, the answers and what
 * is left in the folder. Adding, modifying and deleting first open a dialog and touch the cards
 * only after it is confirmed; a search answers at once, and open shows a picker over the same
 * cards. The card folder is the state that the steps of a test share, so their order matters,
 * above all where the oldest of several matches is chosen.
 */
#include "plugins/device/EUEXContact.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "doubles/DeviceDoubles.h"
#include "plugins/device/Contact.h"

namespace tessera {
namespace {

using testing::intCallback;
using testing::PluginHarness;
using testing::textCallback;

class ContactHarness : public ::testing::Test {
  protected:
    ContactHarness() { platform().contactPicker = &picker; }

    // Runs a change and answers its dialog with the button.
    std::vector<std::string> confirmed(const std::string& method, std::vector<std::string> args,
                                       int button = 1) {
        // The call itself must send nothing, because the outcome is not known until the dialog is
        // answered.
        EXPECT_TRUE(harness.call(method, std::move(args)).empty());
        harness.page().clearStatements();
        // Buttons count from 0 in the order shown: 0 cancels and 1, the default, confirms.
        EXPECT_TRUE(harness.platform().dialogs.answer(button));
        std::vector<std::string> sent = harness.page().statements();
        harness.page().clearStatements();
        return sent;
    }
    std::vector<std::string> search(const std::string& name) {
        return harness.call("searchItem", {name});
    }
    // Lists every file in whatever order the file system gives, so the first entry is meaningful
    // only after a check that there is exactly one. The folder must exist, or the iterator throws.
    std::vector<std::string> cards() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(Contact::folder())) {
            names.push_back(item.path().filename().string());
        }
        return names;
    }

    PluginHarness harness{"uexContact"};
    testing::ScriptedContactPicker picker;
};

std::string searchAnswer(const std::string& json) {
    return textCallback("uexContact.cbSearchItem", 0, 1, json);
}

TEST_F(ContactHarness, AddSearchModifyAndDeleteWithTheirDialogs) {
    // A search that finds nobody still answers, with an empty object; here no card has been added
    // yet.
    EXPECT_EQ(search("Ann"), std::vector<std::string>{searchAnswer("{}")});
    EXPECT_EQ(confirmed("addItem", {"Ann", "13912345678", "ann@example.org"}),
              std::vector<std::string>{intCallback("uexContact.cbAddItem", 0, 2, 0)});
    // Already answered by confirmed(), but the newest dialog can still be read.
    const auto& dialog = *harness.platform().dialogs.newest();
    EXPECT_EQ(dialog.alert.title, "提示");
    EXPECT_EQ(dialog.alert.message, "应用程序需要添加联系人信息，是否确认添加？");
    EXPECT_EQ(dialog.alert.buttons, (std::vector<std::string>{"取消", "确定"}));

    // One vdir file per person, named after its UID.
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_TRUE(cards()[0].ends_with(".vcf"));
    const std::string bytes = testing::readFile(Contact::folder() + "/" + cards()[0]);
    EXPECT_NE(bytes.find("VERSION:4.0\r\n"), std::string::npos);
    // The last 4 characters are ".vcf", so a card named x.vcf must hold the UID urn:uuid:x.
    EXPECT_NE(bytes.find("UID:urn:uuid:" + cards()[0].substr(0, cards()[0].size() - 4)),
              std::string::npos);
    EXPECT_NE(bytes.find("TEL;TYPE=main-number;VALUE=text:13912345678"), std::string::npos);
    EXPECT_NE(bytes.find("EMAIL;TYPE=other:ann@example.org"), std::string::npos);

    // Case does not matter.
    EXPECT_EQ(search("aNN"),
              std::vector<std::string>{
                  searchAnswer(R"({"email":"ann@example.org","name":"Ann","num":"13912345678"})")});

    EXPECT_EQ(confirmed("modifyItem", {"Ann", "10086", "ann@work.example"}),
              std::vector<std::string>{intCallback("uexContact.cbModifyItem", 0, 2, 0)});
    // Modifying rewrites the person's card and adds no second one.
    ASSERT_EQ(cards().size(), 1u);
    // The address moves from the type "other", used when adding, to "work"; the search below has
    // to find it under either.
    EXPECT_NE(testing::readFile(Contact::folder() + "/" + cards()[0])
                  .find("EMAIL;TYPE=work:ann@work.example"),
              std::string::npos);
    EXPECT_EQ(search("Ann"), std::vector<std::string>{searchAnswer(
                                 R"({"email":"ann@work.example","name":"Ann","num":"10086"})")});

    // Declined: nothing is sent and nothing changes.
    EXPECT_TRUE(confirmed("deleteItem", {"Ann"}, 0).empty());
    EXPECT_EQ(cards().size(), 1u);
    EXPECT_EQ(confirmed("deleteItem", {"Ann"}),
              std::vector<std::string>{intCallback("uexContact.cbDeleteItem", 0, 2, 0)});
    EXPECT_TRUE(cards().empty());
    // With nobody left to delete, the dialog is still shown and the failure comes only after it,
    // as a 1 in place of the 0 for success.
    EXPECT_EQ(confirmed("deleteItem", {"Ann"}),
              std::vector<std::string>{intCallback("uexContact.cbDeleteItem", 0, 2, 1)});
    EXPECT_EQ(confirmed("modifyItem", {"Ann", "1", "a@b"}),
              std::vector<std::string>{intCallback("uexContact.cbModifyItem", 0, 2, 1)});
}

// The name belongs to the dialog's own command and is not kept in a place that a later command
// could overwrite.
TEST_F(ContactHarness, ADialogDeletesWhatItsOwnCommandNamed) {
    confirmed("addItem", {"Ann", "1", ""});
    confirmed("addItem", {"Bob", "2", ""});
    EXPECT_TRUE(harness.call("deleteItem", {"Ann"}).empty());
    // A search while the dialog is open must not change whom it deletes.
    harness.call("searchItem", {"Bob"});
    harness.page().clearStatements();
    ASSERT_TRUE(harness.platform().dialogs.answer(1));
    // Had the dialog used the name searched last, Bob would be gone and Ann still here.
    EXPECT_EQ(search("Ann"), std::vector<std::string>{searchAnswer("{}")});
    EXPECT_EQ(search("Bob"),
              std::vector<std::string>{searchAnswer(R"({"email":"","name":"Bob","num":"2"})")});
}

TEST_F(ContactHarness, TheFirstMatchIsTheOldestAndForeignCardsCount) {
    std::filesystem::create_directories(Contact::folder());
    // A card from elsewhere with only N, a file that is not UTF-8, and one that is no card.
    testing::writeFile(Contact::folder() + "/foreign.vcf",
                       "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\nTEL:111\nEND:VCARD\n");
    // The byte 0xFC on its own is not valid UTF-8, so this card can be neither matched nor
    // deleted, although its name starts with Ann.
    testing::writeFile(Contact::folder() + "/latin1.vcf",
                       "BEGIN:VCARD\nVERSION:3.0\nFN:Ann M\xFCller\nEND:VCARD\n");
    testing::writeFile(Contact::folder() + "/notes.txt", "FN:Ann\n");
    // The order of these lines is the order of age that the deletes rely on: the foreign card
    // first, then 222, then 333.
    confirmed("addItem", {"Ann", "222", ""});
    confirmed("addItem", {"Ann", "333", ""});

    // Without FN the name is put together from N, given name before family name, so "Lee;Ann"
    // reads as "Ann Lee". The whole name matches in any case, and so does the family name alone.
    EXPECT_EQ(search("ann lee"), std::vector<std::string>{
                                     searchAnswer(R"({"email":"","name":"Ann Lee","num":"111"})")});
    EXPECT_EQ(search("Lee"), std::vector<std::string>{
                                 searchAnswer(R"({"email":"","name":"Ann Lee","num":"111"})")});
    // The oldest match goes first, whichever name matched: the foreign card's given name.
    EXPECT_EQ(confirmed("deleteItem", {"Ann"}),
              std::vector<std::string>{intCallback("uexContact.cbDeleteItem", 0, 2, 0)});
    // The foreign card is gone, so the next oldest match is now the answer.
    EXPECT_EQ(search("Ann"),
              std::vector<std::string>{searchAnswer(R"({"email":"","name":"Ann","num":"222"})")});
    // Of the plug-in's own two, the older one first; deleting removes only it.
    confirmed("deleteItem", {"Ann"});
    EXPECT_EQ(search("Ann"),
              std::vector<std::string>{searchAnswer(R"({"email":"","name":"Ann","num":"333"})")});
    // The unreadable files are left alone.
    EXPECT_EQ(testing::readFile(Contact::folder() + "/notes.txt"), "FN:Ann\n");
    // Compares with the text that stands for an absent file, so this checks that the card is still
    // there, not what it holds.
    EXPECT_NE(testing::readFile(Contact::folder() + "/latin1.vcf"), "<missing>");
}

TEST_F(ContactHarness, AShortCommandAsksNothingAndChangesNothing) {
    confirmed("addItem", {"Dora Keep", "13912345678", "dora@example.org"});
    ASSERT_EQ(cards().size(), 1u);
    const std::string card = Contact::folder() + "/" + cards()[0];
    const std::string before = testing::readFile(card);
    auto& dialogs = harness.platform().dialogs;
    // Taken after the setup, whose own dialog is therefore not counted against the short commands.
    const size_t asked = dialogs.count();

    // Searching and deleting need one argument, adding and modifying need three; each case is at
    // least one short.
    const struct {
        const char* method;
        std::vector<std::string> args;
    } cases[] = {
        {"searchItem", {}},
        {"deleteItem", {}},
        {"addItem", {"Only Name"}},
        {"addItem", {"Only Name", "10086"}},
        {"modifyItem", {"Dora Keep"}},
        {"modifyItem", {"Dora Keep", "10086"}},
    };
    // A short search returns no statement at all, unlike one that matches nobody, which answers
    // with {}.
    for (const auto& c : cases) {
        EXPECT_TRUE(harness.call(c.method, c.args).empty()) << c.method << " " << c.args.size();
    }
    EXPECT_EQ(dialogs.count(), asked);
    EXPECT_EQ(cards().size(), 1u);
    // The bytes are compared too, since a modify could damage the card without changing the number
    // of files.
    EXPECT_EQ(testing::readFile(card), before);
    // Empty texts are present: an empty name matches nobody.
    EXPECT_EQ(search(""), std::vector<std::string>{searchAnswer("{}")});
}

TEST_F(ContactHarness, ThePickerAnswersWithThePersonChosen) {
    std::filesystem::create_directories(Contact::folder());
    // A card with a number but no name of any kind, to check that the picker still lists it.
    testing::writeFile(Contact::folder() + "/nameless.vcf",
                       "BEGIN:VCARD\nVERSION:4.0\nTEL:555\nEND:VCARD\n");
    confirmed("addItem", {"Ann", "", "ann@example.org"});
    EXPECT_TRUE(harness.call("open").empty());
    ASSERT_TRUE(picker.isOpen());
    ASSERT_EQ(picker.rows().size(), 2u);
    EXPECT_EQ(picker.rows()[1].name, "Ann");
    // Ann was added with an empty number, so her row shows the email address instead.
    EXPECT_EQ(picker.rows()[1].detail, "ann@example.org");
    // The answer is an index into the rows, and the page gets the full record of that row.
    ASSERT_TRUE(picker.answer(1));
    EXPECT_EQ(
        harness.page().statements(),
        std::vector<std::string>{textCallback(
            "uexContact.cbOpen", 0, 1, R"({"email":"ann@example.org","name":"Ann","num":""})")});
    harness.page().clearStatements();
    // Without a composite name the answer has no "name"; cancelling answers nothing.
    harness.call("open");
    // Row 0 is the nameless card. Its missing email is still sent, as an empty text; only the name
    // is left out.
    ASSERT_TRUE(picker.answer(0));
    EXPECT_EQ(harness.page().statements(),
              std::vector<std::string>{
                  textCallback("uexContact.cbOpen", 0, 1, R"({"email":"","num":"555"})")});
    harness.page().clearStatements();
    harness.call("open");
    ASSERT_TRUE(picker.answer(std::nullopt));
    EXPECT_TRUE(harness.page().statements().empty());
    // A page that goes closes its picker.
    harness.call("open");
    // Cleans the plug-in directly while the picker is open, with no choice made first.
    harness.plugin().clean();
    EXPECT_FALSE(picker.isOpen());
}

}  // namespace
}  // namespace tessera
