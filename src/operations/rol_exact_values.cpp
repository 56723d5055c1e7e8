#include "operations/rol_exact_values.h"

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "format/rol_file.h"
#include "support/host_dir.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

namespace fs = std::filesystem;

// The path the host would open, for the message when no such file exists: the folder and
// the name's components, with the platform's separators.
fs::path UnresolvedPath(const std::string& hostDir, std::string_view relative) {
  fs::path path = PathFromUtf8(hostDir);
  for (;;) {
    const size_t sep = relative.find_first_of("\\/");
    path /= PathFromUtf8(relative.substr(0, sep));
    if (sep == std::string_view::npos) return path;
    relative.remove_prefix(sep + 1);
  }
}

}  // namespace

std::optional<RolExactValues> ExactValuesFromRolFile(std::string_view newRolFile, std::string_view oldRolFile,
                                                     Messages& messages) {
  const std::optional<std::string> host = HostInstallDir();
  if (!host) {
    messages.Warn(WithHostDirHint("UBEK nicht richtig installiert!"));
    return std::nullopt;
  }
  const std::string_view fileName = newRolFile.empty() ? oldRolFile : newRolFile;
  const std::string relative = "Rollmaterial\\" + Cp1252ToUtf8(fileName);
  const std::optional<fs::path> found = ResolveHostFile(*host, relative);
  // A name that is not found, or that would lead out of the host folder, is a file that
  // cannot be opened: it is never opened another way. With both names empty the name is
  // the folder itself, which the reader refuses.
  if (!found) {
    messages.Warn(fmt::format("Can't open {}!\n", Utf8FromPath(UnresolvedPath(*host, relative))));
    return std::nullopt;
  }
  const RolFile rol = ReadRolFile(*found, messages);
  if (!rol.complete) return std::nullopt;

  const RolData& d = rol.data;
  const double mass = d.mass;
  RolExactValues v;
  v.wheelbase = d.wheelbase;
  v.overhangFront = d.overhangFront;
  v.overhangRear = d.overhangRear;
  v.mass = d.mass;
  v.brakeForce = RoundHalfAway(mass * d.brakeCoef * 10);
  v.driveForce = RoundHalfAway(mass * d.driveCoef * 100);
  v.friction = RoundHalfAway(mass * d.frictionCoef * 10);
  return v;
}

}  // namespace nahtstein
