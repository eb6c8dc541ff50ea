#include "plugins/device/Contact.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/Platform.h"
#include "plugins/device/EUEXContact.h"
#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera {

namespace {

// Case folding serves comparison only, so the result is never shown or stored. If folding yields
// nothing, the text is compared as it is.
std::string lowered(const std::string& text) {
    GUniqueString folded(g_utf8_casefold(text.c_str(), static_cast<gssize>(text.size())));
    return folded ? folded.get() : text;
}

std::string joinedName(const std::string& given, const std::string& family) {
    if (given.empty()) {
        return family;
    }
    return family.empty() ? given : given + " " + family;
}

// No value means the file was refused or could not be read; an empty file still gives an empty
// string.
std::optional<std::string> readFile(const std::string& path) {
    // Only regular files are read: a link or a device in the folder is not a person.
    GStatBuf status;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (g_lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<size_t>(status.st_size) > kMaxVCardFileSize) {
        return std::nullopt;
    }
    char* raw = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) {
        return std::nullopt;
    }
    GUniqueString owned(raw);
    // The explicit length keeps bytes after a NUL, where a plain C string would end.
    return std::string(raw, length);
}

}  // namespace

// A non-empty FN wins; N is the fallback, and a card with neither gives an empty name.
std::string StoredContact::compositeName() const {
    if (std::optional<std::string> formatted = card.firstText("FN");
        formatted && !formatted->empty()) {
        return *formatted;
    }
    if (const VCardProperty* n = card.first("N")) {
        std::vector<std::string> parts = n->components();
        // N lists the family name first and the given name second. Padding to two parts keeps both
        // indexes valid: "Doe;Jane" gives "Jane Doe", and a lone "Doe" gives "Doe" without a stray
        // space.
        parts.resize(std::max<size_t>(parts.size(), 2));
        return joinedName(parts[1], parts[0]);
    }
    return {};
}

std::string StoredContact::firstNumber() const {
    const VCardProperty* tel = card.first("TEL");
    if (!tel) {
        return {};
    }
    std::string number = tel->text();
    // vCard 4.0 writes numbers as tel: URIs as well.
    if (number.starts_with("tel:")) {
        // Drops the four characters of the scheme, so "tel:+123" becomes "+123".
        number = number.substr(4);
    }
    return number;
}

std::string StoredContact::firstEmail() const {
    return card.firstText("EMAIL").value_or("");
}

// Compares whole names regardless of case, never parts of them. A card with FN "Dr. Jane Doe" and
// N "Doe;Jane" answers to "dr. jane doe", "doe", "JANE" and "jane doe", but not to "Jan". An empty
// name matches nobody, so a delete or modify without a name touches no file.
bool StoredContact::matchesName(const std::string& name) const {
    if (name.empty()) {
        return false;
    }
    const std::string wanted = lowered(name);
    std::vector<std::string> names;
    if (std::optional<std::string> formatted = card.firstText("FN")) {
        names.push_back(*formatted);
    }
    if (const VCardProperty* n = card.first("N")) {
        std::vector<std::string> parts = n->components();
        parts.resize(std::max<size_t>(parts.size(), 2));
        names.push_back(parts[0]);
        names.push_back(parts[1]);
        names.push_back(joinedName(parts[1], parts[0]));
    }
    return std::any_of(names.begin(), names.end(), [&](const std::string& candidate) {
        return !candidate.empty() && lowered(candidate) == wanted;
    });
}

Contact::Contact(EUEXContact& euexObj) : euexObj_(euexObj) {}

Contact::~Contact() = default;

std::string Contact::folder() {
    return AppEnvironment::current().libraryPath() + "/Contacts";
}

std::vector<StoredContact> Contact::entries() const {
    std::vector<StoredContact> people;
    const std::string dir = folder();
    std::error_code error;
    // With the error code passed, a folder that does not exist yet gives an empty list instead of
    // an exception.
    for (const auto& item : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = item.path().filename().string();
        // Hidden files are the vdir's own (and half-written ones); only .vcf are cards.
        if (name.starts_with(".") || !name.ends_with(".vcf")) {
            continue;
        }
        std::optional<std::string> bytes = readFile(item.path().string());
        if (!bytes) {
            continue;
        }
        Result<std::vector<VCard>> cards = parseVCards(*bytes);
        if (!cards) {
            consoleLog("uexContact: skipped the contact file " + name + ": " + cards.error());
            continue;
        }
        std::error_code timeError;
        auto written = std::filesystem::last_write_time(item.path(), timeError);
        // Only the first card of a file becomes a person, which keeps one file equal to one person
        // for deleting. If the time cannot be read, it is the smallest possible one and the person
        // sorts first.
        people.push_back(
            StoredContact{item.path().string(), std::move(cards.value().front()), written});
    }
    // Directory order is unspecified, so the path breaks ties between equal times. Without a fixed
    // order, the same name could find a different person on each call.
    std::stable_sort(people.begin(), people.end(),
                     [](const StoredContact& a, const StoredContact& b) {
                         return a.written != b.written ? a.written < b.written : a.path < b.path;
                     });
    return people;
}

std::optional<StoredContact> Contact::firstMatch(const std::string& name) const {
    for (StoredContact& person : entries()) {
        if (person.matchesName(name)) {
            // Moving out is fine because the list is a temporary that ends with this loop.
            return std::move(person);
        }
    }
    return std::nullopt;
}

bool Contact::writeNewPerson(const std::string& name, const std::string& phoneNum,
                             const std::string& phoneEmail, EmailLabel label,
                             const std::string* replacing) const {
    const std::string dir = folder();
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) {
        consoleLog("uexContact: cannot create the contacts folder");
        return false;
    }
    GUniqueString uuid(g_uuid_string_random());
    VCard card;
    card.add("VERSION", "4.0");
    card.add("UID", std::string("urn:uuid:") + uuid.get());
    card.add("FN", escapeVCardText(name));
    card.add("N", ";" + escapeVCardText(name) + ";;;");
    if (!phoneNum.empty()) {
        card.add("TEL", escapeVCardText(phoneNum), {{"TYPE", "main-number"}, {"VALUE", "text"}});
    }
    if (!phoneEmail.empty()) {
        card.add("EMAIL", escapeVCardText(phoneEmail),
                 {{"TYPE", label == EmailLabel::Work ? "work" : "other"}});
    }
    // GLib writes a temporary file beside the path (its name does not end in .vcf, so it
    // is no card) and renames it over the path: the path holds the old card or the new
    // one, whole.
    const std::string path = replacing ? *replacing : dir + "/" + uuid.get() + ".vcf";
    const std::string bytes = writeVCard(card);
    GErrorOut error;
    if (!g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                  static_cast<GFileSetContentsFlags>(
                                      G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
                                  0600, error.out())) {
        consoleLog(std::string("uexContact: cannot write a contact: ") + error.message());
        return false;
    }
    // The order of the folder is the order of writing: a file written within the clock's
    // resolution of an older one is dated just after it.
    std::error_code timeError;
    auto written = std::filesystem::last_write_time(path, timeError);
    for (const StoredContact& person : entries()) {
        if (person.path != path && person.written >= written) {
            written = person.written + std::chrono::nanoseconds(1);
        }
    }
    std::filesystem::last_write_time(path, written, timeError);
    return true;
}

// Does not look for an existing person of that name, so adding a name twice stores two people;
// lookups then find the earlier one.
bool Contact::addItem(const std::string& name, const std::string& phoneNum,
                      const std::string& phoneEmail) {
    if (name.empty()) {
        return false;
    }
    return writeNewPerson(name, phoneNum, phoneEmail, EmailLabel::Other);
}

bool Contact::deleteItem(const std::string& name) {
    std::optional<StoredContact> person = firstMatch(name);
    if (!person) {
        return false;
    }
    // A person that is still there has not been deleted, whatever the page is told.
    return g_unlink(person->path.c_str()) == 0;
}

bool Contact::modifyItem(const std::string& name, const std::string& phoneNum,
                         const std::string& phoneEmail) {
    std::optional<StoredContact> person = firstMatch(name);
    if (!person) {
        return false;
    }
    // One rename replaces the old card by the new one: a failure or a kill at any moment
    // leaves the person once, old or new, never twice and never lost.
    return writeNewPerson(name, phoneNum, phoneEmail, EmailLabel::Work, &person->path);
}

// Without a match the answer is "{}"; with one, all three keys are present, possibly as empty
// strings.
std::string Contact::searchItem(const std::string& name) const {
    nlohmann::json result = nlohmann::json::object();
    if (std::optional<StoredContact> person = firstMatch(name)) {
        result["name"] = person->compositeName();
        result["email"] = person->firstEmail();
        result["num"] = person->firstNumber();
    }
    return result.dump();
}

void Contact::openItemWithUEx() {
    ContactPicker* picker = platform().contactPicker;
    if (!picker) {
        consoleLog("uexContact: there is no contact picker on this platform");
        return;
    }
    // One picker at a time: a new one replaces one still open, which answers nothing.
    peoplePicker.reset();
    // Rows are built in the order of this list, so a row index from the picker is also an index
    // into it. The list then moves into the callback, and files changed meanwhile do not shift the
    // choice.
    std::vector<StoredContact> people = entries();
    std::vector<ContactPickerRow> rows;
    rows.reserve(people.size());
    for (const StoredContact& person : people) {
        std::string detail = person.firstNumber();
        rows.push_back(ContactPickerRow{person.compositeName(),
                                        detail.empty() ? person.firstEmail() : detail});
    }
    // The picker shows the people as they were when it opened; a choice answers with
    // what was shown.
    peoplePicker = picker->showContactPicker(
        std::move(rows), [this, people = std::move(people)](std::optional<size_t> row) {
            // No row, or one outside the list, ends without calling pickedPerson().
            if (!row || *row >= people.size()) {
                return;
            }
            const StoredContact& person = people[*row];
            nlohmann::json result = nlohmann::json::object();
            // Unlike in searchItem(), the name key is left out when the person has no name.
            if (std::string name = person.compositeName(); !name.empty()) {
                result["name"] = name;
            }
            result["email"] = person.firstEmail();
            result["num"] = person.firstNumber();
            euexObj_.pickedPerson(result.dump());
        });
}

}  // namespace tessera
