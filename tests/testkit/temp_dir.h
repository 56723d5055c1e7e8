// A fresh folder below the system's temporary folder, removed with everything in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace nahtstein::test {

// Gives a test a folder of its own that lasts as long as the object, and two helpers that read and
// write whole files as raw bytes. Copying is deleted because the destructor removes the folder,
// and two owners would remove it twice.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("nahtstein-test-" + std::to_string(rd()));
      // create_directory returns false if a folder of that name exists, so the loop draws another
      // number; other failures throw and end it.
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    // Owner rights come back first, since remove_all can't empty a folder without them.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every file below dir (hidden ones and those in folders included) by its path relative to
// dir, with its bytes; a folder by its path with a trailing "/" and no bytes.
inline std::map<std::string, std::vector<uint8_t>> FolderContents(const std::filesystem::path& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = std::filesystem::relative(e.path(), dir).generic_string();
    if (e.is_directory() && !e.is_symlink())
      files[name + "/"] = {};
    else
      files[name] = ReadBytes(e.path());
  }
  return files;
}

}  // namespace nahtstein::test
