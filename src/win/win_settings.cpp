/*
 * Keeps the window's settings as values under one registry key of the current user. Readers return
 * an empty result when the key or value is missing or of another type, so that callers can choose
 * their own default; writers report no failure. No handle is kept between calls: each access opens
 * the key through Key, whose destructor closes it. Texts are UTF-8 for the callers and wide
 * strings in the registry, converted on the way.
 */
#include "win/win_settings.h"

#include <filesystem>

#include <windows.h>

#include "pages/recent_layouts.h"
#include "win/win_text.h"

namespace nahtstein::win {

namespace {

constexpr wchar_t kRecent[] = L"Anlagen";
constexpr wchar_t kUbekDir[] = L"UBEK-Verzeichnis";

// Owns one open registry key. Opening for writing creates a missing key, opening for reading does
// not, so merely looking up a setting leaves the registry unchanged. After a failure get() is
// null, which users must check.
class Key {
 public:
  explicit Key(bool write) {
    const LSTATUS status = write ? RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                                   nullptr, &key_, nullptr)
                                 : RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key_);
    if (status != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The value's text (REG_SZ, or the strings of REG_MULTI_SZ one after the other).
std::optional<std::wstring> ReadText(const wchar_t* name, DWORD wanted) {
  Key key(false);
  if (!key.get()) return std::nullopt;
  DWORD type = 0, size = 0;
  // With no buffer the call reports only type and size, the size in bytes.
  if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wanted)
    return std::nullopt;
  // The division rounds down, so the extra character also makes room for an odd byte: 7 bytes give
  // 3 + 1 characters, or 8 bytes.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  // size still limits the copy to the first answer; a value that has grown since then fails here
  // instead of overrunning the buffer.
  if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
    return std::nullopt;
  // Stored nulls stay in the text, and the callers deal with them.
  text.resize(size / sizeof(wchar_t));
  return text;
}

void WriteText(const wchar_t* name, DWORD type, const std::wstring& text) {
  Key key(true);
  if (!key.get()) return;
  // The added character is the null behind c_str(): "abc" is written as 4 characters, 8 bytes.
  RegSetValueExW(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::optional<DWORD> ReadNumber(const wchar_t* name) {
  Key key(false);
  if (!key.get()) return std::nullopt;
  // Room for exactly one DWORD; a longer value makes the query fail.
  DWORD type = 0, value = 0, size = sizeof value;
  if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return value;
}

void WriteNumber(HKEY key, const wchar_t* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

std::vector<std::string> RecentLayouts() {
  std::vector<std::string> list;
  const std::optional<std::wstring> all = ReadText(kRecent, REG_MULTI_SZ);
  if (!all) return list;
  // Splits at the nulls. "a", null, "b", null, null gives "a" at 0 and "b" at 2; the empty piece
  // at 4 is skipped and 5 ends the loop.
  for (size_t at = 0; at < all->size() && list.size() < static_cast<size_t>(kRecentLayoutLimit);) {
    // If the last string has no terminator, find returns npos and the end of the text is used.
    const size_t end = std::min(all->find(L'\0', at), all->size());
    if (end > at) list.push_back(Utf8(std::wstring_view(*all).substr(at, end - at)));
    at = end + 1;
  }
  return list;
}

void AddRecentLayout(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path file(Wide(path));
  // Only an existing regular file is remembered. The error code keeps a failed check from
  // throwing.
  if (path.empty() || !std::filesystem::is_regular_file(file, ec)) return;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) return;
  std::wstring all;
  for (const std::string& entry : WithRecentLayout(RecentLayouts(), Utf8(absolute.wstring()), true)) {
    all += Wide(entry);
    all += L'\0';
  }
  WriteText(kRecent, REG_MULTI_SZ, all);  // the terminator of the last string ends the list
}

std::optional<std::string> StoredUbekDir() {
  const std::optional<std::wstring> dir = ReadText(kUbekDir, REG_SZ);
  if (!dir) return std::nullopt;
  // ReadText keeps the stored terminator, which would otherwise become part of the folder name. A
  // value of nulls alone counts as not stored.
  std::wstring text = *dir;
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  if (text.empty()) return std::nullopt;
  return Utf8(text);
}

void StoreUbekDir(const std::string& dir) { WriteText(kUbekDir, REG_SZ, Wide(dir)); }

// Empty means never stored, which callers can tell apart from a stored false.
std::optional<bool> StoredSwitch(const wchar_t* name) {
  const std::optional<DWORD> value = ReadNumber(name);
  if (!value) return std::nullopt;
  return *value != 0;
}

void StoreSwitch(const wchar_t* name, bool on) {
  Key key(true);
  if (key.get()) WriteNumber(key.get(), name, on ? 1 : 0);
}

std::optional<WindowPlace> StoredWindowPlace() {
  const auto x = ReadNumber(L"FensterX"), y = ReadNumber(L"FensterY");
  const auto w = ReadNumber(L"FensterBreite"), h = ReadNumber(L"FensterHoehe");
  // Position and size are usable only together, so one missing number discards the place; a
  // missing maximized flag just means false.
  if (!x || !y || !w || !h) return std::nullopt;
  WindowPlace place;
  // A window left of the main screen has a negative x: -8 is stored as 0xFFFFFFF8 and becomes -8
  // again here.
  place.x = static_cast<int>(*x);  // stored as the bits of a signed number
  place.y = static_cast<int>(*y);
  place.width = static_cast<int>(*w);
  place.height = static_cast<int>(*h);
  place.maximized = ReadNumber(L"FensterMaximiert").value_or(0) != 0;
  if (place.width <= 0 || place.height <= 0) return std::nullopt;
  return place;
}

void StoreWindowPlace(const WindowPlace& place) {
  Key key(true);
  if (!key.get()) return;
  WriteNumber(key.get(), L"FensterX", static_cast<DWORD>(place.x));
  WriteNumber(key.get(), L"FensterY", static_cast<DWORD>(place.y));
  WriteNumber(key.get(), L"FensterBreite", static_cast<DWORD>(place.width));
  WriteNumber(key.get(), L"FensterHoehe", static_cast<DWORD>(place.height));
  WriteNumber(key.get(), L"FensterMaximiert", place.maximized ? 1 : 0);
}

}  // namespace nahtstein::win
