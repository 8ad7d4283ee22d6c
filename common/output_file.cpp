#include "common/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "common/failure.h"
#include "common/printable.h"

namespace clustering {

namespace {

// Text is gathered and written out in blocks of about this size.
constexpr std::size_t WriteBlock = std::size_t{1} << 16;
constexpr const char* IncompleteSuffix = ".incomplete";
constexpr int CaughtSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM};
// A run reserves two outputs at most; a third would only go without removal on a signal.
constexpr int MostIncompleteFiles = 4;
// More links in a row than this are a loop, as the system counts them.
constexpr int MostLinksFollowed = 40;

// The incomplete files of this process, for the signal handler: C strings that live as long as
// the reservation that holds them.
std::atomic<const char*> incompleteFiles[MostIncompleteFiles];

extern "C" void removeIncompleteAndEnd(int signal) {
  for (std::atomic<const char*>& slot : incompleteFiles) {
    if (const char* name = slot.load()) ::unlink(name);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered as the handler returns: the engine ends by this signal
}

// Holds off the caught signals while an incomplete file is created, renamed or removed, so
// that the handler never meets a file that exists and is not yet (or no longer) listed.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    for (int signal : CaughtSignals) ::sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void remember(const char* name) {
  for (std::atomic<const char*>& slot : incompleteFiles) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) return;
  }
}

void forget(const char* name) {
  for (std::atomic<const char*>& slot : incompleteFiles) {
    const char* expected = name;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

enum class Lock { Taken, HeldElsewhere, NotKept };

// A file system that keeps no locks fails otherwise than EWOULDBLOCK; its files are written
// unlocked rather than not at all.
Lock lockAlone(int descriptor) {
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return Lock::Taken;
  return errno == EWOULDBLOCK ? Lock::HeldElsewhere : Lock::NotKept;
}

// The file a name stands for, its symbolic links followed (a relative one from its own
// folder); 0 in `failure`, or the reason none can be found.
std::filesystem::path followLinks(std::filesystem::path path, int& failure) {
  failure = 0;
  for (int followed = 0; followed < MostLinksFollowed; ++followed) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      failure = errno;
      return path;
    }
    target.resize(static_cast<std::size_t>(length));
    path = path.parent_path() / target;  // an absolute target stands alone
  }
  failure = ELOOP;
  return path;
}

// Makes a rename survive a power loss: the folder's entry is brought to disk too.
void syncFolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

struct OutputFile::Reservation {
  Reservation(std::filesystem::path host, std::string label, std::vector<KeptFile> kept)
      : host(std::move(host)), label(std::move(label)), kept(std::move(kept)) {}
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  ~Reservation();

  EngineError cannotCreate(std::string_view reason) const {
    return EngineError("cannot create the " + label + " " + quotedPath(host) + ": " + std::string(reason));
  }
  EngineError anotherEngine() const {
    return EngineError("another engine is writing the " + label + " " + quotedPath(host) +
                       (host.has_parent_path() ? "" : " in this folder") + "; wait for it to end");
  }
  bool isOurs() const { return descriptor >= 0 && identityOf(incomplete) == identityOf(descriptor); }

  void refuseAnInput(const std::filesystem::path& path) const;
  void refuseAnInput(const FileIdentity& file) const;
  void holdEarlierFile();
  void createIncompleteFile();
  void clearLeftover() const;

  std::filesystem::path host;
  std::string label;
  std::vector<KeptFile> kept;
  std::filesystem::path place;  // the host path, its links followed
  std::string incomplete;       // beside the place, so that the rename stays in one folder
  int earlier = -1;             // the earlier file at the place, held for its lock
  mode_t earlierMode = 0;
  int descriptor = -1;  // the incomplete file
  bool placed = false;
};

OutputFile::Reservation::~Reservation() {
  if (descriptor >= 0 && !placed) {
    const SignalsHeld held;
    if (isOurs()) ::unlink(incomplete.c_str());
    forget(incomplete.c_str());
  }
  if (descriptor >= 0) ::close(descriptor);
  if (earlier >= 0) ::close(earlier);
}

// Refuses a path that names no regular file, or an input of this run.
void OutputFile::Reservation::refuseAnInput(const std::filesystem::path& path) const {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return;  // a new file, or a link to one
    throw cannotCreate(reasonOf(errno));
  }
  if (!S_ISREG(status.st_mode)) throw cannotCreate(kindReason(status.st_mode));
  refuseAnInput(FileIdentity{status.st_dev, status.st_ino});
}

// Console text would land in the file, or the output would replace what the run reads.
void OutputFile::Reservation::refuseAnInput(const FileIdentity& file) const {
  static constexpr const char* Streams[] = {"input", "output", "error"};
  for (int stream = 0; stream <= 2; ++stream) {
    if (identityOf(stream) == file) throw cannotCreate(std::string("Is the engine's own standard ") + Streams[stream]);
  }
  for (const KeptFile& input : kept) {
    if (input.opened == file || identityOf(input.path) == file) throw EngineError(input.refusal);
  }
}

// Opening the earlier file for writing (without emptying it) refuses one this user may not
// write, as writing in place did; its lock keeps a second engine away.
void OutputFile::Reservation::holdEarlierFile() {
  struct stat status {};
  if (::stat(place.c_str(), &status) != 0) return;  // a new file; creating it says what fails
  OpenedFile opened = openRegularFile(place, O_WRONLY);
  if (opened.descriptor < 0) throw cannotCreate(opened.failure);
  earlier = opened.descriptor;
  if (lockAlone(earlier) == Lock::HeldElsewhere) throw anotherEngine();
  if (::fstat(earlier, &status) == 0) earlierMode = status.st_mode;
}

void OutputFile::Reservation::createIncompleteFile() {
  incomplete = place.native() + IncompleteSuffix;
  for (int attempt = 1;; ++attempt) {
    int failure = 0;
    {
      const SignalsHeld held;
      descriptor = ::open(incomplete.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (descriptor >= 0) {
        remember(incomplete.c_str());
      } else {
        failure = errno;
      }
    }
    if (descriptor >= 0) {
      if (lockAlone(descriptor) == Lock::HeldElsewhere) throw anotherEngine();
      if (isOurs()) return;
      // Another engine took it for a leftover in the moment before the lock: start again.
      const SignalsHeld held;
      forget(incomplete.c_str());
      ::close(descriptor);
      descriptor = -1;
    } else if (failure != EEXIST) {
      throw cannotCreate(reasonOf(failure));
    } else {
      clearLeftover();
    }
    if (attempt == 3) throw anotherEngine();
  }
}

// An incomplete file that nobody holds is left by a run that was killed outright, and goes.
void OutputFile::Reservation::clearLeftover() const {
  struct stat status {};
  if (::lstat(incomplete.c_str(), &status) != 0) return;
  const std::string inTheWay = quotedPath(incomplete) + " is in the way: ";
  if (!S_ISREG(status.st_mode)) throw cannotCreate(inTheWay + kindReason(status.st_mode));
  const int leftover = ::open(incomplete.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (leftover < 0) throw cannotCreate(inTheWay + reasonOf(errno));
  const Lock lock = lockAlone(leftover);
  const std::optional<FileIdentity> file = identityOf(leftover);
  try {
    if (lock == Lock::HeldElsewhere) throw anotherEngine();
    if (file) refuseAnInput(*file);
  } catch (...) {
    ::close(leftover);
    throw;
  }
  ::unlink(incomplete.c_str());
  ::close(leftover);
}

OutputFile::OutputFile(std::filesystem::path host, std::string label, std::vector<KeptFile> kept)
    : reservation_(std::make_unique<Reservation>(std::move(host), std::move(label), std::move(kept))) {
  Reservation& r = *reservation_;
  r.refuseAnInput(r.host);
  int failure = 0;
  r.place = followLinks(r.host, failure);
  if (failure != 0) throw r.cannotCreate(reasonOf(failure));
  r.holdEarlierFile();
  r.createIncompleteFile();
}

OutputFile::OutputFile(OutputFile&& other) noexcept = default;
OutputFile::~OutputFile() = default;

const std::filesystem::path& OutputFile::hostPath() const { return reservation_->host; }

bool OutputFile::replaces(const std::filesystem::path& host) const {
  int failure = 0;
  const std::filesystem::path place = followLinks(host, failure);
  // Spelled apart, a file not created yet is still one place.
  const auto spelledOut = [](const std::filesystem::path& path, std::error_code& failed) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path, failed), failed);
  };
  std::error_code failedHere;
  std::error_code failedThere;
  const std::filesystem::path here = spelledOut(place, failedHere);
  const std::filesystem::path there = spelledOut(reservation_->place, failedThere);
  if (!failedHere && !failedThere && here == there) return true;
  const std::optional<FileIdentity> file = identityOf(place);
  return file && file == identityOf(reservation_->place);
}

KeptFile OutputFile::kept(std::string refusal) const {
  return KeptFile{reservation_->place, std::nullopt, std::move(refusal)};
}

std::string OutputFile::cannotWrite(std::string_view reason) const {
  return "cannot write the " + reservation_->label + " " + quotedPath(reservation_->host) + ": " + std::string(reason);
}

void OutputFile::write(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= WriteBlock) writeOut();
}

void OutputFile::writeOut() {
  std::string_view rest = pending_;
  while (!rest.empty() && writeFailure_.empty()) {
    const ssize_t written = ::write(reservation_->descriptor, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      writeFailure_ = reasonOf(written < 0 ? errno : EIO);
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  pending_.clear();
}

void OutputFile::finish() {
  writeOut();
  if (writeFailure_.empty() && ::fsync(reservation_->descriptor) != 0) writeFailure_ = reasonOf(errno);
  if (!writeFailure_.empty()) throw EngineError(cannotWrite(writeFailure_));
}

void OutputFile::putInPlace(OutputFile& first, OutputFile* second) {
  const SignalsHeld held;
  first.placeOne();
  if (second != nullptr) second->placeOne();
}

// The names are checked again: while the engine ran, a link or a moved file may have made the
// result path name the matrix.
void OutputFile::placeOne() {
  Reservation& r = *reservation_;
  r.refuseAnInput(r.host);
  r.refuseAnInput(r.place);
  if (!r.isOurs()) throw EngineError(cannotWrite(quotedPath(r.incomplete) + " was removed while the engine ran"));
  // The new file takes the earlier one's permissions, as writing in place kept them.
  if (r.earlier >= 0) ::fchmod(r.descriptor, r.earlierMode & 07777);
  if (::rename(r.incomplete.c_str(), r.place.c_str()) != 0) throw EngineError(cannotWrite(reasonOf(errno)));
  r.placed = true;
  forget(r.incomplete.c_str());
  syncFolderOf(r.place);
}

void removeIncompleteOutputsOnSignals() {
  for (int signal : CaughtSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeIncompleteAndEnd;
    ::sigemptyset(&action.sa_mask);
    for (int other : CaughtSignals) ::sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace clustering
