#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tessera {

struct Error {
    std::string message;
};

// The outcome of an internal fallible operation: a value or an error with a message.
// Faults caused by a page never travel this way; they are answered to the page.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<1>(state_).message; }

  private:
    std::variant<T, Error> state_;
};

struct Ok {};

// For operations that produce nothing but can fail.
using Status = Result<Ok>;

}  // namespace tessera
