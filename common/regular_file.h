// Opening a file the way every engine file is opened: only a regular file (or, for writing, a
// new one) is used, and the open never blocks. A named pipe would block the open until someone
// writes to it, and a device such as /dev/zero reads without end, so anything that is not a
// regular file is refused before it is opened, and checked again on the open descriptor in
// case the path changed in between. The reason for a refusal is handed back with it, in the
// words of the system's messages ("No such file or directory", "Is a named pipe, not a
// regular file"), never through errno.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace clustering {

// An open descriptor, or -1 and the reason it could not be opened.
struct OpenedFile {
  int descriptor = -1;
  std::string failure;
};

// Opens `host` with `flags` (O_RDONLY, or O_WRONLY | O_CREAT, which never empties the file) as
// a regular file, following symbolic links.
OpenedFile openRegularFile(const std::filesystem::path& host, int flags);

// What a file of this mode is, when it is no regular file ("Is a directory", "Is a character
// device, not a regular file").
std::string kindReason(mode_t mode);

// Which file on disk a path or an open descriptor names, however it is spelled or linked.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// Nothing when the path names no file (following links) or the descriptor is closed.
std::optional<FileIdentity> identityOf(const std::filesystem::path& host);
std::optional<FileIdentity> identityOf(int descriptor);

// The system's message for an error number.
std::string reasonOf(int error);

}  // namespace clustering
