#pragma once
// Errors travel as values: every fallible host operation returns a Result, and only the
// entry point turns a failure into the message and exit status the user sees.
#include <string>
#include <utility>
#include <variant>

namespace pendalo::host {

struct Error {
  std::string message;
};

// `E` is what a failure carries: a message by default, or a richer record where the caller
// must tell failures apart (a full disk from a locked folder, say).
template <class T, class E = Error>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

struct Done {};
using Outcome = Result<Done>;

inline Outcome success() { return Done{}; }

}  // namespace pendalo::host
