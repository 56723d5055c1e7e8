// Times whole commands against each other in alternating runs, A B A B ..., after one
// warm-up run of each. Every run is a process of its own, its standard input and output are
// /dev/null and its standard error is kept for the message should it fail. Prints each
// command's median wall time and peak resident memory, and the median of the pair-by-pair
// ratios A/B of the wall times.
//
//   paired_runs [--paare N] [--zahlen] -- A... [--vorher S...] --gegen B... [--vorher S...] [--gegen C...]
//
// With several --gegen, each round runs A and then every other command once, and each
// ratio pairs A with that command in the same round. "--vorher S..." is run before every
// run of the command it follows, untimed: e.g. to copy a fresh layout into place for a
// command that changes its layout, so that every run works on the same bytes.
//
// A run (or a --vorher step) that exits with a status other than 0 or is ended by a signal
// ends the measurement with a message and exit status 1: a failed command never yields a
// time. After "--", the words --gegen and --vorher always start a new part, so a command
// cannot take them as arguments.
//
// --zahlen prints one line of numbers instead of the table, for scripts: A's median in ms
// and peak memory in KiB, then for each further command its median in ms, its peak memory
// in KiB and the median ratio A/it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kUsage =
    "Aufruf: paired_runs [--paare N] [--zahlen] -- A... [--vorher S...] --gegen B... [--vorher S...] "
    "[--gegen C...]\n"
    "Läuft die Befehle A, B (C ...) abwechselnd als eigene Prozesse, nach je einem Aufwärmlauf N Runden\n"
    "lang (Vorgabe 9), und zeigt je Befehl den Median der Laufzeit und die Spitze des belegten Speichers,\n"
    "dazu den Median der Quotienten A/B der einzelnen Runden.\n"
    "  --vorher S...  läuft ungemessen vor jedem Lauf des Befehls davor (etwa eine frische Kopie)\n"
    "  --zahlen       eine Zeile Zahlen: ms und KiB von A, dann je Befehl ms, KiB und A/Befehl\n"
    "Endet ein Lauf nicht mit dem Status 0, endet die Messung ohne Zeiten mit dem Status 1.\n";

struct Command {
  std::vector<std::string> argv;
  std::vector<std::string> setup;  // empty: none
};

struct Run {
  double ms = 0;
  long peakKib = 0;
};

[[noreturn]] void UsageError(const char* what) {
  std::fprintf(stderr, "paired_runs: %s (paired_runs --help zeigt den Aufruf)\n", what);
  std::exit(2);
}

std::string Shown(const std::vector<std::string>& argv) {
  std::string s;
  for (const std::string& a : argv) {
    if (!s.empty()) s += ' ';
    const bool plain = !a.empty() && a.find_first_of(" \t\n'\"\\$") == std::string::npos;
    if (plain) {
      s += a;
      continue;
    }
    s += '\'';
    for (char c : a) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    s += '\'';
  }
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class Runner {
 public:
  Runner() {
    devNull_ = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull_ < 0) Fail("/dev/null lässt sich nicht öffnen: %s\n", std::strerror(errno));
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/paired_runs.XXXXXX";
    errFile_ = mkostemp(path.data(), O_CLOEXEC);
    if (errFile_ < 0) Fail("keine temporäre Datei in %s: %s\n", path.c_str(), std::strerror(errno));
    unlink(path.c_str());
  }

  // Runs argv once and returns its wall time and peak memory; ends the program with a
  // message when it cannot be started or does not succeed.
  Run Once(const std::vector<std::string>& argv, const std::string& which) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (ftruncate(errFile_, 0) != 0 || lseek(errFile_, 0, SEEK_SET) != 0)
      Fail("die Fehlerausgabe lässt sich nicht leeren: %s\n", std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, devNull_, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, devNull_, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFile_, STDERR_FILENO);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) Fail("%s: %s lässt sich nicht starten: %s\n", which.c_str(), args[0], std::strerror(spawned));
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
      if (errno != EINTR) Fail("%s: wait4: %s\n", which.c_str(), std::strerror(errno));
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (WIFSIGNALED(status)) {
      Failed(which, argv,
             "wurde durch das Signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
                 ") beendet");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Failed(which, argv, "endete mit dem Status " + std::to_string(WEXITSTATUS(status)));
    }
    Run r;
    r.ms =
        static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e6;
    r.peakKib = usage.ru_maxrss;
    return r;
  }

 private:
  template <typename... Args>
  [[noreturn]] static void Fail(const char* format, Args... args) {
    std::fprintf(stderr, "paired_runs: ");
    std::fprintf(stderr, format, args...);
    std::exit(1);
  }

  // Names the failed run and shows the end of what it wrote to standard error.
  [[noreturn]] void Failed(const std::string& which, const std::vector<std::string>& argv, const std::string& how) {
    std::fprintf(stderr, "paired_runs: %s %s: %s\n", which.c_str(), how.c_str(), Shown(argv).c_str());
    const off_t size = lseek(errFile_, 0, SEEK_END);
    constexpr off_t kShown = 4000;
    if (size > 0) {
      const off_t from = size > kShown ? size - kShown : 0;
      std::string text(static_cast<size_t>(size - from), '\0');
      const ssize_t got = pread(errFile_, text.data(), text.size(), from);
      if (got > 0) {
        text.resize(static_cast<size_t>(got));
        // Cut in the middle: from the next whole line on.
        if (const size_t nl = text.find('\n'); from > 0 && nl + 1 < text.size()) text.erase(0, nl + 1);
        std::fprintf(stderr, "Fehlerausgabe%s:\n%s%s", from > 0 ? " (das Ende)" : "", text.c_str(),
                     text.back() == '\n' ? "" : "\n");
      }
    }
    std::exit(1);
  }

  int devNull_ = -1;
  int errFile_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  bool numbers = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--zahlen") {
      numbers = true;
    } else if ((a == "--paare" || a == "-n") && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || v < 1 || v > 100000) UsageError("--paare braucht eine Zahl ab 1");
      rounds = static_cast<int>(v);
    } else {
      UsageError(("unbekannte Option: " + a + " (die Befehle folgen nach --)").c_str());
    }
  }

  std::vector<Command> commands(1);
  bool inSetup = false;
  const auto endPart = [&] {
    if (commands.back().argv.empty()) UsageError("ein leerer Befehl");
    if (inSetup && commands.back().setup.empty()) UsageError("--vorher ohne Befehl");
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--gegen") {
      endPart();
      commands.emplace_back();
      inSetup = false;
    } else if (a == "--vorher") {
      if (commands.back().argv.empty()) UsageError("--vorher ohne Befehl davor");
      if (inSetup) UsageError("zweimal --vorher für einen Befehl");
      inSetup = true;
    } else {
      (inSetup ? commands.back().setup : commands.back().argv).push_back(a);
    }
  }
  endPart();
  if (commands.size() < 2) UsageError("es fehlt der Vergleich: -- A... --gegen B...");
  if (commands.size() > 26) UsageError("höchstens 26 Befehle (A bis Z)");

  Runner runner;
  const auto name = [](size_t k) { return std::string(1, static_cast<char>('A' + k)); };
  const auto runOnce = [&](size_t k, const std::string& round) {
    const Command& c = commands[k];
    if (!c.setup.empty()) runner.Once(c.setup, "Die Vorbereitung von " + name(k) + " (" + round + ")");
    return runner.Once(c.argv, name(k) + " (" + round + ")");
  };
  for (size_t k = 0; k < commands.size(); ++k) runOnce(k, "Aufwärmlauf");
  std::vector<std::vector<Run>> runs(commands.size());
  for (int r = 1; r <= rounds; ++r) {
    for (size_t k = 0; k < commands.size(); ++k) runs[k].push_back(runOnce(k, "Lauf " + std::to_string(r)));
  }

  std::vector<double> medians;
  std::vector<long> peaks;
  for (const std::vector<Run>& rs : runs) {
    std::vector<double> ms;
    long peak = 0;
    for (const Run& r : rs) {
      ms.push_back(r.ms);
      peak = std::max(peak, r.peakKib);
    }
    medians.push_back(Median(ms));
    peaks.push_back(peak);
  }
  std::vector<double> ratios(commands.size(), 1.0);
  for (size_t k = 1; k < commands.size(); ++k) {
    std::vector<double> q;
    for (int r = 0; r < rounds; ++r) q.push_back(runs[0][r].ms / runs[k][r].ms);
    ratios[k] = Median(q);
  }

  if (numbers) {
    std::printf("%.2f %ld", medians[0], peaks[0]);
    for (size_t k = 1; k < commands.size(); ++k) std::printf(" %.2f %ld %.3f", medians[k], peaks[k], ratios[k]);
    std::printf("\n");
    return 0;
  }
  std::printf("%d Runden, Median der Laufzeit, Spitze des belegten Speichers (ru_maxrss):\n", rounds);
  for (size_t k = 0; k < commands.size(); ++k) {
    std::printf("  %s %10.2f ms %9.1f MB  %s\n", name(k).c_str(), medians[k],
                static_cast<double>(peaks[k]) * 1024 / 1e6, Shown(commands[k].argv).c_str());
  }
  for (size_t k = 1; k < commands.size(); ++k)
    std::printf("  A/%s: %.2f (Median der %d Quotienten je Runde)\n", name(k).c_str(), ratios[k], rounds);
  return 0;
}
