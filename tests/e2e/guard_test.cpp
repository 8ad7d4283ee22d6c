// The six built engines guarding their files: inputs and outputs that are no regular files,
// files another engine is writing, tokens too long or unprintable, answers no matrix needs and
// closed standard descriptors. Every refusal is checked for its message and exit status, every
// input for keeping its bytes (and a pipe for staying a pipe), and an output the refusal comes
// before for keeping its bytes too. No case can hang: the test support ends a blocked engine.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <csignal>
#include <map>
#include <optional>
#include <string>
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

// One built engine as the tests drive it: refusals are expected on standard error as its name, a
// colon and a blank, then the message; answers are what standard input gets when a run should end
// well.
struct Engine {
  std::string name;
  std::string program;
  std::string answers;  // a run of FiveGenes to a good end
  // False only for korrin in the table below; cases that need a listing are skipped for it, and
  // listings are compared only when this holds.
  bool writesListing;
};

// Six engines; birch takes two answers on separate lines, cure three numbers on one line.
const Engine Engines[] = {
    {"varnek", VARNEK_PATH, "100\n", true}, {"tolvar", TOLVAR_PATH, "1\n", true},
    {"korrin", KORRIN_PATH, "2\n", false},  {"cure", CURE_PATH, "1 0.5 10\n", true},
    {"sting", STING_PATH, "1\n", true},     {"birch", BIRCH_PATH, "1\n2\n", true},
};

// Linear search by name; an unknown name throws instead of returning a reference to nothing, so a
// misspelt engine fails the test at once.
const Engine& engine(const std::string& name) {
  for (const Engine& e : Engines) {
    if (e.name == name) return e;
  }
  throw std::runtime_error("no engine " + name);
}

// Five genes with one sample each, CRLF-ended like the other files handed to the engines here.
const std::string FiveGenes = crlf("g1\t0\ng2\t1\ng3\t5\ng4\t6\ng5\t20\n");
// Written into the result file before every refused run, so the check after the run can tell
// whether the engine emptied it.
const std::string EarlierResult = "result of an earlier run\r\n";
const std::string EarlierListing = "listing of an earlier run\r\n";
// Every refusal about a matrix row ends with this hint.
const std::string RowHint = "; every row must be a gene name followed by one number per sample";

// What each input holds before a run: its bytes when it is a regular file (its size when it is
// a sparse one too large to read), else its kind.
std::map<fs::path, std::string> inputsOf(const EngineRun& run) {
  // A snapshot taken before and after each refused run and compared whole. A pipe is recorded by
  // kind and never read, which would block, so a pipe that stays a pipe compares equal. A sparse
  // terabyte (1 << 40 = 1099511627776 bytes, above 1 << 30) is recorded as "size 1099511627776"
  // instead of read into memory.
  std::map<fs::path, std::string> inputs;
  // The two run files on drive C and the matrix the engine is told to read.
  for (const fs::path& input : {run.driveC() / "outinfo.txt", run.driveC() / "doutinfo.txt", run.matrixFile()}) {
    const fs::file_status status = fs::status(input);
    // fs::status follows links, so a missing input or a link to a device shows up here as its
    // kind, not its bytes.
    if (!fs::is_regular_file(status)) {
      inputs[input] = "kind " + std::to_string(int(status.type()));
    } else if (fs::file_size(input) > (std::uintmax_t{1} << 30)) {
      inputs[input] = "size " + std::to_string(fs::file_size(input));
    } else {
      inputs[input] = readFile(input);
    }
  }
  return inputs;
}

void makeFifo(const fs::path& path) {
  // mkfifo fails with EEXIST on an existing file, so whatever is at the path, such as the prepared
  // matrix or earlier result, is removed first.
  fs::remove(path);
  // A failed ASSERT returns only from this helper; the fatal failure is still recorded on the
  // test.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
}

// A socket bound to `path`; it stays a socket on disk after the descriptor is closed.
void makeSocket(const fs::path& path) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so that the terminating null byte strcpy writes also fits in sun_path.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  // bind is what creates the socket file; closing the descriptor afterwards leaves that file in
  // place.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(s);
}

// An exclusive lock on `path` held by this test process, as another engine would hold it.
struct HeldLock {
  // O_CLOEXEC keeps this descriptor out of any engine started while the lock is held. LOCK_NB
  // makes the lock fail at once rather than wait if something already holds it. EXPECT is used
  // because a fatal assertion cannot return from a constructor.
  explicit HeldLock(const fs::path& path) : descriptor(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the descriptor releases the lock.
  ~HeldLock() { ::close(descriptor); }
  // Copying is deleted so the descriptor is closed, and the lock released, exactly once.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  int descriptor;
};

}  // namespace

TEST(GuardedFiles, EveryEngineRefusesWhatItCannotSafelyReadOrWriteAndKeepsItsInputs) {
  struct Case {
    std::string what;
    bool needsListing;  // korrin writes no listing and meets no such case
    bool keepsResult;   // refused before the result file is emptied
    // Refused before the listing is emptied; false also where the set-up itself replaces the
    // listing.
    bool keepsListing;
    // Gets the prepared run and an empty lock it may fill; the lock outlives the engine run,
    // because it is destroyed only at the end of the loop iteration.
    std::function<void(EngineRun&, std::optional<HeldLock>&)> setUp;
    // Built after the run, from the run's own paths, without the engine-name prefix.
    std::function<std::string(const EngineRun&)> message;
  };
  // Rewrites the paths run file as two lines, the matrix path then the result path.
  const auto usePaths = [](EngineRun& run, const std::string& matrix, const std::string& result) {
    run.writePathsRunFile(crlf(matrix + "\n" + result + "\n"));
  };
  // The matrix text is captured by value because the returned set-up is called after this lambda
  // has returned.
  const auto withMatrix = [](std::string matrix) {
    return [matrix](EngineRun& run, auto&) { writeFile(run.matrixFile(), matrix); };
  };
  // 3 << 19 = 1572864 characters, beyond the 1048576 the engines accept in one token.
  const std::string longToken(std::size_t{3} << 19, 'x');  // 1.5 MiB
  // Long tokens are quoted by their first 60 characters and a trailing ellipsis.
  const std::string cutQuote = "\"" + std::string(60, 'x') + "\"...";
  // A terabyte of zero bytes that takes no room on disk: refused after its first mebibyte.
  const auto sparse = [](const fs::path& path) {
    writeFile(path, "");
    // Extending an empty file adds zero bytes without allocating them on disk.
    fs::resize_file(path, std::uintmax_t{1} << 40);
  };
  std::string zeros;
  // Sixty zero bytes as the messages escape them, the same 60-character cut as cutQuote.
  for (int i = 0; i < 60; ++i) zeros += "\\x00";
  const Case cases[] = {
      {"matrix a named pipe", false, true, true, [](EngineRun& run, auto&) { makeFifo(run.matrixFile()); },
       [](const EngineRun& run) {
         return "cannot open the matrix file " + quotedHost(run.matrixFile()) + ": Is a named pipe, not a regular file";
       }},
      {"matrix a link to a device", false, true, true,
       [&](EngineRun& run, auto&) {
         // The engine follows the link, so the refusal names a character device, not a link;
         // C:\data maps onto driveC()/data.
         fs::create_symlink("/dev/zero", run.driveC() / "data" / "zero.txt");
         usePaths(run, "C:\\data\\zero.txt", "C:\\data\\result.txt");
       },
       [](const EngineRun& run) {
         return "cannot open the matrix file " + quotedHost(run.driveC() / "data" / "zero.txt") +
                ": Is a character device, not a regular file";
       }},
      {"paths run file a named pipe", false, true, true,
       [](EngineRun& run, auto&) { makeFifo(run.driveC() / "outinfo.txt"); },
       [](const EngineRun& run) {
         return "cannot open " + run.pathsRunFileLabel() +
                ": Is a named pipe, not a regular file; choose the input and result files in the front end, or "
                "write the file by hand";
       }},
      {"dimensions run file a named pipe", false, true, true,
       [](EngineRun& run, auto&) { makeFifo(run.driveC() / "doutinfo.txt"); },
       [](const EngineRun& run) {
         return "cannot open " + run.dimensionsRunFileLabel() +
                ": Is a named pipe, not a regular file; enter the number of genes and samples in the front end, or "
                "write the file by hand";
       }},
      {"result a named pipe", false, false, true, [](EngineRun& run, auto&) { makeFifo(run.resultFile()); },
       [](const EngineRun& run) {
         return "cannot create the result file " + quotedHost(run.resultFile()) + ": Is a named pipe, not a regular file";
       }},
      {"result a device", false, false, true,
       [&](EngineRun& run, auto&) { usePaths(run, "C:\\data\\matrix.txt", "/dev/null"); },
       [](const EngineRun&) {
         // A result path that is no drive-C path is quoted as given.
         return std::string("cannot create the result file \"/dev/null\": Is a character device, not a regular file");
       }},
      {"result a socket", false, false, true,
       [](EngineRun& run, auto&) {
         // bind fails on an existing file, so the earlier result goes first; that is also why this
         // case cannot keep the result.
         fs::remove(run.resultFile());
         makeSocket(run.resultFile());
       },
       [](const EngineRun& run) {
         return "cannot create the result file " + quotedHost(run.resultFile()) + ": Is a socket, not a regular file";
       }},
      {"listing a link to a device", true, false, false,
       [](EngineRun& run, auto&) {
         fs::remove(run.listingFile());
         // The earlier listing is replaced by the link, hence keepsListing is false.
         fs::create_symlink("/dev/null", run.listingFile());
       },
       [](const EngineRun&) {
         return std::string(
             "cannot create the cluster listing \"outputcluster.txt\": Is a character device, not a regular file");
       }},
      {"result being written by another engine", false, true, true,
       [](EngineRun& run, auto& lock) { lock.emplace(run.resultFile()); },
       [](const EngineRun& run) {
         return "another engine is writing the result file " + quotedHost(run.resultFile()) + "; wait for it to end";
       }},
      {"listing being written by another engine", true, false, true,
       [](EngineRun& run, auto& lock) { lock.emplace(run.listingFile()); },
       [](const EngineRun&) {
         return std::string(
             "another engine is writing the cluster listing \"outputcluster.txt\" in this folder; wait for it to end");
       }},
      {"matrix path without a dot joined with the result path", false, true, true,
       [&](EngineRun& run, auto&) { usePaths(run, "C:\\data\\matrix", "C:\\data\\result.txt"); },
       [](const EngineRun& run) {
         return "cannot open the matrix file " + quotedHost(run.driveC() / "data" / "matrix C:" / "data" / "result.txt") +
                ": No such file or directory; this path was joined from 2 blank-separated pieces of c:\\outinfo.txt: "
                "a path ends with its first piece that holds a '.'";
       }},
      {"value with control bytes", false, false, false, withMatrix(crlf("g1\t\x1b]0;owned\x07\ng2\t1\n")),
       [=](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) +
                ": row 1 (gene \"g1\"), sample 1: \"\\x1b]0;owned\\x07\" is not a number" + RowHint;
       }},
      {"gene name with control bytes and a right-to-left override", false, false, false,
       withMatrix(crlf("g\x1b[2J\xe2\x80\xaeone\tNA\n")),
       [=](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) +
                ": row 1 (gene \"g\\x1b[2J\\xe2\\x80\\xaeone\"), sample 1: \"NA\" is not a number" + RowHint;
       }},
      {"value longer than a mebibyte", false, false, false, withMatrix("g1\t" + longToken + "\r\n"),
       [=](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) + ": row 1 (gene \"g1\"), sample 1: " + cutQuote +
                " is longer than 1048576 characters" + RowHint;
       }},
      {"gene name longer than a mebibyte", false, false, false, withMatrix(longToken + "\t1\r\n"),
       [=](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) + ": row 1: the gene name " + cutQuote +
                " is longer than 1048576 characters" + RowHint;
       }},
      {"matrix a sparse terabyte", false, false, false, [=](EngineRun& run, auto&) { sparse(run.matrixFile()); },
       [=](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) + ": row 1: the gene name \"" + zeros +
                "\"... is longer than 1048576 characters" + RowHint;
       }},
      {"dimensions run file a sparse terabyte", false, false, true,
       [=](EngineRun& run, auto&) { sparse(run.driveC() / "doutinfo.txt"); },
       [=](const EngineRun& run) {
         return run.dimensionsRunFileLabel() + ": the gene count (line 1) \"" + zeros + "\"... is not a whole number";
       }},
      {"paths run file a sparse terabyte", false, true, true,
       [=](EngineRun& run, auto&) { sparse(run.driveC() / "outinfo.txt"); },
       [](const EngineRun&) {
         std::string quoted = "\"";
         for (int i = 0; i < 4096; ++i) quoted += "\\x00";
         return "cannot open the matrix file " + quoted + "\"...: No such file or directory";
       }},
      {"sample count that numbered genes' lines cannot hold", false, false, false,
       [](EngineRun& run, auto&) {
         // Numeric gene names, each line holding three values, against a dimensions file that
         // declares two samples.
         writeFile(run.matrixFile(), crlf("101\t1.5\t2\t3\n102\t4\t5\t6\n103\t7\t8\t9\n104\t1\t2\t3\n105\t4\t5\t6\n"));
         run.writeDimensionsRunFile(crlf("5\n2\n"));
       },
       [](const EngineRun& run) {
         return "matrix file " + quotedHost(run.matrixFile()) +
                ": every line of the matrix holds a name and 3 values, but the dimensions run file gives 2 samples; "
                "correct the sample count";
       }},
      {"gene count with a control byte", false, false, true,
       [](EngineRun& run, auto&) { run.writeDimensionsRunFile("5\x1b\r\n1\r\n"); },
       [](const EngineRun& run) {
         return run.dimensionsRunFileLabel() + ": the gene count (line 1) \"5\\x1b\" is not a whole number";
       }},
  };
  for (const Case& c : cases) {
    for (const Engine& e : Engines) {
      // With 20 cases, two of them needing a listing, and korrin the only engine without one, this
      // loop makes 18 × 6 + 2 × 5 = 118 runs.
      if (c.needsListing && !e.writesListing) continue;
      SCOPED_TRACE(c.what + ", " + e.name);
      // A fresh sandbox for each case and engine, so no case sees another's files or locks.
      EngineRun run;
      run.prepare(FiveGenes, 5, 1);
      // The earlier outputs are written before setUp, so a set-up can still replace them with a
      // pipe, socket or link.
      writeFile(run.resultFile(), EarlierResult);
      writeFile(run.listingFile(), EarlierListing);
      // Declared before setUp and destroyed after the checks, so any lock is held for the whole
      // engine run.
      std::optional<HeldLock> lock;
      c.setUp(run, lock);
      // Taken after setUp, so the pipes and sparse files the case made are part of the baseline.
      const std::map<fs::path, std::string> inputs = inputsOf(run);

      // The engine gets its usual good answers; each case must still end in a refusal.
      const ProgramResult refused = run.run(e.program, e.answers);
      EXPECT_EQ(refused.exitCode, 1);
      // Equality with the whole of standard error proves that the one-line refusal is the only
      // thing written there.
      EXPECT_EQ(refused.err, e.name + ": " + c.message(run) + "\n");
      EXPECT_EQ(inputsOf(run), inputs);
      if (c.keepsResult) {
        EXPECT_EQ(run.result(), EarlierResult);
      }
      if (c.keepsListing) {
        EXPECT_EQ(run.listing(), EarlierListing);
      }
    }
  }
}

namespace {

// An engine started with its answers still to come: it runs up to its first prompt and waits
// there, holding every file it has created so far.
class PausedEngine {
 public:
  // Two pipes: the child's standard input reads from answers, and its standard output and standard
  // error both write into console.
  PausedEngine(const Engine& engine, const EngineRun& run, const std::string& prompt) {
    int answers[2];
    int console[2];
    if (::pipe(answers) != 0 || ::pipe(console) != 0) throw std::runtime_error("pipe failed");
    // The environment is built before fork, so the child only rewires descriptors and execs.
    const testsupport::Environment environment = run.environment();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(answers[0], 0);
      ::dup2(console[1], 1);
      ::dup2(console[1], 2);
      // The child closes every original end; otherwise its own copy of the answers write end would
      // keep it from ever seeing end of input.
      for (int end : {answers[0], answers[1], console[0], console[1]}) ::close(end);
      testsupport::execProgram(engine.program, run.work(), environment);
    }
    ::close(answers[0]);
    ::close(console[1]);
    answers_ = answers[1];
    console_ = console[0];
    // Reads until at least the prompt's length has arrived or the console ends; the engine is then
    // blocked reading its answers.
    while (console_text_.size() < prompt.size() && readConsole()) {
    }
    // Exact equality also fails if the engine printed anything beyond its first prompt.
    EXPECT_EQ(console_text_, prompt);
  }

  // Answers, lets the engine end and hands back its exit status and console.
  ProgramResult finish(const std::string& answers) {
    std::signal(SIGPIPE, SIG_IGN);  // an engine that ended early fails the test, not the test program
    EXPECT_EQ(::write(answers_, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    ::close(answers_);
    // Drains the console until the engine closes it by exiting.
    while (readConsole()) {
    }
    ::close(console_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Exit code when the engine exited, else 128 plus the signal number; standard error was merged
    // into the console, so err stays empty.
    return ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), console_text_, ""};
  }

 private:
  // Blocks until bytes arrive; returns false on end of file or on a read error.
  bool readConsole() {
    char block[4096];
    const ssize_t count = ::read(console_, block, sizeof block);
    if (count > 0) console_text_.append(block, static_cast<std::size_t>(count));
    return count > 0;
  }

  // Set by the constructor; -1 until then.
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
  // Birch run alone with its usual answers gives the outputs the contested run must equal byte for
  // byte.
  ASSERT_EQ(alone.run(engine("birch").program, "1\n2\n").exitCode, 0);

  // birch waits at its first prompt holding its result file and its listing.
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  // The prompt carries a trailing blank before its newline.
  PausedEngine birch(engine("birch"), run, "Enter threshold distance \n");

  // varnek from the same folder, with run files of its own, meets the listing.
  EngineRun sameFolder;
  sameFolder.prepare(FiveGenes, 5, 1);
  // varnek works in birch's folder but reads its own run files, so the only file they share is the
  // listing named relative to that folder.
  const ProgramResult varnek = testsupport::runProgram(engine("varnek").program, "100\n", run.work(),
                                                       sameFolder.environment());
  EXPECT_EQ(varnek.exitCode, 1);
  EXPECT_EQ(varnek.err,
            "varnek: another engine is writing the cluster listing \"outputcluster.txt\" in this folder; wait for it "
            "to end\n");

  // korrin from another folder, with the same run files, meets the result file.
  EngineRun otherFolder;
  // korrin reads birch's run files from another folder, so the shared file is the result; korrin
  // writes no listing.
  const ProgramResult korrin = testsupport::runProgram(engine("korrin").program, "2\n", otherFolder.work(),
                                                       run.environment());
  EXPECT_EQ(korrin.exitCode, 1);
  EXPECT_EQ(korrin.err,
            "korrin: another engine is writing the result file " + quotedHost(run.resultFile()) + "; wait for it to end\n");

  const ProgramResult ended = birch.finish("1\n2\n");
  EXPECT_EQ(ended.exitCode, 0) << ended.out;
  // Whole equality shows that neither refused engine wrote any byte into birch's outputs.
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
  // Birch asks for a distance, then for a minimum cluster count.
  const std::string birchPrompts = "Enter threshold distance \nEnter minimum number of cluster\n";
  const std::string clusterPrompt = "Enter number of cluster\n";
  // The retry after 32768, the first count above birch's bound of 32767.
  const std::string birchMost = "\"32768\" is too many; the minimum number of clusters is from 1 to 32767; please "
                                "answer again.\nEnter minimum number of cluster\n";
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
    // For other counts the matrix is generated: name g1 to gN, one blank, then i % 7 (the ninth
    // gene is "g9 1"), LF-ended.
    if (c.geneCount != 5) {
      matrix.clear();
      for (int i = 0; i < c.geneCount; ++i) matrix += "g" + std::to_string(i + 1) + " " + std::to_string(i % 7) + "\n";
    }
    EngineRun asked;
    asked.prepare(matrix, c.geneCount, 1);
    const ProgramResult ended = asked.run(engine(c.engine).program, c.answers);
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_EQ(ended.out, c.console);
    // A second sandbox answered at once; equal files prove that the refused answers left no trace.
    EngineRun plain;
    plain.prepare(matrix, c.geneCount, 1);
    ASSERT_EQ(plain.run(engine(c.engine).program, c.plainAnswers).exitCode, 0);
    EXPECT_EQ(asked.result(), plain.result());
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
    // The third argument lists the descriptors the engine starts without.
    const ProgramResult ended = closed.run(engine(c.engine).program, engine(c.engine).answers, {c.closed});
    EXPECT_EQ(ended.exitCode, c.exitCode);
    // Closed descriptor 1 must leave standard output empty, closed descriptor 2 standard error.
    EXPECT_EQ(c.closed == 1 ? ended.out : ended.err, "");
    EngineRun open;
    open.prepare(c.matrix, 5, 1);
    EXPECT_EQ(open.run(engine(c.engine).program, engine(c.engine).answers).exitCode, c.exitCode);
    // The same inputs with every stream open give the reference; equal files show that no console
    // text was written into the result or listing through a reused descriptor.
    EXPECT_EQ(closed.result(), open.result());
    if (engine(c.engine).writesListing) {
      EXPECT_EQ(closed.listing(), open.listing());
    }
  }
}
