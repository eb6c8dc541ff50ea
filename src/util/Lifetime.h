#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tessera {

// A member that tells posted work whether its owner still lives. Lambdas capture a
// WeakLifetime and test it before touching the owner; the owner's destruction (or a
// call to invalidate) makes every earlier copy report dead.
class WeakLifetime {
  public:
    WeakLifetime() = default;
    bool alive() const { return !flag_.expired(); }
    explicit operator bool() const { return alive(); }

  private:
    friend class Lifetime;
    explicit WeakLifetime(std::weak_ptr<int> flag) : flag_(std::move(flag)) {}
    std::weak_ptr<int> flag_;
};

class Lifetime {
  public:
    Lifetime() : flag_(std::make_shared<int>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    WeakLifetime weak() const { return WeakLifetime(flag_); }
    void invalidate() { flag_ = std::make_shared<int>(0); }

  private:
    std::shared_ptr<int> flag_;
};

// One observer or listener registered with whatever it listens to. Destroying the
// registration (or calling reset) takes the registration back, so a listener that keeps
// its registrations as members is never told anything after it has gone. Whatever it
// listens to may go first: taking back a registration is then a no-op.
class [[nodiscard]] Registration {
  public:
    Registration() = default;
    explicit Registration(std::function<void()> unregister) : unregister_(std::move(unregister)) {}
    Registration(Registration&& other) noexcept
        : unregister_(std::exchange(other.unregister_, {})) {}
    Registration& operator=(Registration&& other) noexcept {
        if (this != &other) {
            reset();
            unregister_ = std::exchange(other.unregister_, {});
        }
        return *this;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { reset(); }

    bool isActive() const { return static_cast<bool>(unregister_); }
    void reset() {
        if (auto unregister = std::exchange(unregister_, {})) {
            unregister();
        }
    }

  private:
    std::function<void()> unregister_;
};

}  // namespace tessera
