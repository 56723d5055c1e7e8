#include "operations/rol_exact_values.h"

#include <filesystem>
#include <string>

#include "support/host_dir.h"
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

std::optional<fs::path> RolFilePathFor(std::string_view newRolFile, std::string_view oldRolFile) {
  const std::optional<std::string> host = HostInstallDir();
  if (!host) return std::nullopt;
  const std::string_view fileName = newRolFile.empty() ? oldRolFile : newRolFile;
  const std::string relative = "Rollmaterial\\" + Cp1252ToUtf8(fileName);
  if (std::optional<fs::path> found = ResolveHostFile(*host, relative)) return found;
  return UnresolvedPath(*host, relative);
}

std::optional<RolFile> ReadHostRolFile(std::string_view newRolFile, std::string_view oldRolFile,
                                       DiagnosticSink& diagnostics) {
  const std::optional<std::string> host = HostInstallDir();
  if (!host) return std::nullopt;
  const std::string_view fileName = newRolFile.empty() ? oldRolFile : newRolFile;
  const std::string relative = "Rollmaterial\\" + Cp1252ToUtf8(fileName);
  // A name that is not found, or that would lead out of the host folder, is a file that
  // cannot be opened: it is never opened another way. With both names empty the name is
  // the folder itself, which the reader refuses.
  if (const std::optional<fs::path> found = ResolveHostFile(*host, relative)) return ReadRolFile(*found, diagnostics);
  const fs::path shown = UnresolvedPath(*host, relative);
  RolFile rol;
  rol.name = Utf8FromPath(shown.stem());
  rol.path = Utf8FromPath(shown);
  rol.failure = RolFailure(RolFailure::Kind::kCantOpen);
  rol.failure->open.fault = OpenFault::kNotFound;
  return rol;
}

RolExactValues ExactValuesOf(const RolData& d) {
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
