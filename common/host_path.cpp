/*
 * Maps a path that starts with a C drive letter onto a folder on the host, leaves other paths as
 * given, and compares files by identity.
 */
#include "common/host_path.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "common/regular_file.h"

namespace clustering {

bool onDriveC(std::string_view path) {
  return path.size() >= 2 && (path[0] == 'c' || path[0] == 'C') && path[1] == ':';
}

std::filesystem::path driveCFolder() {
  // A set, non-empty CLUSTERING_DRIVE_C wins; otherwise the folder sits under HOME, or under the
  // working folder when HOME is unset or empty.
  if (const char* drive = std::getenv("CLUSTERING_DRIVE_C"); drive != nullptr && *drive != '\0') {
    return drive;
  }
  const char* home = std::getenv("HOME");
  std::filesystem::path base = (home != nullptr && *home != '\0') ? home : ".";
  return base / ".clustering" / "drive_c";
}

std::filesystem::path resolveHostPath(std::string_view path) {
  if (!onDriveC(path)) return std::filesystem::path(std::string(path));
  std::filesystem::path resolved = driveCFolder();
  std::string part;
  // Both slash kinds separate parts and empty parts are dropped, so C:\data//m.txt becomes the
  // drive folder plus data/m.txt.
  for (char c : path.substr(2)) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) resolved /= part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) resolved /= part;
  return resolved;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::optional<FileIdentity> file = identityOf(a);
  return file && file == identityOf(b);
}

std::string systemReason() { return reasonOf(errno); }

}  // namespace clustering
