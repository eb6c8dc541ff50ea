#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ContactPicker.h"
#include "platform/MailComposer.h"
#include "platform/NetworkLinks.h"
#include "platform/Vibrator.h"

namespace tessera::testing {

// Network links whose queries wait until the test answers them.
class FakeNetworkLinks final : public NetworkLinks {
  public:
    void queryLinks(NetworkLinksCallback done) override { links_.push_back(std::move(done)); }
    void queryLocationSource(LocationSourceCallback done) override {
        location_.push_back(std::move(done));
    }

    size_t pendingQueries() const { return links_.size() + location_.size(); }
    // Answers every waiting query, links first, each in the order asked.
    void answer(NetworkLinkState state, bool locationAnswers) {
        auto links = std::move(links_);
        auto location = std::move(location_);
        links_.clear();
        location_.clear();
        for (auto& done : links) {
            done(state);
        }
        for (auto& done : location) {
            done(locationAnswers);
        }
    }

  private:
    std::vector<NetworkLinksCallback> links_;
    std::vector<LocationSourceCallback> location_;
};

class RecordingVibrator final : public Vibrator {
  public:
    void pulse() override { ++pulses; }
    int pulses = 0;
};

// A mail composer that records each draft; the test says whether it was handed over.
class ScriptedMailComposer final : public MailComposer {
  public:
    void composeMail(const MailDraft& draft, MailComposerCallback done) override {
        drafts.push_back(draft);
        pending_.push_back(std::move(done));
    }
    // Answers the oldest waiting draft; false when none waits.
    bool finish(bool handedOver) {
        if (pending_.empty()) {
            return false;
        }
        auto done = std::move(pending_.front());
        pending_.erase(pending_.begin());
        done(handedOver);
        return true;
    }
    std::vector<MailDraft> drafts;

  private:
    std::vector<MailComposerCallback> pending_;
};

// A contact picker the test answers; the rows shown are recorded.
class ScriptedContactPicker final : public ContactPicker {
  public:
    std::unique_ptr<ContactPickerHandle> showContactPicker(std::vector<ContactPickerRow> rows,
                                                           ContactPickerCallback done) override;
    bool isOpen() const { return state_->done != nullptr; }
    const std::vector<ContactPickerRow>& rows() const { return state_->rows; }
    // Chooses a row (or cancels with no value); false when no picker is open.
    bool answer(std::optional<size_t> row);

    struct State {
        std::vector<ContactPickerRow> rows;
        ContactPickerCallback done;
    };

  private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tessera::testing
