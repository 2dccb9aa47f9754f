// A value or an error message: the one error path of every module. It lives in the lowest
// library so that numtext's readers return it too; platform/result.h brings it into platform.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace numtext {

struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

// For operations that return nothing but may fail.
struct Ok {};
using Status = Result<Ok>;
inline Status success() {
  return Ok{};
}
inline Error failure(std::string message) {
  return Error{std::move(message)};
}

}  // namespace numtext
