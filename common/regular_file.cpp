/*
 * Opens a path only when it is, or with O_CREAT will become, a regular file. A stat before the
 * open refuses directories, pipes, devices and sockets. The open adds O_NONBLOCK so that a pipe
 * put in place meanwhile cannot hang it. An fstat on the new descriptor then checks the kind
 * again. Failures come back as text built by reasonOf and kindReason, while identityOf gives the
 * device and inode pair used to tell whether two paths name one file.
 */
#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace clustering {

std::string kindReason(mode_t mode) {
  if (S_ISDIR(mode)) return reasonOf(EISDIR);
  if (S_ISFIFO(mode)) return "Is a named pipe, not a regular file";
  if (S_ISCHR(mode)) return "Is a character device, not a regular file";
  if (S_ISBLK(mode)) return "Is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
  return "Is not a regular file";
}

// An error number of 0 gets a fixed text instead of the system's message for no error.
std::string reasonOf(int error) { return error != 0 ? std::strerror(error) : "unknown reason"; }

std::optional<FileIdentity> identityOf(const std::filesystem::path& host) {
  struct stat status {};
  if (::stat(host.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> identityOf(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

OpenedFile openRegularFile(const std::filesystem::path& host, int flags) {
  OpenedFile opened;
  struct stat status {};
  if (::stat(host.c_str(), &status) != 0) {
    // A missing file may be created; any other failure names the reason the open would give.
    if (errno != ENOENT || (flags & O_CREAT) == 0) {
      opened.failure = reasonOf(errno);
      return opened;
    }
  } else if (!S_ISREG(status.st_mode)) {
    opened.failure = kindReason(status.st_mode);
    return opened;
  }
  // O_NONBLOCK keeps an open of a named pipe from waiting for a writer, O_NOCTTY keeps a terminal
  // from becoming the controlling one, and 0666 is narrowed by the umask when the file is created.
  const int descriptor = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    opened.failure = reasonOf(errno);
    return opened;
  }
  const bool examined = ::fstat(descriptor, &status) == 0;
  // The path may have been swapped between the stat and the open, so the kind is checked on what
  // was really opened, and a refused descriptor is closed so that none is left open.
  if (!examined || !S_ISREG(status.st_mode)) {
    opened.failure = examined ? kindReason(status.st_mode) : reasonOf(errno);
    ::close(descriptor);
    return opened;
  }
  // Reads and writes of a regular file never wait anyway; the flag served the open alone.
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  opened.descriptor = descriptor;
  return opened;
}

}  // namespace clustering
