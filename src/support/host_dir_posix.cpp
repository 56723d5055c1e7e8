// The host folder on Linux and other POSIX systems: UBEK_DIR, UBEK's entry in the registry
// of Wine's default prefix, and Windows' case-insensitive names found by listing folders.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "support/host_dir.h"
#include "support/host_dir_platform.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/utf8.h"

namespace fs = std::filesystem;

namespace nahtstein {

namespace {

// The names of one folder by their case-folded form; among several case variants the
// smallest name, so that the choice does not depend on the order of the directory.
struct FolderNames {
  fs::file_time_type stamp;
  bool reusable = false;
  std::unordered_map<std::string, std::string> byLowerName;
};

// A layout may name the same data sheet folder for tens of thousands of vehicles, so the
// case-insensitive scans keep the listing of a folder while its modification time stays
// the same. A listing taken within a moment of the folder's last change is not reused:
// an entry added in the same clock tick would not change the time. The listings are a
// cache of the whole process (the folders are the same for every layout), under a lock.
std::optional<std::string> FindCaseVariant(const fs::path& dir, std::string_view name) {
  static std::mutex mutex;
  static std::unordered_map<fs::path::string_type, FolderNames> folders;
  constexpr auto kSettleTime = std::chrono::seconds(2);

  std::error_code ec;
  const fs::file_time_type stamp = fs::last_write_time(dir, ec);
  if (ec) return std::nullopt;
  const std::lock_guard<std::mutex> lock(mutex);
  FolderNames& names = folders[dir.native()];
  if (!names.reusable || names.stamp != stamp) {
    names.stamp = stamp;
    names.reusable = stamp + kSettleTime < fs::file_time_type::clock::now();
    names.byLowerName.clear();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string entryName = Utf8FromPath(it->path().filename());
      auto [slot, added] = names.byLowerName.try_emplace(FoldFileNameCase(entryName), entryName);
      if (!added && entryName < slot->second) slot->second = std::move(entryName);
    }
    if (ec) {
      folders.erase(dir.native());
      return std::nullopt;
    }
  }
  const auto found = names.byLowerName.find(FoldFileNameCase(name));
  if (found == names.byLowerName.end()) return std::nullopt;
  return found->second;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted text of a Wine registry file, from after its opening quote, as UTF-8: "\\"
// and "\"" stand for themselves, "\xHHHH" for a UTF-16 unit (up to four hex digits),
// "\ooo" for an octal unit, "\n" and the like for control characters. None when the
// closing quote is missing.
std::optional<std::string> UnescapeRegText(std::string_view text) {
  static constexpr std::string_view kLetters = "abtnvfre";
  static constexpr char kControls[] = {'\a', '\b', '\t', '\n', '\v', '\f', '\r', '\x1b'};
  std::vector<uint32_t> units;
  size_t i = 0;
  for (;; ++i) {
    if (i >= text.size()) return std::nullopt;
    const char c = text[i];
    if (c == '"') break;
    if (c != '\\' || i + 1 >= text.size()) {
      units.push_back(static_cast<unsigned char>(c));
      continue;
    }
    const char e = text[++i];
    if (e == 'x' && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0) {
      uint32_t unit = 0;
      for (int n = 0; n < 4 && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0; ++n)
        unit = unit * 16 + static_cast<uint32_t>(HexDigit(text[++i]));
      units.push_back(unit | 0x80000000u);  // marked as a UTF-16 unit
    } else if (e >= '0' && e <= '7') {
      uint32_t unit = static_cast<uint32_t>(e - '0');
      for (int n = 1; n < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++n)
        unit = unit * 8 + static_cast<uint32_t>(text[++i] - '0');
      units.push_back(unit | 0x80000000u);
    } else if (const size_t k = kLetters.find(e); k != std::string_view::npos) {
      units.push_back(static_cast<unsigned char>(kControls[k]));
    } else {
      units.push_back(static_cast<unsigned char>(e));
    }
  }
  // Plain bytes are UTF-8 already; escaped units are UTF-16 and may form surrogate pairs.
  std::string out;
  for (size_t k = 0; k < units.size();) {
    if (!(units[k] & 0x80000000u)) {
      out.push_back(static_cast<char>(units[k++]));
      continue;
    }
    std::u16string run;
    for (; k < units.size() && (units[k] & 0x80000000u); ++k) run.push_back(static_cast<char16_t>(units[k] & 0xFFFFu));
    out += Utf8FromUtf16(run);
  }
  return out;
}

// The default value of the command key in the text of a system.reg; none without it.
// Key names are stored relative to HKEY_LOCAL_MACHINE with doubled backslashes and
// match ignoring case. A value stored as str(2) (expandable) counts only when it holds
// no environment reference, which only Wine could expand.
std::optional<std::string> CommandFromSystemReg(std::string_view reg) {
  static constexpr std::string_view kKeys[] = {
      "[Software\\\\Classes\\\\UbekSimDoc\\\\shell\\\\open\\\\command]",
      "[Software\\\\Wow6432Node\\\\Classes\\\\UbekSimDoc\\\\shell\\\\open\\\\command]",
  };
  for (std::string_view wanted : kKeys) {
    bool inKey = false;
    size_t pos = 0;
    while (pos < reg.size()) {
      size_t end = reg.find('\n', pos);
      if (end == std::string_view::npos) end = reg.size();
      std::string_view line = reg.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.starts_with('[')) {
        // "[name] stamp"
        inKey = line.size() >= wanted.size() && EqualsIgnoreAsciiCase(line.substr(0, wanted.size()), wanted);
        continue;
      }
      if (!inKey) continue;
      bool expandable = false;
      if (line.starts_with("@=\"")) {
        line.remove_prefix(3);
      } else if (line.starts_with("@=str(2):\"")) {
        line.remove_prefix(10);
        expandable = true;
      } else {
        continue;
      }
      std::optional<std::string> value = UnescapeRegText(line);
      if (!value) return std::nullopt;
      if (expandable && HostDirFromCommandLine(*value).value_or(std::string()).find('%') != std::string::npos)
        return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
}

std::optional<std::string> WithSeparator(std::string dir) {
  if (dir.empty()) return std::nullopt;
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

}  // namespace

std::optional<std::string> HostDirFromWinePrefix(const fs::path& prefix) {
  std::ifstream in(prefix / "system.reg", std::ios::binary);
  if (!in) return std::nullopt;
  const std::string reg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::optional<std::string> command = CommandFromSystemReg(reg);
  if (!command) return std::nullopt;
  const std::optional<std::string> dir = HostDirFromRegistryValue(*command);
  // "C:\\Programme\\UBEK\\": the drive is a link in dosdevices ("c:"), the rest is
  // found ignoring letter case as Windows would.
  if (!dir || dir->size() < 3 || (*dir)[1] != ':' || (*dir)[2] != '\\') return std::nullopt;
  const char drive = AsciiLower((*dir)[0]);
  if (drive < 'a' || drive > 'z') return std::nullopt;
  const fs::path root = prefix / "dosdevices" / (std::string(1, drive) + ":");
  const std::optional<fs::path> folder = ResolveHostFile(Utf8FromPath(root), std::string_view(*dir).substr(3));
  std::error_code ec;
  if (!folder || !fs::is_directory(*folder, ec)) return std::nullopt;
  const fs::path real = fs::canonical(*folder, ec);
  return WithSeparator(Utf8FromPath(ec ? *folder : real));
}

namespace host_platform {

const char kSeparator = '/';

bool IsSeparator(char c) { return c == '/'; }

std::optional<std::string> EnvironmentDir() {
  const char* env = std::getenv("UBEK_DIR");
  if (!env) return std::nullopt;
  return std::string(env);
}

std::optional<std::string> RegisteredDir() {
  fs::path prefix;
  if (const char* env = std::getenv("WINEPREFIX"); env && *env)
    prefix = env;
  else if (const char* home = std::getenv("HOME"); home && *home)
    prefix = fs::path(home) / ".wine";
  else
    return std::nullopt;
  return HostDirFromWinePrefix(prefix);
}

std::optional<fs::path> FindEntry(const fs::path& dir, std::string_view name) {
  const fs::path part = PathFromUtf8(name);
  // A root inside the name would replace dir instead of going below it.
  if (part.has_root_path()) return std::nullopt;
  std::error_code ec;
  fs::path exact = dir / part;
  if (fs::exists(exact, ec)) return exact;
  const std::optional<std::string> variant = FindCaseVariant(dir, name);
  if (!variant) return std::nullopt;
  return dir / PathFromUtf8(*variant);
}

bool StaysInside(const fs::path& host, const fs::path& found) {
  std::error_code ec;
  const fs::path realHost = fs::canonical(host, ec);
  if (ec) return false;
  const fs::path realFile = fs::canonical(found, ec);
  if (ec) return false;
  const fs::path inside = realFile.lexically_relative(realHost);
  return !inside.empty() && *inside.begin() != "..";
}

}  // namespace host_platform

}  // namespace nahtstein
