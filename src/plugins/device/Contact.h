#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ContactPicker.h"
#include "plugins/device/VCard.h"

namespace tessera {

class EUEXContact;

// One person of the address book: a card in its own file.
struct StoredContact {
    std::string path;
    VCard card;
    std::filesystem::file_time_type written;

    // The name as it is shown: the card's formatted name (FN), else the given and the
    // family name of its N; empty when it has neither.
    std::string compositeName() const;
    std::string firstNumber() const;
    std::string firstEmail() const;
    // Whether the name is this person's, ignoring case: the whole formatted name, the
    // given name, the family name, or the given and the family name with a space between.
    bool matchesName(const std::string& name) const;
};

// The address book of the application: a vCard 4.0 folder in the vdir layout
// (Library/Contacts/ of the home, one UID.vcf per person), so vdir tools (khard,
// vdirsyncer) read and sync it. Files are written atomically; a file that is not a
// readable vCard is skipped with a console line and never touched.
//
// "The first match" of a name is the oldest matching person: the one whose file was
// written first (entries the plug-in modifies are written anew, so they count as new).
class Contact {
  public:
    explicit Contact(EUEXContact& euexObj);
    ~Contact();

    // Library/Contacts of the application's home.
    static std::string folder();

    // Every readable person, oldest first.
    std::vector<StoredContact> entries() const;
    std::optional<StoredContact> firstMatch(const std::string& name) const;

    // A new person with the name as formatted and given name, one number labelled as
    // the main number and one address labelled "other"; empty ones are left out.
    bool addItem(const std::string& name, const std::string& phoneNum,
                 const std::string& phoneEmail);
    // Removes the first match.
    bool deleteItem(const std::string& name);
    // Replaces the first match by a new person with the name, the number (main) and the
    // address labelled "work". The new card takes the old card's file by an atomic
    // rename, so at every moment the folder holds exactly one of the two.
    bool modifyItem(const std::string& name, const std::string& phoneNum,
                    const std::string& phoneEmail);
    // The JSON object of the first match ("name", "num", "email"), or "{}".
    std::string searchItem(const std::string& name) const;

    // Shows the picker; the choice reaches the plug-in as uexContact.cbOpen.
    void openItemWithUEx();
    void closePicker() { peoplePicker.reset(); }

    std::unique_ptr<ContactPickerHandle> peoplePicker;

  private:
    enum class EmailLabel { Other, Work };
    // Writes a new card, into a new file or in place of the file `replacing`.
    bool writeNewPerson(const std::string& name, const std::string& phoneNum,
                        const std::string& phoneEmail, EmailLabel label,
                        const std::string* replacing = nullptr) const;

    EUEXContact& euexObj_;
};

}  // namespace tessera
