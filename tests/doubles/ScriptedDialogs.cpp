/*
 * Records each alert and action sheet and lets a test answer it later. Showing a dialog appends a
 * record and its callback at the same index and returns a handle that knows this index. A record
 * starts as Open and leaves that state once, either through answerAt or when its handle is
 * destroyed. Handles hold the shared state weakly, so one that outlives the dialogs does nothing.
 */
#include "doubles/ScriptedDialogs.h"

#include <functional>

namespace tessera::testing {

// Both vectors grow together and entries are never removed, so an index stays valid for a handle's
// whole life.
struct ScriptedDialogs::SharedState {
    std::vector<Record> records;
    // Answer callbacks, by record index; an alert's gets the field text as well.
    std::vector<std::function<void(int, const std::string&)>> callbacks;
};

namespace {

class ScriptedHandle final : public DialogHandle {
  public:
    ScriptedHandle(std::weak_ptr<ScriptedDialogs::SharedState> state, size_t index)
        : state_(std::move(state)), index_(index) {}
    ~ScriptedHandle() override {
        auto state = state_.lock();
        if (!state) {
            return;
        }
        ScriptedDialogs::Record& record = state->records[index_];
        if (record.state == ScriptedDialogs::State::Open) {
            record.state = ScriptedDialogs::State::Dismissed;
            // Frees whatever the callback captured; a dismissed dialog will not run it.
            state->callbacks[index_] = nullptr;
        }
    }

  private:
    std::weak_ptr<ScriptedDialogs::SharedState> state_;
    size_t index_;
};

}  // namespace

ScriptedDialogs::ScriptedDialogs() : state_(std::make_shared<SharedState>()) {}

ScriptedDialogs::~ScriptedDialogs() = default;

std::unique_ptr<DialogHandle> ScriptedDialogs::showAlert(const AlertRequest& request,
                                                         AlertCallback callback) {
    Record record{Kind::Alert, request, {}};
    state_->records.push_back(std::move(record));
    state_->callbacks.emplace_back(std::move(callback));
    return std::make_unique<ScriptedHandle>(state_, state_->records.size() - 1);
}

std::unique_ptr<DialogHandle> ScriptedDialogs::showActionSheet(const ActionSheetRequest& request,
                                                               ActionSheetCallback callback) {
    Record record{Kind::ActionSheet, {}, request};
    state_->records.push_back(std::move(record));
    // An empty callback must be stored as null. Wrapped in the lambda it would look callable, pass
    // the test in answerAt and throw when called.
    if (callback) {
        state_->callbacks.emplace_back(
            [callback = std::move(callback)](int button, const std::string&) { callback(button); });
    } else {
        state_->callbacks.emplace_back(nullptr);
    }
    return std::make_unique<ScriptedHandle>(state_, state_->records.size() - 1);
}

const std::vector<ScriptedDialogs::Record>& ScriptedDialogs::shown() const {
    // The reference follows later dialogs, but showing another may move the records, so pointers
    // and references to single ones should not be kept across that.
    return state_->records;
}

size_t ScriptedDialogs::openCount() const {
    size_t open = 0;
    for (const Record& record : state_->records) {
        open += record.isOpen() ? 1 : 0;
    }
    return open;
}

const ScriptedDialogs::Record* ScriptedDialogs::newest() const {
    return state_->records.empty() ? nullptr : &state_->records.back();
}

bool ScriptedDialogs::answer(int buttonIndex, const std::string& text) {
    // Counts down without wrapping the unsigned index: with three records it visits 2, 1, 0, and
    // with none the loop does not start.
    for (size_t i = state_->records.size(); i-- > 0;) {
        if (state_->records[i].isOpen()) {
            return answerAt(i, buttonIndex, text);
        }
    }
    return false;
}

bool ScriptedDialogs::answerAt(size_t index, int buttonIndex, const std::string& text) {
    if (index >= state_->records.size() || !state_->records[index].isOpen()) {
        return false;
    }
    Record& record = state_->records[index];
    // The record is finished before the callback runs. If the callback drops the handle, its
    // destructor finds the dialog no longer open and leaves it Answered, and a nested answer()
    // goes to another dialog. The reference must not be used after the callback, which may show a
    // dialog and move the records.
    record.state = State::Answered;
    record.answeredButton = buttonIndex;
    record.answeredText = text;
    // The callback may show further dialogs or drop its handle: take it out first.
    auto callback = std::move(state_->callbacks[index]);
    state_->callbacks[index] = nullptr;
    if (callback) {
        callback(buttonIndex, text);
    }
    // True means that the dialog was open and is now answered, even when it had no callback to
    // run.
    return true;
}

}  // namespace tessera::testing
