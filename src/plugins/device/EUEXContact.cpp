#include "plugins/device/EUEXContact.h"

#include <optional>
#include <string>

#include "plugins/device/Contact.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr const char* kAddMessage = "应用程序需要添加联系人信息，是否确认添加？";
constexpr const char* kDeleteMessage = "应用程序需要删除联系人信息，是否确认删除？";
constexpr const char* kModifyMessage = "应用程序需要修改联系人信息，是否确认修改？";

constexpr std::string_view kCbOpen = "uexContact.cbOpen";
constexpr std::string_view kCbAddItem = "uexContact.cbAddItem";
constexpr std::string_view kCbDeleteItem = "uexContact.cbDeleteItem";
constexpr std::string_view kCbModifyItem = "uexContact.cbModifyItem";
constexpr std::string_view kCbSearchItem = "uexContact.cbSearchItem";

int outcome(bool succeeded) {
    return succeeded ? kSucceeded : kFailed;
}

}  // namespace

const MethodTable EUEXContact::kMethods = MethodTable::of<EUEXContact>({
    {"open", 0, &EUEXContact::open},
    {"addItem", 1, &EUEXContact::addItemWithName},
    {"deleteItem", 2, &EUEXContact::deleteItemWithName},
    {"modifyItem", 3, &EUEXContact::modifyItemWithName},
    {"searchItem", 4, &EUEXContact::searchItemWithName},
});

EUEXContact::EUEXContact(PageChannel& page)
    : EUExBase(page, kMethods), contact(std::make_unique<Contact>(*this)) {}

// Defaulted here because the unique_ptr needs the complete Contact to delete it, and the header
// only declares the class.
EUEXContact::~EUEXContact() = default;

void EUEXContact::open() {
    contact->openItemWithUEx();
}

void EUEXContact::pickedPerson(const std::string& json) {
    jsSuccessWithName(kCbOpen, kNoOpId, DataType::Json, json);
}

void EUEXContact::addItemWithName(const std::string& name, const std::string& phoneNum,
                                  const std::string& phoneEmail) {
    confirmations_.ask(kAddMessage, [this, name, num = phoneNum, email = phoneEmail] {
        jsSuccessWithName(kCbAddItem, kNoOpId, DataType::Integer,
                          outcome(contact->addItem(name, num, email)));
    });
}

void EUEXContact::deleteItemWithName(const std::string& name) {
    confirmations_.ask(kDeleteMessage, [this, name] {
        // The name arrives percent-encoded once more than the bridge takes off.
        std::optional<std::string> decoded = percentDecodeUtf8(name);
        jsSuccessWithName(kCbDeleteItem, kNoOpId, DataType::Integer,
                          outcome(decoded && contact->deleteItem(*decoded)));
    });
}

void EUEXContact::modifyItemWithName(const std::string& name, const std::string& phoneNum,
                                     const std::string& phoneEmail) {
    confirmations_.ask(kModifyMessage, [this, name, num = phoneNum, email = phoneEmail] {
        jsSuccessWithName(kCbModifyItem, kNoOpId, DataType::Integer,
                          outcome(contact->modifyItem(name, num, email)));
    });
}

void EUEXContact::searchItemWithName(const std::string& name) {
    jsSuccessWithName(kCbSearchItem, kNoOpId, DataType::Json, contact->searchItem(name));
}

void EUEXContact::clean() {
    // Only the picker goes; contact itself must stay, because functions waiting in confirmations_
    // still call it.
    contact->closePicker();
}

}  // namespace tessera
