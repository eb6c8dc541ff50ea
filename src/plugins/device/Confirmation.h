#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Dialogs.h"

namespace tessera {

// The confirmation dialogs of the device plug-ins: title "提示", the cancel button "取消"
// (0) and "确定" (1). Each dialog carries the action it asks about, bound to the
// arguments of the command that opened it: a later command, answered or not, never
// changes what an earlier dialog does. Several may be open at once.
class Confirmations {
  public:
    static constexpr const char* kTitle = "提示";
    static constexpr const char* kCancel = "取消";
    static constexpr const char* kConfirm = "确定";

    Confirmations() = default;
    // Open dialogs close without an answer.
    ~Confirmations() = default;
    Confirmations(const Confirmations&) = delete;
    Confirmations& operator=(const Confirmations&) = delete;

    // Shows the dialog: "确定" runs confirmed, any other answer (the cancel button,
    // Escape) runs declined when given. Without dialogs on this platform nothing is
    // confirmed, so nothing runs.
    void ask(const std::string& message, std::function<void()> confirmed,
             std::function<void()> declined = nullptr);

    size_t openCount() const { return open_.size(); }

  private:
    std::map<int, std::unique_ptr<DialogHandle>> open_;
    int nextId_ = 0;
};

}  // namespace tessera
