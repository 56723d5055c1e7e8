// The result of a step that can fail in a way its caller must tell the user: a value, or
// the error that says what failed. It is the part of C++23's std::expected that the
// program uses, with the same names, so that it can give way to std::expected once every
// compiler of the build has it.
//
//   Expected<RolExactValues, RolFailure> v = ...;
//   if (!v) return Tell(v.error());
//   Use(*v);
//
// A function that only succeeds or fails returns Expected<void, E>. Failing is
// `return Unexpected(error);`.
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace nahtstein {

template <class E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}
  E& error() & { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <class T, class E>
class [[nodiscard]] Expected {
 public:
  using value_type = T;
  using error_type = E;

  // Implicit, as std::expected's: a function returns its value or Unexpected(error).
  // NOLINTNEXTLINE(google-explicit-constructor)
  Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  template <class G>
  // NOLINTNEXTLINE(google-explicit-constructor)
  Expected(Unexpected<G> e) : v_(std::in_place_index<1>, std::move(e).error()) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // REQUIRES: has_value().
  T& operator*() & {
    assert(has_value());
    return *std::get_if<0>(&v_);
  }
  const T& operator*() const& {
    assert(has_value());
    return *std::get_if<0>(&v_);
  }
  T&& operator*() && { return std::move(**this); }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }

  // REQUIRES: !has_value().
  E& error() & {
    assert(!has_value());
    return *std::get_if<1>(&v_);
  }
  const E& error() const& {
    assert(!has_value());
    return *std::get_if<1>(&v_);
  }
  E&& error() && { return std::move(error()); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Expected() = default;
  template <class G>
  // NOLINTNEXTLINE(google-explicit-constructor)
  Expected(Unexpected<G> e) : error_(std::move(e).error()) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }

  // REQUIRES: !has_value().
  E& error() & {
    assert(!has_value());
    return *error_;
  }
  const E& error() const& {
    assert(!has_value());
    return *error_;
  }
  E&& error() && { return std::move(error()); }

 private:
  std::optional<E> error_;
};

}  // namespace nahtstein
