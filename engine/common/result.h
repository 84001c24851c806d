// The one way a failure crosses a library boundary: a function that can fail returns
// Result<T> (a value, or the text of what went wrong) or Status (Result<void>). The error text
// is a whole sentence fragment a caller can put in a log line as it stands ("cannot open PATH:
// No such file or directory").
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

// What a failing function returns; converts to any Result<T>.
struct Failure {
  std::string message;
};

// `return Fail("cannot read " + path);`
inline Failure Fail(std::string message) {
  return Failure{std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
  static_assert(!std::is_reference_v<T>, "Result holds values");
  static_assert(!std::is_same_v<std::remove_cv_t<T>, Failure>, "Result<Failure> is ambiguous");

 public:
  Result(const T& value) : m_Data(std::in_place_index<0>, value) {}
  Result(T&& value) : m_Data(std::in_place_index<0>, std::move(value)) {}
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>)
  Result(U&& value) : m_Data(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Failure failure) : m_Data(std::in_place_index<1>, std::move(failure.message)) {}

  bool ok() const { return m_Data.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; asking a failed result for it is a programming error and throws.
  T& value() & { return Checked(), std::get<0>(m_Data); }
  const T& value() const& { return Checked(), std::get<0>(m_Data); }
  T&& value() && { return Checked(), std::get<0>(std::move(m_Data)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? std::get<0>(m_Data) : static_cast<T>(std::forward<U>(fallback));
  }

  // The reason of a failed result; empty when it holds a value.
  const std::string& error() const {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(m_Data);
  }
  // The same failure, to pass on as a Result of another type.
  Failure failure() const { return Failure{error()}; }

 private:
  void Checked() const {
    if (!ok()) {
      throw std::logic_error("Result has no value: " + std::get<1>(m_Data));
    }
  }

  std::variant<T, std::string> m_Data;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : m_Error(std::move(failure.message)), m_Failed(true) {}

  bool ok() const { return !m_Failed; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return m_Error; }
  Failure failure() const { return Failure{m_Error}; }

 private:
  std::string m_Error;
  bool m_Failed = false;
};

// Success or the reason of a failure, for functions that return nothing else.
using Status = Result<void>;

// `return Ok();` in a function returning Status.
inline Status Ok() {
  return {};
}

}  // namespace engine
