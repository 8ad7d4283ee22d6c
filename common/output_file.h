// A text file the engine writes: the result file or the cluster listing. Every line end is
// stored as CR LF.
//
// An output is all or nothing. It is written to "<name>.incomplete" beside its place, and only
// once it is whole and on disk is it renamed over the earlier file in one step; until then the
// earlier file keeps every byte. A refusal, a fault or a caught signal removes the incomplete
// file; a run killed outright leaves at most that file, which the next run replaces. Where the
// name is a symbolic link, the file it names is replaced and the link stays.
//
// Two engines started from one folder (or sharing one result file) would otherwise write one
// file at once. So the earlier file and the incomplete one are locked for this engine alone as
// long as the OutputFile lives; an engine that meets the lock of another is refused at once and
// has changed nothing. A file system that keeps no locks is written unlocked.
//
// An output never replaces an input: the files the caller names as kept (the matrix, the run
// files, the other output) are compared with the output's file when it is reserved and again
// when it is put in place, as are the engine's own standard streams. Only a regular file or a
// new one is written (see regular_file.h).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/regular_file.h"

namespace clustering {

// A file an output must never replace, found by its path now or, when it was opened, as the
// file that was opened wherever it is now; `refusal` is the whole message when it would be.
struct KeptFile {
  std::filesystem::path path;
  std::optional<FileIdentity> opened;
  std::string refusal;
};

class OutputFile {
 public:
  // Reserves the file at `host`: checks it, locks it and creates its incomplete file, or
  // refuses. `label` names it in messages ("result file").
  OutputFile(std::filesystem::path host, std::string label, std::vector<KeptFile> kept = {});
  OutputFile(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the incomplete file unless it was put in place.
  ~OutputFile();

  const std::filesystem::path& hostPath() const;
  // True when `host` names the file this one replaces, however it is spelled or linked.
  bool replaces(const std::filesystem::path& host) const;
  // This output as a file another output must never replace.
  KeptFile kept(std::string refusal) const;

  void write(std::string_view text);
  void endLine() { write("\r\n"); }
  // Writes out what is buffered and brings it to disk; a write that failed (a full disk, a file
  // size limit) is refused, never passed over.
  void finish();

  // Puts finished outputs in place, `first` before `second`, with the caught signals held
  // off so that a run is never stopped between the two: a listing that is new always comes
  // with a new result file.
  static void putInPlace(OutputFile& first, OutputFile* second = nullptr);

 private:
  struct Reservation;
  void placeOne();
  std::string cannotWrite(std::string_view reason) const;
  void writeOut();

  std::unique_ptr<Reservation> reservation_;
  std::string pending_;
  std::string writeFailure_;  // the reason of the first write that failed
};

// From here on, an engine stopped by SIGHUP, SIGINT, SIGQUIT, SIGTERM or SIGALRM removes its
// incomplete outputs before it ends by that signal. A signal that was ignored stays ignored.
void removeIncompleteOutputsOnSignals();

}  // namespace clustering
