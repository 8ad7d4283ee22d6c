// The six built engines guarding their files: inputs and outputs that are no regular files,
// files another engine is writing, tokens too long or unprintable, answers no matrix needs and
// closed standard descriptors. Every refusal is checked for its message and exit status, and
// every file it found, inputs and earlier outputs alike, for keeping its bytes (and a pipe for
// staying a pipe). No case can hang: the test support ends a blocked engine.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_run.h"

using testsupport::crlf;
using testsupport::EngineRun;
using testsupport::ProgramResult;
using testsupport::quotedHost;
using testsupport::readFile;
using testsupport::writeFile;

namespace fs = std::filesystem;

namespace {

// One engine under test. name begins each refusal message ("name: ..."), program is the path that
// is run, and answers are its console answers for FiveGenes. writesListing is false for an engine
// that writes no outputcluster.txt; cases that need a listing skip that engine.
struct Engine {
  std::string name;
  std::string program;
  std::string answers;  // a run of FiveGenes to a good end
  bool writesListing;
};

// korrin is the one entry with writesListing false, so listing cases run against the other five
// engines only.
const Engine Engines[] = {
    {"varnek", VARNEK_PATH, "100\n", true}, {"tolvar", TOLVAR_PATH, "1\n", true},
    {"korrin", KORRIN_PATH, "2\n", false},  {"cure", CURE_PATH, "1 0.5 10\n", true},
    {"sting", STING_PATH, "1\n", true},     {"birch", BIRCH_PATH, "1\n2\n", true},
};

// Linear search by name. An unknown name throws rather than quietly running nothing, so a
// misspelled engine in a case fails the test.
const Engine& engine(const std::string& name) {
  for (const Engine& e : Engines) {
    if (e.name == name) return e;
  }
  throw std::runtime_error("no engine " + name);
}

// Five genes with one value each. Every test that uses it calls prepare(..., 5, 1) so that the
// dimensions agree.
const std::string FiveGenes = crlf("g1\t0\ng2\t1\ng3\t5\ng4\t6\ng5\t20\n");
// Placed as the result before a run. After a refusal or interruption, comparing against this
// string proves the file was neither replaced nor cut short.
const std::string EarlierResult = "result of an earlier run\r\n";
const std::string EarlierListing = "listing of an earlier run\r\n";
// The shared tail of both refusals where the listing would land on a run file; it is appended
// after the run file's name.
const std::string ListingOverRunFile =
    ", which it would replace; remove outputcluster.txt from the working folder or start the engine in another folder";
// Ends every refusal of a matrix row, so the expected texts below only spell out the part that
// differs.
const std::string RowHint = "; every row must be a gene name followed by one number per sample";

// What each file holds: its bytes when it is a regular file (its size when it is a sparse one
// too large to read), else its kind (or that it is absent).
std::map<fs::path, std::string> contentsOf(const std::vector<fs::path>& files) {
  // Keyed by path, so two maps compare equal only when every listed file has the same kind or
  // bytes.
  std::map<fs::path, std::string> contents;
  for (const fs::path& file : files) {
    // fs::status follows symlinks: a link to /dev/null records the kind of the device, not of the
    // link. A missing file gives the not_found kind rather than throwing.
    const fs::file_status status = fs::status(file);
    // Non-regular files are never read. Reading a named pipe with no writer would block the test,
    // and a kind number is enough to show a pipe stayed a pipe.
    if (!fs::is_regular_file(status)) {
      contents[file] = "kind " + std::to_string(int(status.type()));
    } else if (fs::file_size(file) > (std::uintmax_t{1} << 30)) {
      contents[file] = "size " + std::to_string(fs::file_size(file));
    } else {
      contents[file] = readFile(file);
    }
  }
  return contents;
}

// Only the inputs. The interruption test snapshots these alone because the outputs there are
// allowed to change.
std::vector<fs::path> inputFilesOf(const EngineRun& run) {
  return {run.driveC() / "outinfo.txt", run.driveC() / "doutinfo.txt", run.matrixFile()};
}

// Every file a run may touch: the inputs, the outputs and their incomplete files.
std::vector<fs::path> filesOf(const EngineRun& run) {
  std::vector<fs::path> files = inputFilesOf(run);
  // For each output, its ".incomplete" sibling is listed too. A refusal that left one behind turns
  // its entry from not_found into bytes and fails the comparison.
  for (const fs::path& output : {run.resultFile(), run.listingFile()}) {
    files.push_back(output);
    files.push_back(output.string() + ".incomplete");
  }
  return files;
}

// What the outputs hold after a run: their bytes, or "absent".
std::pair<std::string, std::string> outputsOf(const EngineRun& run) {
  // "absent" tells a missing output from an empty one in the comparisons.
  const auto bytes = [](const fs::path& path) { return fs::exists(path) ? readFile(path) : std::string("absent"); };
  return {bytes(run.resultFile()), bytes(run.listingFile())};
}

// Removed first because prepare has already written the matrix and the result file; mkfifo fails
// on an existing path.
void makeFifo(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
}

// A socket bound to `path`; it stays a socket on disk after the descriptor is closed.
void makeSocket(const fs::path& path) {
  // Only bind matters: it creates the socket file, and the file stays after the descriptor is
  // closed, since nothing unlinks it.
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed-size array, so the length is checked before strcpy writes into it.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(s);
}

// An exclusive lock on `path` held by this test process, as another engine would hold it.
struct HeldLock {
  // O_CLOEXEC keeps an engine started while the lock is held from inheriting this open file
  // description. Opening without O_CREAT means the file must already exist; the loop below writes
  // both outputs before setUp.
  explicit HeldLock(const fs::path& path) : descriptor(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_GE(descriptor, 0);
    // LOCK_NB makes a lock that is already taken fail the expectation instead of blocking the
    // test.
    EXPECT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the descriptor drops the flock. The HeldLock lives in an optional inside one loop
  // iteration, so it is held through the engine's run and the comparison, then released.
  ~HeldLock() { ::close(descriptor); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  int descriptor;
};

}  // namespace

// Each case runs against each engine in a fresh EngineRun. Every pair must exit with 1 and the
// exact message, and leave every file it touched as it was.
TEST(GuardedFiles, EveryEngineRefusesWhatItCannotSafelyReadOrWriteAndKeepsItsInputs) {
  struct Case {
    std::string what;
    bool needsListing;  // korrin writes no listing and meets no such case
    // setUp gets the optional so that lock cases can emplace a HeldLock that outlives setUp and
    // lasts until the iteration ends.
    std::function<void(EngineRun&, std::optional<HeldLock>&)> setUp;
    // Built after setUp, because most expected texts hold paths of this particular run.
    std::function<std::string(const EngineRun&)> message;
  };
  const auto usePaths = [](EngineRun& run, const std::string& matrix, const std::string& result) {
    run.writePathsRunFile(crlf(matrix + "\n" + result + "\n"));
  };
  // Captures the matrix text by value, so the setUp it returns can run after this lambda's
  // argument is gone. It ignores the lock.
  const auto withMatrix = [](std::string matrix) {
    return [matrix](EngineRun& run, auto&) { writeFile(run.matrixFile(), matrix); };
  };
  // 3 << 19 = 1572864 bytes, above the 1048576-character limit in the expected messages.
  const std::string longToken(std::size_t{3} << 19, 'x');  // 1.5 MiB
  // A refused token is quoted by its first 60 characters followed by "...", as the expected
  // messages show.
  const std::string cutQuote = "\"" + std::string(60, 'x') + "\"...";
  // A terabyte of zero bytes that takes no room on disk: refused after its first mebibyte.
  const auto sparse = [](const fs::path& path) {
    writeFile(path, "");
    // resize_file to 1 << 40 leaves a hole, so the file takes no room on filesystems that keep
    // holes. The empty write first creates the file or truncates it.
    fs::resize_file(path, std::uintmax_t{1} << 40);
  };
  std::string zeros;
  // Sixty NUL bytes as the refusal shows them: each is escaped to the four characters \x00.
  for (int i = 0; i < 60; ++i) zeros += "\\x00";
  const Case cases[] = {
      {"matrix a named pipe", false, [](EngineRun& run, auto&) { makeFifo(run.matrixFile()); },
       [](const EngineRun& run) {
         return "cannot open the matrix file " + quotedHost(run.matrixFile()) + ": Is a named pipe, not a regular file";
       }},
      {"matrix a link to a device", false,
       [&](EngineRun& run, auto&) {
         // /dev/zero never reaches end of file, so the engine has to refuse by the kind of file
         // the link points to rather than by reading.
         fs::create_symlink("/dev/zero", run.driveC() / "data" / "zero.txt");
         usePaths(run, "C:\\data\\zero.txt", "C:\\data\\result.txt");
       },
       [](const EngineRun& run) {
         return "cannot open the matrix file " + quotedHost(run.driveC() / "data" / "zero.txt") +
                ": Is a character device, not a regular file";
       }},
      {"paths run file a named pipe", false,
       [](EngineRun& run, auto&) { makeFifo(run.driveC() / "outinfo.txt"); },
       [](const EngineRun& run) {
         return "cannot open " + run.pathsRunFileLabel() +
                ": Is a named pipe, not a regular file; choose the input and result files in the front end, or "
                "write the file by hand";
       }},
      {"dimensions run file a named pipe", false,
       [](EngineRun& run, auto&) { makeFifo(run.driveC() / "doutinfo.txt"); },
       [](const EngineRun& run) {
         return "cannot open " + run.dimensionsRunFileLabel() +
                ": Is a named pipe, not a regular file; enter the number of genes and samples in the front end, or "
                "write the file by hand";
       }},
      {"result a named pipe", false, [](EngineRun& run, auto&) { makeFifo(run.resultFile()); },
       [](const EngineRun& run) {
         return "cannot create the result file " + quotedHost(run.resultFile()) + ": Is a named pipe, not a regular file";
       }},
      {"result a device", false,
       [&](EngineRun& run, auto&) { usePaths(run, "C:\\data\\matrix.txt", "/dev/null"); },
       [](const EngineRun&) {
         // /dev/null lies outside driveC, so the refusal quotes the path exactly as it was given.
         return std::string("cannot create the result file \"/dev/null\": Is a character device, not a regular file");
       }},
      {"result a socket", false,
       [](EngineRun& run, auto&) {
         // bind fails on an existing path, and an earlier result has already been written there.
         fs::remove(run.resultFile());
         makeSocket(run.resultFile());
       },
       [](const EngineRun& run) {
         return "cannot create the result file " + quotedHost(run.resultFile()) + ": Is a socket, not a regular file";
       }},
      {"listing a link to a device", true,
       [](EngineRun& run, auto&) {
         // create_symlink fails if the path exists, so the earlier listing is removed first.
         fs::remove(run.listingFile());
         fs::create_symlink("/dev/null", run.listingFile());
       },
       [](const EngineRun&) {
         return std::string(
             "cannot create the cluster listing \"outputcluster.txt\": Is a character device, not a regular file");
       }},
      {"result the engine's own standard output", false,
       [&](EngineRun& run, auto&) { usePaths(run, "C:\\data\\matrix.txt", "/dev/stdout"); },
       [](const EngineRun&) {
         // /dev/stdout in the engine names its console. The expected message calls it the engine's
         // own standard output, not a device or a pipe.
         return std::string("cannot create the result file \"/dev/stdout\": Is the engine's own standard output");
       }},
      {"listing a link to the paths run file", true,
       [](EngineRun& run, auto&) {
         fs::remove(run.listingFile());
         // Writing the listing through this link would overwrite the paths run file.
         fs::create_symlink(run.driveC() / "outinfo.txt", run.listingFile());
       },
       [](const EngineRun&) { return "the cluster listing \"outputcluster.txt\" is the run file c:\\outinfo.txt" + ListingOverRunFile; }},
      {"listing a hard link to the dimensions run file", true,
       [](EngineRun& run, auto&) {
         fs::remove(run.listingFile());
         // A hard link gives the listing and the dimensions run file one inode with no link to
         // follow, so the two paths look unrelated by their text.
         fs::create_hard_link(run.driveC() / "doutinfo.txt", run.listingFile());
       },
       [](const EngineRun&) { return "the cluster listing \"outputcluster.txt\" is the run file c:\\doutinfo.txt" + ListingOverRunFile; }},
      {"result the listing, both new", true,
       [&](EngineRun& run, auto&) {
         // With the listing removed, neither file exists yet; the clash still has to be found from
         // the paths alone.
         fs::remove(run.listingFile());
         usePaths(run, "C:\\data\\matrix.txt", run.listingFile().string());
       },
       [](const EngineRun& run) {
         return "the result file " + quotedHost(run.listingFile()) +
                " is the cluster listing outputcluster.txt of the working folder; choose another result file";
       }},
      {"result being written by another engine", false,
       [](EngineRun& run, auto& lock) { lock.emplace(run.resultFile()); },
       [](const EngineRun& run) {
         return "another engine is writing the result file " + quotedHost(run.resultFile()) + "; wait for it to end";
       }},
      {"listing being written by another engine", true,
       [](EngineRun& run, auto& lock) { lock.emplace(run.listingFile()); },
       [](const EngineRun&) {
         return std::string(
             "another engine is writing the cluster listing \"outputcluster.txt\" in this folder; wait for it to end");
       }},
      {"matrix path without a dot joined with the result path", false,
       [&](EngineRun& run, auto&) { usePaths(run, "C:\\data\\matrix", "C:\\data\\result.txt"); },
       [](const EngineRun& run) {
         // The run file line "C:\data\matrix" has no '.' in its first piece, so it is joined with
         // the next line up to "result.txt". The refused path therefore has a "matrix C:" folder
         // in it.
         return "cannot open the matrix file " + quotedHost(run.driveC() / "data" / "matrix C:" / "data" / "result.txt") +
                ": No such file or directory; this path was joined from 2 blank-separated pieces of c:\\outinfo.txt: "
                "a path ends with its first piece that holds a '.'";
       }},
      {"value with control bytes", false, withMatrix(crlf("g1\t\x1b]0;owned\x07\ng2\t1\n")),
       [=](const EngineRun& run) {
         // The escape and bell bytes in the value are printed as \x escapes, so they never reach
         // the terminal raw.
         return "matrix file " + quotedHost(run.matrixFile()) +
                ": row 1 (gene \"g1\"), sample 1: \"\\x1b]0;owned\\x07\" is not a number" + RowHint;
       }},
      {"gene name with control bytes and a right-to-left override", false,
       withMatrix(crlf("g\x1b[2J\xe2\x80\xaeone\tNA\n")),
       [=](const EngineRun& run) {
         // The name is refused for its "NA" value. The quoted gene name shows each control byte
         // and each byte of the override escaped in turn.
         return "matrix file " + quotedHost(run.matrixFile()) +
                ": row 1 (gene \"g\\x1b[2J\\xe2\\x80\\xaeone\"), sample 1: \"NA\" is not a number" + RowHint;
       }},
      {"value longer than a mebibyte", false, withMatrix("g1\t" + longToken + "\r\n"),
       [=](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) + ": row 1 (gene \"g1\"), sample 1: " + cutQuote +
                " is longer than 1048576 characters" + RowHint;
       }},
      {"gene name longer than a mebibyte", false, withMatrix(longToken + "\t1\r\n"),
       [=](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) + ": row 1: the gene name " + cutQuote +
                " is longer than 1048576 characters" + RowHint;
       }},
      {"matrix a sparse terabyte", false, [=](EngineRun& run, auto&) { sparse(run.matrixFile()); },
       [=](const EngineRun& run) {
         // All-zero bytes hold no tab or line end, so the first mebibyte is taken as a gene name
         // and cut to 60 escaped NULs.
         return "matrix file " + quotedHost(run.matrixFile()) + ": row 1: the gene name \"" + zeros +
                "\"... is longer than 1048576 characters" + RowHint;
       }},
      {"dimensions run file a sparse terabyte", false,
       [=](EngineRun& run, auto&) { sparse(run.driveC() / "doutinfo.txt"); },
       [=](const EngineRun& run) {
         return run.dimensionsRunFileLabel() + ": the gene count (line 1) \"" + zeros + "\"... is not a whole number";
       }},
      {"paths run file a sparse terabyte", false,
       [=](EngineRun& run, auto&) { sparse(run.driveC() / "outinfo.txt"); },
       [](const EngineRun&) {
         std::string quoted = "\"";
         for (int i = 0; i < 4096; ++i) quoted += "\\x00";
         // Here the matrix path read from the zeros is quoted up to 4096 bytes before the cut,
         // unlike the 60 of matrix tokens.
         return "cannot open the matrix file " + quoted + "\"...: No such file or directory";
       }},
      {"sample count that numbered genes' lines cannot hold", false,
       [](EngineRun& run, auto&) {
         // Numeric gene names and three values per line, against a dimensions file that says 2
         // samples. The refusal names the count that every line actually holds.
         writeFile(run.matrixFile(), crlf("101\t1.5\t2\t3\n102\t4\t5\t6\n103\t7\t8\t9\n104\t1\t2\t3\n105\t4\t5\t6\n"));
         // Five genes and two samples.
         run.writeDimensionsRunFile(crlf("5\n2\n"));
       },
       [](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) +
                ": every line of the matrix holds a name and 3 values, but the dimensions run file gives 2 samples; "
                "correct the sample count";
       }},
      {"gene count with a control byte", false,
       [](EngineRun& run, auto&) { run.writeDimensionsRunFile("5\x1b\r\n1\r\n"); },
       [](const EngineRun& run) {
         return run.dimensionsRunFileLabel() + ": the gene count (line 1) \"5\\x1b\" is not a whole number";
       }},
  };
  for (const Case& c : cases) {
    for (const Engine& e : Engines) {
      if (c.needsListing && !e.writesListing) continue;
      SCOPED_TRACE(c.what + ", " + e.name);
      EngineRun run;
      // Every case starts from five genes and one sample; setUp then changes only what the case
      // needs.
      run.prepare(FiveGenes, 5, 1);
      // Earlier outputs are in place, so the check covers replacing files, not only creating them.
      writeFile(run.resultFile(), EarlierResult);
      writeFile(run.listingFile(), EarlierListing);
      std::optional<HeldLock> lock;
      c.setUp(run, lock);
      // Taken after setUp, so the pipe, socket, link and lock cases compare against what the case
      // made.
      const std::map<fs::path, std::string> before = contentsOf(filesOf(run));

      const ProgramResult refused = run.run(e.program, e.answers);
      EXPECT_EQ(refused.exitCode, 1);
      // stderr must hold exactly one line: the engine's name, the message and a newline.
      EXPECT_EQ(refused.err, e.name + ": " + c.message(run) + "\n");
      // Besides bytes, this catches a kind that changed or an ".incomplete" file that appeared.
      EXPECT_EQ(contentsOf(filesOf(run)), before);
    }
  }
}

namespace {

// An engine started with its answers still to come, its console a pipe this test reads: it
// runs up to its first prompt and waits there, holding every file it has reserved so far.
class RunningEngine {
 public:
  // `fileSizeLimit` bytes at most per file it writes.
  RunningEngine(const Engine& engine, const EngineRun& run, rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::signal(SIGPIPE, SIG_IGN);  // an engine that ended early fails the test, not the test program
    int answers[2];
    int console[2];
    // Index 0 of each pair is the read end and index 1 the write end.
    if (::pipe(answers) != 0 || ::pipe(console) != 0) throw std::runtime_error("pipe failed");
    const testsupport::Environment environment = run.environment();
    pid_ = ::fork();
    // In the child, standard input reads the answers, and standard output and standard error share
    // one console pipe. end() therefore returns all text in out and leaves err empty.
    if (pid_ == 0) {
      ::dup2(answers[0], 0);
      ::dup2(console[1], 1);
      ::dup2(console[1], 2);
      // Every original end is closed after dup2. A write end of answers left open in the child
      // would keep the engine from ever seeing end of input.
      for (int end : {answers[0], answers[1], console[0], console[1]}) ::close(end);
      // The limit applies to the engine alone. The "a file size limit" case passes 65536 to cut
      // the listing of 20000 genes short.
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      testsupport::execProgram(engine.program, run.work(), environment);
    }
    ::close(answers[0]);
    ::close(console[1]);
    // The parent keeps only the answers write end and the console read end, so the console reaches
    // end of file once the engine has ended.
    answers_ = answers[1];
    console_ = console[0];
  }

  // Reads the console until it ends with `text`, or the engine ends.
  void waitFor(const std::string& text) {
    // read blocks until text arrives. It returns 0 when the engine has closed the console, which
    // ends the loop even when the text never came.
    while (!console_text_.ends_with(text) && readConsole()) {
    }
    EXPECT_TRUE(console_text_.ends_with(text)) << console_text_;
  }
  // Sends the answers and ends the console input.
  void answer(const std::string& answers) {
    EXPECT_EQ(::write(answers_, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    ::close(std::exchange(answers_, -1));
  }
  // The reader of the console goes away, as `head` does once it has its lines.
  void closeConsole() { ::close(std::exchange(console_, -1)); }
  void signal(int signal) const { ::kill(pid_, signal); }
  bool ended() const {
    siginfo_t info{};
    // WNOHANG leaves si_pid 0 while the engine still runs. WNOWAIT leaves it unreaped, so end()
    // can still collect its status.
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
  }

  // Lets the engine end and hands back its exit status and console.
  ProgramResult end() {
    // An engine still reading gets end of input rather than waiting on the test.
    if (answers_ >= 0) ::close(answers_);
    // The console is drained to end of file, so an engine blocked on a full pipe can finish before
    // waitpid.
    while (console_ >= 0 && readConsole()) {
    }
    if (console_ >= 0) ::close(console_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Death by a signal is reported as 128 plus the signal number; the interruption cases list
    // their exit codes in that form.
    return ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), console_text_, ""};
  }

 private:
  bool readConsole() {
    char block[4096];
    // Returns false on end of file or on an error; either one stops both loops that call it.
    const ssize_t count = ::read(console_, block, sizeof block);
    if (count > 0) console_text_.append(block, static_cast<std::size_t>(count));
    return count > 0;
  }

  pid_t pid_ = -1;
  int answers_ = -1;
  int console_ = -1;
  std::string console_text_;
};

}  // namespace

TEST(GuardedFiles, TwoEnginesOnOneFolderOrOneResultFileLeaveTheWholeOutputOfOne) {
  // The outputs of birch run alone, to compare with.
  EngineRun alone;
  alone.prepare(FiveGenes, 5, 1);
  // The outputs of an undisturbed birch run, to compare the guarded run against.
  ASSERT_EQ(alone.run(engine("birch").program, "1\n2\n").exitCode, 0);

  // birch waits at its first prompt holding its result file and its listing.
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  RunningEngine birch(engine("birch"), run);
  // Up to this prompt birch has reserved its outputs. varnek and korrin run while it waits here.
  birch.waitFor("Enter threshold distance \n");

  // varnek from the same folder, with run files of its own, meets the listing.
  EngineRun sameFolder;
  sameFolder.prepare(FiveGenes, 5, 1);
  // Same working folder, hence the same outputcluster.txt, but the run files of sameFolder.
  const ProgramResult varnek = testsupport::runProgram(engine("varnek").program, "100\n", run.work(),
                                                       sameFolder.environment());
  EXPECT_EQ(varnek.exitCode, 1);
  EXPECT_EQ(varnek.err,
            "varnek: another engine is writing the cluster listing \"outputcluster.txt\" in this folder; wait for it "
            "to end\n");

  // korrin from another folder, with the same run files, meets the result file.
  EngineRun otherFolder;
  // Another working folder, but the environment of run, whose run files name the same result file.
  const ProgramResult korrin = testsupport::runProgram(engine("korrin").program, "2\n", otherFolder.work(),
                                                       run.environment());
  EXPECT_EQ(korrin.exitCode, 1);
  EXPECT_EQ(korrin.err,
            "korrin: another engine is writing the result file " + quotedHost(run.resultFile()) + "; wait for it to end\n");

  // The refusals must leave birch free to finish. Both of its outputs must then match the run made
  // alone.
  birch.answer("1\n2\n");
  const ProgramResult ended = birch.end();
  EXPECT_EQ(ended.exitCode, 0) << ended.out;
  EXPECT_EQ(run.result(), alone.result());
  EXPECT_EQ(run.listing(), alone.listing());
}

TEST(GuardedFiles, AnswersBeyondTheRangeOrUnprintableAreAskedAgain) {
  struct Case {
    std::string engine;
    int geneCount;
    std::string answers;
    std::string console;
    std::string plainAnswers;  // the same run answered at once, for the files it writes
  };
  // The console text every birch case starts with.
  const std::string birchPrompts = "Enter threshold distance \nEnter minimum number of cluster\n";
  const std::string clusterPrompt = "Enter number of cluster\n";
  const std::string birchMost = "\"32768\" is too many; the minimum number of clusters is from 1 to 32767; please "
                                "answer again.\nEnter minimum number of cluster\n";
  // Each case is refused, asked again, then answered. For 40000 genes, korrin's range grows to the
  // gene count.
  const Case cases[] = {
      {"birch", 5, "1\n2147483647\n32768\n2\n",
       birchPrompts +
           "\"2147483647\" is too many; the minimum number of clusters is from 1 to 32767; please answer again.\n"
           "Enter minimum number of cluster\n" +
           birchMost + "Clustering started\n",
       "1\n2\n"},
      // As many as 32767 headings are written, nearly all of them bare, as birch's rules say.
      {"birch", 5, "1\n32767\n", birchPrompts + "Clustering started\n", "1\n32767\n"},
      {"korrin", 5, "2147483647\n2\n",
       clusterPrompt + "\"2147483647\" is too many; the number of clusters is from 1 to 32767; please answer again.\n" +
           clusterPrompt,
       "2\n"},
      {"korrin", 40000, "40001\n1\n",
       clusterPrompt + "\"40001\" is too many; the number of clusters is from 1 to 40000; please answer again.\n" +
           clusterPrompt,
       "1\n"},
      {"varnek", 5, "\x1b[2J\n100\n",
       "Enter distance threshold\n\"\\x1b[2J\" is not a number; please answer again.\nEnter distance threshold\n"
       "Clustering started\nmini=0\tminj=1\tval=81.000000\n",
       "100\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine + " " + c.answers);
    std::string matrix = FiveGenes;
    if (c.geneCount != 5) {
      matrix.clear();
      // Genes are named g1 onward, with value i % 7, a space separator and bare "\n" line ends.
      for (int i = 0; i < c.geneCount; ++i) matrix += "g" + std::to_string(i + 1) + " " + std::to_string(i % 7) + "\n";
    }
    EngineRun asked;
    asked.prepare(matrix, c.geneCount, 1);
    const ProgramResult ended = asked.run(engine(c.engine).program, c.answers);
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_EQ(ended.out, c.console);
    EngineRun plain;
    plain.prepare(matrix, c.geneCount, 1);
    // The same run answered only with the accepted answers. Equal files show that the refused
    // answers left no trace.
    ASSERT_EQ(plain.run(engine(c.engine).program, c.plainAnswers).exitCode, 0);
    EXPECT_EQ(asked.result(), plain.result());
    // korrin writes no listing, so only its result is compared.
    if (engine(c.engine).writesListing) {
      EXPECT_EQ(asked.listing(), plain.listing());
    }
  }
}

TEST(GuardedFiles, AClosedStandardStreamNeverLetsConsoleTextIntoAFile) {
  struct Case {
    std::string engine;
    int closed;
    std::string matrix;
    int exitCode;
  };
  const Case cases[] = {
      {"korrin", 1, FiveGenes, 0},
      {"birch", 1, FiveGenes, 0},
      // The refusal has nowhere to go; it must not land in the result file.
      {"cure", 2, crlf("g1\tNA\n"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine + " without descriptor " + std::to_string(c.closed));
    EngineRun closed;
    closed.prepare(c.matrix, 5, 1);
    // The last argument names the descriptor closed in the engine, here 1 or 2.
    const ProgramResult ended = closed.run(engine(c.engine).program, engine(c.engine).answers, {c.closed});
    EXPECT_EQ(ended.exitCode, c.exitCode);
    // With that descriptor closed, a file the engine opens may take its number, since new
    // descriptors take the lowest free one. The empty capture shows no console text went there,
    // and the output comparison below shows none went into a file.
    EXPECT_EQ(c.closed == 1 ? ended.out : ended.err, "");
    EngineRun open;
    open.prepare(c.matrix, 5, 1);
    // An open run must end the same way, so that the outputs compare like with like.
    EXPECT_EQ(open.run(engine(c.engine).program, engine(c.engine).answers).exitCode, c.exitCode);
    EXPECT_EQ(outputsOf(closed), outputsOf(open));
  }
}

namespace {

// Genes of 20 samples each; 20000 of them make a listing of some megabytes, written long enough
// to be interrupted.
std::string manyGenes(int geneCount) {
  // Each line is the gene name and 20 values, separated by spaces, with CRLF line ends.
  std::string matrix;
  for (int gene = 0; gene < geneCount; ++gene) {
    matrix += "g" + std::to_string(gene);
    // A value is (gene * 7 + sample * 13) % 101 plus ".25"; gene 1, sample 2 gives 7 + 26 = 33, so
    // "33.25".
    for (int sample = 0; sample < 20; ++sample) matrix += " " + std::to_string((gene * 7 + sample * 13) % 101) + ".25";
    matrix += "\r\n";
  }
  return matrix;
}

// Waits until an output is being written, or the engine has ended.
void waitForWriting(const RunningEngine& running, const EngineRun& run) {
  const auto writing = [](const fs::path& output) {
    std::error_code absent;
    // The error_code overload returns an error instead of throwing while the ".incomplete" file
    // does not exist yet.
    const std::uintmax_t size = fs::file_size(output.string() + ".incomplete", absent);
    return !absent && size > 0;
  };
  while (!running.ended() && !writing(run.resultFile()) && !writing(run.listingFile())) ::usleep(100);
}

}  // namespace

TEST(GuardedFiles, AnInterruptedRunLeavesTheEarlierOutputsOrTheWholeNewOnes) {
  // Earlier: both outputs keep their earlier bytes. Whole: they match an uninterrupted run.
  // EarlierOrWhole: each output holds one of the two.
  enum class Outputs { Earlier, Whole, EarlierOrWhole };
  struct Case {
    std::string what;
    std::string engine;
    int geneCount;         // 5: FiveGenes, else manyGenes
    std::string answers;   // sent at once, before the interruption
    std::string waitFor;   // console text the interruption waits for
    std::function<void(RunningEngine&, const EngineRun&)> interrupt;
    std::vector<int> exitCodes;
    Outputs outputs;
    std::string lastConsoleLine;  // checked when given
    rlim_t fileSizeLimit = RLIM_INFINITY;
  };
  // Signals right after the console text is seen, or at once when there is no text to wait for.
  const auto send = [](int signal) { return [signal](RunningEngine& running, const EngineRun&) { running.signal(signal); }; };
  const auto sendWhileWriting = [](int signal) {
    return [signal](RunningEngine& running, const EngineRun& run) {
      waitForWriting(running, run);
      running.signal(signal);
    };
  };
  // The file size limit interrupts the run by itself.
  const auto nothing = [](RunningEngine&, const EngineRun&) {};
  // A signal sent while writing may come after the engine has already ended, so 0 is accepted
  // alongside the signal's code.
  const Case cases[] = {
      {"Ctrl-C at the prompt", "tolvar", 5, "", "Enter number of cluster\n", send(SIGINT), {128 + SIGINT}, Outputs::Earlier, ""},
      {"terminal closed at the prompt", "korrin", 5, "", "Enter number of cluster\n", send(SIGHUP), {128 + SIGHUP},
       Outputs::Earlier, ""},
      {"terminal closed at the prompt", "birch", 5, "", "Enter threshold distance \n", send(SIGHUP), {128 + SIGHUP},
       Outputs::Earlier, ""},
      {"SIGTERM while clustering", "varnek", 2000, "1e300\n", "Clustering started\n", send(SIGTERM), {128 + SIGTERM},
       Outputs::Earlier, ""},
      {"SIGTERM while writing", "birch", 20000, "1e9\n1\n", "", sendWhileWriting(SIGTERM), {0, 128 + SIGTERM},
       Outputs::EarlierOrWhole, ""},
      {"SIGKILL while writing", "birch", 20000, "1e9\n1\n", "", sendWhileWriting(SIGKILL), {0, 128 + SIGKILL},
       Outputs::EarlierOrWhole, ""},
      {"a file size limit", "birch", 20000, "1e9\n1\n", "", nothing, {1}, Outputs::Earlier, "File too large", 65536},
      {"the console pipe closing", "varnek", 5, "100\n", "",
       [](RunningEngine& running, const EngineRun&) { running.closeConsole(); }, {0}, Outputs::Whole, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + ", " + c.engine);
    const std::string matrix = c.geneCount == 5 ? FiveGenes : manyGenes(c.geneCount);
    const auto prepare = [&](EngineRun& run) {
      // manyGenes always writes 20 samples per gene.
      run.prepare(matrix, c.geneCount, c.geneCount == 5 ? 1 : 20);
      writeFile(run.resultFile(), EarlierResult);
      writeFile(run.listingFile(), EarlierListing);
    };
    EngineRun whole;
    prepare(whole);
    // The uninterrupted reference is needed only when the new outputs may appear.
    if (c.outputs != Outputs::Earlier) {
      ASSERT_EQ(whole.run(engine(c.engine).program, c.answers).exitCode, 0);
    }
    const std::pair<std::string, std::string> earlier{EarlierResult, EarlierListing};

    EngineRun run;
    prepare(run);
    const std::map<fs::path, std::string> inputs = contentsOf(inputFilesOf(run));
    // The limit applies to the interrupted run only; the reference run above has none.
    RunningEngine running(engine(c.engine), run, c.fileSizeLimit);
    // Answers go first, and all at once, before the wait for console text and the interruption.
    if (!c.answers.empty()) running.answer(c.answers);
    if (!c.waitFor.empty()) running.waitFor(c.waitFor);
    c.interrupt(running, run);
    const ProgramResult ended = running.end();

    EXPECT_NE(std::find(c.exitCodes.begin(), c.exitCodes.end(), ended.exitCode), c.exitCodes.end()) << ended.exitCode;
    if (!c.lastConsoleLine.empty()) {
      EXPECT_TRUE(ended.out.ends_with(c.lastConsoleLine + "\n")) << ended.out;
    }
    // Whatever stops the run, the inputs keep their bytes.
    EXPECT_EQ(contentsOf(inputFilesOf(run)), inputs);
    const std::pair<std::string, std::string> outputs = outputsOf(run);
    if (c.outputs == Outputs::Earlier) {
      EXPECT_EQ(outputs, earlier);
    }
    if (c.outputs == Outputs::Whole) {
      EXPECT_EQ(outputs, outputsOf(whole));
    }
    if (c.outputs == Outputs::EarlierOrWhole) {
      EXPECT_TRUE(outputs.first == EarlierResult || outputs.first == whole.result());
      EXPECT_TRUE(outputs.second == EarlierListing || outputs.second == whole.listing());
      // Put in place result first: a new listing never comes with the earlier result.
      EXPECT_FALSE(outputs.second != EarlierListing && outputs.first == EarlierResult);
    }
    // Apart from SIGKILL, every ending must clean up its ".incomplete" files.
    if (ended.exitCode != 128 + SIGKILL) {
      EXPECT_FALSE(run.leftIncompleteFiles());
      continue;
    }
    // A run killed outright may leave its incomplete files; the next run replaces them.
    ASSERT_EQ(run.run(engine(c.engine).program, c.answers).exitCode, 0);
    EXPECT_EQ(outputsOf(run), outputsOf(whole));
    EXPECT_FALSE(run.leftIncompleteFiles());
  }
}

TEST(GuardedFiles, AResultPathThatComesToNameTheMatrixWhileTheEngineWaitsIsRefusedAtTheEnd) {
  struct Case {
    std::string what;
    std::function<void(const EngineRun&)> change;
  };
  const Case cases[] = {
      {"a link to the matrix put in its place",
       [](const EngineRun& run) {
         fs::remove(run.resultFile());
         // The result path now leads to the matrix, after the engine made its checks at start.
         fs::create_symlink(run.matrixFile(), run.resultFile());
       }},
      {"the matrix moved onto its name", [](const EngineRun& run) { fs::rename(run.matrixFile(), run.resultFile()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineRun run;
    run.prepare(FiveGenes, 5, 1);
    writeFile(run.resultFile(), EarlierResult);
    writeFile(run.listingFile(), EarlierListing);
    RunningEngine tolvar(engine("tolvar"), run);
    // tolvar has started and is waiting; the change happens before its answer.
    tolvar.waitFor("Enter number of cluster\n");
    c.change(run);
    tolvar.answer("1\n");
    const ProgramResult ended = tolvar.end();
    EXPECT_EQ(ended.exitCode, 1);
    // The refusal arrives on the shared console, after the prompt text.
    EXPECT_TRUE(ended.out.ends_with("tolvar: the result file " + quotedHost(run.resultFile()) +
                                    " is the matrix file itself; choose another result file so that the matrix is "
                                    "not overwritten\n"))
        << ended.out;
    // In both cases, the result path still holds the matrix's bytes untouched.
    EXPECT_EQ(readFile(run.resultFile()), FiveGenes);
    EXPECT_EQ(run.listing(), EarlierListing);
    EXPECT_FALSE(run.leftIncompleteFiles());
  }

  // A result path that is a link keeps the link; the file it names gets the result.
  EngineRun plain;
  plain.prepare(FiveGenes, 5, 1);
  ASSERT_EQ(plain.run(engine("varnek").program, "100\n").exitCode, 0);
  EngineRun linked;
  linked.prepare(FiveGenes, 5, 1);
  writeFile(linked.driveC() / "data" / "named.txt", EarlierResult);
  // A relative target, resolved against the link's own folder, which is data.
  fs::create_symlink("named.txt", linked.resultFile());
  ASSERT_EQ(linked.run(engine("varnek").program, "100\n").exitCode, 0);
  // Writing replaced the file the link names, not the link itself.
  EXPECT_TRUE(fs::is_symlink(linked.resultFile()));
  EXPECT_EQ(readFile(linked.driveC() / "data" / "named.txt"), plain.result());
}
