#pragma once

#include <memory>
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

    // Every argument is required: a command without all of them asks nothing and answers
    // nothing (a modify without its number and e-mail must not replace a person by one
    // that holds neither).
    void open();
    void addItemWithName(const std::string& name, const std::string& phoneNum,
                         const std::string& phoneEmail);
    void deleteItemWithName(const std::string& name);
    void modifyItemWithName(const std::string& name, const std::string& phoneNum,
                            const std::string& phoneEmail);
    void searchItemWithName(const std::string& name);

    // Closes the picker of the page that goes; open dialogs stay.
    void clean() override;

    // The picker's answer: the JSON of the person chosen.
    void pickedPerson(const std::string& json);

    std::unique_ptr<Contact> contact;

  private:
    Confirmations confirmations_;
};

}  // namespace tessera
