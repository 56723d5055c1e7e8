#include "support/signal_cleanup.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>

#include <cstring>
#endif

namespace nahtstein {

namespace fs = std::filesystem;

using NativeChar = fs::path::value_type;

// The paths to remove form a fixed table that the handler reads without taking a lock or
// allocating. It is the one mutable state of the library that lives beyond a call, and it
// must: a signal handler can only reach what is static. The previous handlers are kept
// beside it to end the program as the signal would have.
constexpr int kCleanupSlots = 16;
constexpr size_t kCleanupPathUnits = 4096;

struct RemovedOnSignal::Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 to remove
  NativeChar path[kCleanupPathUnits];
};

namespace {

RemovedOnSignal::Slot g_cleanup[kCleanupSlots];

#ifdef _WIN32
using SignalHandler = void (*)(int);
SignalHandler g_previous[2] = {SIG_DFL, SIG_DFL};
// Straight to the system, not through a table of calls: the handler knows no table, and
// must call nothing that could wait.
void RemoveOne(const NativeChar* p) { DeleteFileW(p); }
#else
struct sigaction g_previous[2];
void RemoveOne(const NativeChar* p) { ::unlink(p); }
#endif

extern "C" void RemoveOnSignal(int sig) {
  for (auto& slot : g_cleanup)
    if (slot.state.load(std::memory_order_acquire) == 2) RemoveOne(slot.path);
      // Then end as the signal would have ended the program.
#ifdef _WIN32
  std::signal(sig, g_previous[sig == SIGINT ? 0 : 1]);
#else
  ::sigaction(sig, &g_previous[sig == SIGINT ? 0 : 1], nullptr);
#endif
  std::raise(sig);
}

}  // namespace

// Only for a signal that would end the program anyway: a program with its own handling of a
// signal keeps it.
void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    const int sigs[2] = {SIGINT, SIGTERM};
    for (int i = 0; i < 2; ++i) {
#ifdef _WIN32
      g_previous[i] = std::signal(sigs[i], RemoveOnSignal);
      if (g_previous[i] != SIG_DFL) std::signal(sigs[i], g_previous[i]);
#else
      struct sigaction old {};
      if (::sigaction(sigs[i], nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
        continue;
      g_previous[i] = old;
      struct sigaction act {};
      act.sa_handler = RemoveOnSignal;
      sigemptyset(&act.sa_mask);
      ::sigaction(sigs[i], &act, nullptr);
#endif
    }
#ifndef _WIN32
    // A file-size limit (ulimit -f) would end the program by SIGXFSZ in the middle of a
    // write, leaving the new file and the lock behind; ignored, the write fails with EFBIG.
    struct sigaction old {};
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
#endif
  });
}

#ifdef _WIN32
SignalsDeferred::SignalsDeferred() : before_{} {}
SignalsDeferred::~SignalsDeferred() = default;
#else
SignalsDeferred::SignalsDeferred() : before_{} {
  static_assert(sizeof(sigset_t) <= sizeof before_, "room for the signal mask");
  sigset_t signals, before;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &signals, &before);
  std::memcpy(before_, &before, sizeof before);
}
SignalsDeferred::~SignalsDeferred() {
  sigset_t before;
  std::memcpy(&before, before_, sizeof before);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
#endif

void RemovedOnSignal::Keep(const fs::path& path) {
  Forget();
  InstallSignalCleanup();
  const fs::path::string_type& p = path.native();
  if (p.empty() || p.size() >= kCleanupPathUnits) return;
  for (auto& s : g_cleanup) {
    int expected = 0;
    if (!s.state.compare_exchange_strong(expected, 1)) continue;
    std::copy(p.begin(), p.end(), s.path);
    s.path[p.size()] = 0;
    s.state.store(2, std::memory_order_release);
    slot_ = &s;
    return;
  }
}

void RemovedOnSignal::Forget() {
  if (slot_) slot_->state.store(0, std::memory_order_release);
  slot_ = nullptr;
}

}  // namespace nahtstein
