#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "util/Lifetime.h"

namespace tessera {

// The listeners of one kind of notification, each listed once. A listener may go away
// while the others are told (a page closes its view): each one is looked up again
// before it is called.
//
// Listeners register with add and keep the Registration it returns as a member: it takes
// them off the list when they go, and outlives the list without harm.
template <typename Listener>
class ListenerList {
  public:
    [[nodiscard]] Registration add(Listener* listener) {
        if (!listener) {
            return {};
        }
        insert(listener);
        return Registration([weak = std::weak_ptr<Entries>(entries_), listener] {
            if (auto entries = weak.lock()) {
                std::erase(*entries, listener);
            }
        });
    }

    // The unscoped form, for a listener that is listed for as long as it lives by other
    // means (or that takes itself off with remove).
    void insert(Listener* listener) {
        if (listener &&
            std::find(entries_->begin(), entries_->end(), listener) == entries_->end()) {
            entries_->push_back(listener);
        }
    }
    void remove(Listener* listener) { std::erase(*entries_, listener); }

    template <typename Call>
    void forEach(Call&& call) {
        // The list itself may go while a listener is told (its owner closes).
        const std::shared_ptr<Entries> entries = entries_;
        const Entries snapshot = *entries;
        for (Listener* listener : snapshot) {
            if (std::find(entries->begin(), entries->end(), listener) != entries->end()) {
                call(*listener);
            }
        }
    }

  private:
    using Entries = std::vector<Listener*>;
    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

}  // namespace tessera
