// A table of system calls for tests (support/system_calls.h) that passes every call on to
// the system, counts and records it, can make the N-th call fail with an error of the
// test's choice, and can act as another program just before a call. One FaultCalls lives
// at a time; its table's entries are plain functions that find it through a pointer.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif

#include "support/system_calls.h"

namespace nahtstein::test {

class FaultCalls {
 public:
  struct Call {
    std::string name;
    std::string path;  // the first path the call names (also the file of a descriptor or handle)
    std::string to;    // the second (rename, link)
    bool failed = false;
  };

  FaultCalls() {
    Current() = this;
#define NAHTSTEIN_WRAP(name) table_.name = &Entry<&SystemCalls::name>::Call;
    NAHTSTEIN_SYSTEM_CALLS(NAHTSTEIN_WRAP)
#undef NAHTSTEIN_WRAP
  }
  ~FaultCalls() { Current() = nullptr; }
  FaultCalls(const FaultCalls&) = delete;
  FaultCalls& operator=(const FaultCalls&) = delete;

  const SystemCalls& Table() const { return table_; }

  // The n-th call from now (from 1) fails with error (errno, or the Windows error code); 0:
  // none fails. Resets the count and the record.
  void FailCall(int n, int error = kFailure) {
    failAt_ = n;
    error_ = error;
    calls.clear();
  }
  // No further call fails; the record stays.
  void Stop() {
    failAt_ = 0;
    failWhen = nullptr;
  }
  // Asked of every call besides: the error to fail it with, or 0.
  std::function<int(const Call&)> failWhen;
  // Called before each call that goes to the system (not before the failing one).
  std::function<void(const Call&)> before;
  // Every call since FailCall, in order.
  std::vector<Call> calls;
  // The call that was made to fail, if one was.
  const Call* Failed() const {
    for (const Call& c : calls)
      if (c.failed) return &c;
    return nullptr;
  }

#ifdef _WIN32
  static constexpr int kFailure = ERROR_GEN_FAILURE;
#else
  static constexpr int kFailure = EIO;
#endif

 private:
  static FaultCalls*& Current() {
    static FaultCalls* current = nullptr;
    return current;
  }

  static std::string Text(const char* p) { return p ? p : ""; }
#ifdef _WIN32
  static std::string Text(const wchar_t* p) {
    std::string out;
    for (; p && *p; ++p) out += *p < 128 ? static_cast<char>(*p) : '?';
    return out;
  }
  static std::string Text(HANDLE h) {
    wchar_t path[1024];
    const DWORD n = GetFinalPathNameByHandleW(h, path, 1024, FILE_NAME_NORMALIZED);
    return n > 0 && n < 1024 ? Text(path) : std::string();
  }
#else
  static std::string Text(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
  }
#endif
  // The paths a call names: its path arguments, and the file of a descriptor or handle that
  // comes first.
  template <class T>
  static void Describe(Call& c, size_t position, int& named, const T& arg) {
    constexpr bool isPath = std::is_same_v<T, const char*> || std::is_same_v<T, const wchar_t*>;
#ifdef _WIN32
    constexpr bool isDescriptor = std::is_same_v<T, HANDLE>;
#else
    constexpr bool isDescriptor = std::is_same_v<T, int>;
#endif
    if constexpr (isPath || isDescriptor) {
      if (isDescriptor && position != 0) return;
      if (named == 0) c.path = Text(arg);
      if (named == 1) c.to = Text(arg);
      ++named;
    }
  }

  template <class R>
  static R FailureValue([[maybe_unused]] const std::string& name) {
#ifdef _WIN32
    if constexpr (std::is_same_v<R, HANDLE>)
      return INVALID_HANDLE_VALUE;
    else if constexpr (std::is_same_v<R, DWORD>)
      return name == "GetFileAttributesW" ? INVALID_FILE_ATTRIBUTES : 0;
    else
      return R(FALSE);
#else
    if constexpr (std::is_pointer_v<R>)
      return nullptr;
    else
      return R(-1);
#endif
  }

  template <auto Member>
  struct Entry;
  template <class R, class... A, R (*SystemCalls::*Member)(A...)>
  struct Entry<Member> {
    static R Call(A... args) {
      FaultCalls* self = Current();
      const SystemCalls& real = RealSystemCalls();
      if (!self) return (real.*Member)(args...);
      FaultCalls::Call c;
      c.name = NameOf(Member);
      int named = 0;
      size_t position = 0;
      (Describe(c, position++, named, args), ...);
      int error = static_cast<int>(self->calls.size()) + 1 == self->failAt_ ? self->error_ : 0;
      if (!error && self->failWhen) error = self->failWhen(c);
      c.failed = error != 0;
      self->calls.push_back(c);
      if (error) {
        // A close that fails has still let go of what it closed, as the systems do.
        if (c.name == "close" || c.name == "closedir" || c.name == "CloseHandle" || c.name == "FindClose")
          (real.*Member)(args...);
#ifdef _WIN32
        SetLastError(static_cast<DWORD>(error));
#else
        errno = error;
#endif
        return FailureValue<R>(c.name);
      }
      if (self->before) self->before(c);
      return (real.*Member)(args...);
    }
  };

  template <class M>
  static const char* NameOf(M member) {
#define NAHTSTEIN_NAME(name)                                     \
  if constexpr (std::is_same_v<M, decltype(&SystemCalls::name)>) \
    if (member == &SystemCalls::name) return #name;
    NAHTSTEIN_SYSTEM_CALLS(NAHTSTEIN_NAME)
#undef NAHTSTEIN_NAME
    return "?";
  }

  SystemCalls table_{};
  int failAt_ = 0;
  int error_ = kFailure;
};

}  // namespace nahtstein::test
