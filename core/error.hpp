#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zorvia {

// A failure told the way a player should hear it: what could not be done, the file or folder
// concerned and the system's own reason. The window decides how to show it.
struct Error {
  std::string what;    // "Could not read the spell catalogue magic.dat", ...
  std::string path;    // the file or folder concerned; may be empty
  std::string reason;  // the system's reason ("No such file or directory"); may be empty

  // One line: what, then the quoted path, then the reason.
  [[nodiscard]] std::string Describe() const;
};

// The value of a call that can fail, or its error.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] T& value() { return std::get<T>(state_); }
  [[nodiscard]] const T& value() const { return std::get<T>(state_); }
  [[nodiscard]] const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

// The result of a call that can fail and has no value: empty on success.
using Status = std::optional<Error>;

}  // namespace zorvia
