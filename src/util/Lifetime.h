#pragma once

#include <memory>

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

}  // namespace tessera
