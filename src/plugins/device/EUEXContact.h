#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "plugins/device/Confirmation.h"

namespace tessera {

class Contact;

// The script object uexContact: the application's address book (a vCard folder, see
// Contact). A page picks a person in the picker, adds, deletes, modifies and searches
// entries by name; every change asks the user first, and each dialog acts on the
// arguments of the command that opened it.
class EUEXContact : public EUExBase {
  public:
    explicit EUEXContact(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Dialogs, Service::ContactPicker};
    ~EUEXContact() override;

    void open();
    void addItemWithName(const std::optional<std::string>& name,
                         const std::optional<std::string>& phoneNum,
                         const std::optional<std::string>& phoneEmail);
    void deleteItemWithName(const std::optional<std::string>& name);
    void modifyItemWithName(const std::optional<std::string>& name,
                            const std::optional<std::string>& phoneNum,
                            const std::optional<std::string>& phoneEmail);
    void searchItemWithName(const std::optional<std::string>& name);

    // Closes the picker of the page that goes; open dialogs stay.
    void clean() override;

    // The picker's answer: the JSON of the person chosen.
    void pickedPerson(const std::string& json);

    std::unique_ptr<Contact> contact;

  private:
    Confirmations confirmations_;
};

}  // namespace tessera
