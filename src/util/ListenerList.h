#pragma once

#include <algorithm>
#include <vector>

namespace tessera {

// The listeners of one kind of notification, each listed once. A listener may go away
// while the others are told (a page closes its view): each one is looked up again
// before it is called.
template <typename Listener>
class ListenerList {
  public:
    void add(Listener* listener) {
        if (listener &&
            std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
            listeners_.push_back(listener);
        }
    }
    void remove(Listener* listener) { std::erase(listeners_, listener); }

    template <typename Call>
    void forEach(Call&& call) {
        const std::vector<Listener*> snapshot = listeners_;
        for (Listener* listener : snapshot) {
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
                call(*listener);
            }
        }
    }

  private:
    std::vector<Listener*> listeners_;
};

}  // namespace tessera
