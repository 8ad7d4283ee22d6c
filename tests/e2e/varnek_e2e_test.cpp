// The built varnek run as a user runs it: the threshold typed on standard input, the run files
// and the matrix on a temporary drive C, the listing in a working folder of its own. Result
// file, listing (CR LF line ends) and console text (LF) are compared byte for byte; every
// refusal is checked for its message, exit status 1 and a matrix left exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/engine_run.h"

using testsupport::crlf;
using testsupport::EngineRun;
using testsupport::ProgramResult;
using testsupport::quotedHost;
using testsupport::readFile;
using testsupport::writeFile;

namespace fs = std::filesystem;

namespace {

// Prompt is printed before each read of the threshold; Started follows only in runs that go on to
// cluster, while the refusals checked here show nothing but the prompt.
const std::string Varnek = VARNEK_PATH;
const std::string Prompt = "Enter distance threshold\n";
const std::string Started = "Clustering started\n";

// Worked example: one sample per gene, values 0, 1, 5, 6, 20; three chains, (0, 1) scores 81.
const std::string FiveGenes = crlf("g1\t0\ng2\t1\ng3\t5\ng4\t6\ng5\t20\n");
// Result rows are name, name and the cluster index from 0: after the one merge g1 to g4 share
// cluster 0 and g5 is cluster 1.
const std::string FiveGenesMerged = crlf("g1\tg1\t0\ng2\tg2\t0\ng3\tg3\t0\ng4\tg4\t0\ng5\tg5\t1\n");
// Listing headings carry a blank before the number, and each gene line lists its values with six
// decimals, each followed by a tab.
const std::string FiveGenesMergedListing = crlf(
    "Cluster 1\ng1\t0.000000\t\ng2\t1.000000\t\ng3\t5.000000\t\ng4\t6.000000\t\n"
    "Cluster 2\ng5\t20.000000\t\n");
// Without the merge the three chains stay apart as clusters 0, 1 and 2.
const std::string FiveGenesChains = crlf("g1\tg1\t0\ng2\tg2\t0\ng3\tg3\t1\ng4\tg4\t1\ng5\tg5\t2\n");
const std::string FiveGenesChainsListing = crlf(
    "Cluster 1\ng1\t0.000000\t\ng2\t1.000000\t\n"
    "Cluster 2\ng3\t5.000000\t\ng4\t6.000000\t\n"
    "Cluster 3\ng5\t20.000000\t\n");
// Console line for each pass: the two slots chosen and their score with six decimals.
const std::string FiveGenesPass = "mini=0\tminj=1\tval=81.000000\n";

// What a finished run left behind: standard output, the result file and the listing.
struct Outcome {
  std::string console;
  std::string result;
  std::string listing;
};

// Runs varnek to a good end and hands back what it printed and wrote.
Outcome runToEnd(const EngineRun& run, const std::string& answer) {
  // A good end means status 0 and nothing at all on standard error.
  const ProgramResult ended = run.run(Varnek, answer);
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_EQ(ended.err, "");
  // A missing file is replaced by marker text, so the later comparison fails with a readable value
  // instead of a read error.
  return Outcome{ended.out, fs::exists(run.resultFile()) ? run.result() : "(no result file)",
                 fs::exists(run.listingFile()) ? run.listing() : "(no listing)"};
}

// Lays out a fresh temporary drive holding the matrix and its counts, then runs to the end with
// the typed answer.
Outcome clustered(const std::string& matrix, int geneCount, int sampleCount, const std::string& answer) {
  EngineRun run;
  run.prepare(matrix, geneCount, sampleCount);
  return runToEnd(run, answer);
}

// Runs varnek expecting it to refuse with `message`; the file at `matrix` must keep every byte.
ProgramResult expectRefusal(const EngineRun& run, const std::string& answer, const std::string& message,
                            const fs::path& matrix) {
  // The matrix bytes are taken before the run so that any change, deletion or creation is caught
  // after it.
  const bool hadMatrix = fs::exists(matrix);
  const std::string before = hadMatrix ? readFile(matrix) : "";
  const ProgramResult refused = run.run(Varnek, answer);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "varnek: " + message + "\n");
  // The file must neither appear nor vanish during the refusal.
  EXPECT_EQ(fs::exists(matrix), hadMatrix);
  if (hadMatrix && fs::exists(matrix)) {
    EXPECT_EQ(readFile(matrix), before) << "the matrix was changed";
  }
  return refused;
}

// Same check against the default matrix file laid out by prepare.
ProgramResult expectRefusal(const EngineRun& run, const std::string& answer, const std::string& message) {
  return expectRefusal(run, answer, message, run.matrixFile());
}

// Tail of every message about a bad matrix value.
const std::string RowHint = "; every row must be a gene name followed by one number per sample";

}  // namespace

TEST(VarnekRun, FiveGenesMergeOncePastThresholdAndStopAtTwoClusters) {
  // The single pass scores 81: at threshold 100 it merges, leaving two clusters, so no further
  // pass runs; at 50 it does not merge and the three chains are written as they are.
  const Outcome merged = clustered(FiveGenes, 5, 1, "100\n");
  EXPECT_EQ(merged.console, Prompt + Started + FiveGenesPass);
  EXPECT_EQ(merged.result, FiveGenesMerged);
  EXPECT_EQ(merged.listing, FiveGenesMergedListing);

  const Outcome unmerged = clustered(FiveGenes, 5, 1, "50\n");
  EXPECT_EQ(unmerged.console, Prompt + Started + FiveGenesPass);
  EXPECT_EQ(unmerged.result, FiveGenesChains);
  EXPECT_EQ(unmerged.listing, FiveGenesChainsListing);
}

TEST(VarnekRun, ZeroWeightChainsAreScoredByTheUnweightedForm) {
  // One pass scores 800, within 1000, and its merge puts g1 to g4 together with g5 apart; two
  // clusters then remain and no second pass runs.
  const Outcome run = clustered(crlf("g1\t0\ng2\t0\ng3\t10\ng4\t10\ng5\t30\n"), 5, 1, "1000\n");
  EXPECT_EQ(run.console, Prompt + Started + "mini=0\tminj=1\tval=800.000000\n");
  EXPECT_EQ(run.result, FiveGenesMerged);
  EXPECT_EQ(run.listing, crlf("Cluster 1\ng1\t0.000000\t\ng2\t0.000000\t\ng3\t10.000000\t\ng4\t10.000000\t\n"
                              "Cluster 2\ng5\t30.000000\t\n"));
}

TEST(VarnekRun, TheLastSlotMovesIntoTheMergedSlotAndTheOutputFollowsTheSlots) {
  // Two pass lines and three final clusters mean four slots at first: slots 0 and 1 merge at 361,
  // the last slot with g7 moves into slot 1, and the second pass scores slots 0 and 2 at 1251.27,
  // above 500, so it stops; hence g7 is cluster 1 and g5, g6 are cluster 2.
  const Outcome run = clustered(crlf("g1\t0\ng2\t1\ng3\t10\ng4\t11\ng5\t30\ng6\t31\ng7\t50\n"), 7, 1, "500\n");
  EXPECT_EQ(run.console, Prompt + Started + "mini=0\tminj=1\tval=361.000000\nmini=0\tminj=2\tval=1251.266667\n");
  EXPECT_EQ(run.result, crlf("g1\tg1\t0\ng2\tg2\t0\ng3\tg3\t0\ng4\tg4\t0\ng7\tg7\t1\ng5\tg5\t2\ng6\tg6\t2\n"));
  EXPECT_EQ(run.listing, crlf("Cluster 1\ng1\t0.000000\t\ng2\t1.000000\t\ng3\t10.000000\t\ng4\t11.000000\t\n"
                              "Cluster 2\ng7\t50.000000\t\n"
                              "Cluster 3\ng5\t30.000000\t\ng6\t31.000000\t\n"));
}

TEST(VarnekRun, AChainMeetingAnEarlierChainStaysApartUntilMerged) {
  // One pass line and two final clusters mean three slots before it; merging slots 0 and 1 at
  // 30.25 puts g3 with g1 and g2 while g4 stays alone.
  const Outcome run = clustered(crlf("g1\t0\ng2\t2\ng3\t5\ng4\t9\n"), 4, 1, "500\n");
  EXPECT_EQ(run.console, Prompt + Started + "mini=0\tminj=1\tval=30.250000\n");
  EXPECT_EQ(run.result, crlf("g1\tg1\t0\ng2\tg2\t0\ng3\tg3\t0\ng4\tg4\t1\n"));
  EXPECT_EQ(run.listing,
            crlf("Cluster 1\ng1\t0.000000\t\ng2\t2.000000\t\ng3\t5.000000\t\nCluster 2\ng4\t9.000000\t\n"));
}

TEST(VarnekRun, TheThresholdItselfMergesAndAScoreAboveEndsAfterItsLine) {
  // A score equal to the threshold merges, a threshold just below it does not, and a negative
  // threshold keeps every chain apart while the pass line is still printed.
  const Outcome equal = clustered(FiveGenes, 5, 1, "81\n");
  EXPECT_EQ(equal.console, Prompt + Started + FiveGenesPass);
  EXPECT_EQ(equal.result, FiveGenesMerged);
  const Outcome above = clustered(FiveGenes, 5, 1, "80.99\n");
  EXPECT_EQ(above.console, Prompt + Started + FiveGenesPass);
  EXPECT_EQ(above.result, FiveGenesChains);
  const Outcome negative = clustered(FiveGenes, 5, 1, "-5\n");
  EXPECT_EQ(negative.console, Prompt + Started + FiveGenesPass);
  EXPECT_EQ(negative.result, FiveGenesChains);
  EXPECT_EQ(negative.listing, FiveGenesChainsListing);
}

TEST(VarnekRun, OfEqualBestScoresThePairMetFirstMerges) {
  // The best score 800 is met by more than one pair; the merge of slots 0 and 1 shows the pair
  // found first wins.
  const Outcome run = clustered(crlf("a\t0\nb\t0\nc\t10\nd\t10\ne\t20\nf\t20\n"), 6, 1, "1000\n");
  EXPECT_EQ(run.console, Prompt + Started + "mini=0\tminj=1\tval=800.000000\n");
  EXPECT_EQ(run.result, crlf("a\ta\t0\nb\tb\t0\nc\tc\t0\nd\td\t0\ne\te\t1\nf\tf\t1\n"));
}

TEST(VarnekRun, TwoChainsOrFewerRunNoPass) {
  // Two chains print no pass line even under a threshold of 1e300; a single gene with two samples
  // forms cluster 0 alone.
  const Outcome two = clustered(crlf("g1\t0\ng2\t1\ng3\t5\ng4\t6\n"), 4, 1, "1e300\n");
  EXPECT_EQ(two.console, Prompt + Started);
  EXPECT_EQ(two.result, crlf("g1\tg1\t0\ng2\tg2\t0\ng3\tg3\t1\ng4\tg4\t1\n"));

  const Outcome single = clustered(crlf("solo\t3.5\t-2\n"), 1, 2, "100\n");
  EXPECT_EQ(single.console, Prompt + Started);
  EXPECT_EQ(single.result, crlf("solo\tsolo\t0\n"));
  EXPECT_EQ(single.listing, crlf("Cluster 1\nsolo\t3.500000\t-2.000000\t\n"));
}

TEST(VarnekRun, GenesFartherThanInfiniteDistanceStayApartWithoutAPassLine) {
  // Three genes, yet no pass line is printed, and each gene ends as its own cluster, numbered in
  // input order.
  const Outcome run = clustered(crlf("near\t0\nfar\t1e7\nfarther\t2e7\n"), 3, 1, "1e300\n");
  EXPECT_EQ(run.console, Prompt + Started);
  EXPECT_EQ(run.result, crlf("near\tnear\t0\nfar\tfar\t1\nfarther\tfarther\t2\n"));
  EXPECT_EQ(run.listing, crlf("Cluster 1\nnear\t0.000000\t\nCluster 2\nfar\t10000000.000000\t\n"
                              "Cluster 3\nfarther\t20000000.000000\t\n"));
}

TEST(VarnekRun, ValuesAreListedWithSixDecimals) {
  // Threshold 0 with two genes, which share cluster 0; 1e-7 rounds to 0.000000, +3.25E1 reads as
  // 32.5 and .125 as 0.125.
  const Outcome run = clustered(crlf("a\t0.5\t-1234.5\t1e-7\nb\t2\t+3.25E1\t.125\n"), 2, 3, "0\n");
  EXPECT_EQ(run.console, Prompt + Started);
  EXPECT_EQ(run.result, crlf("a\ta\t0\nb\tb\t0\n"));
  EXPECT_EQ(run.listing, crlf("Cluster 1\na\t0.500000\t-1234.500000\t0.000000\t\nb\t2.000000\t32.500000\t0.125000\t\n"));
}

TEST(VarnekRun, NoSamplesMakeEveryDistanceZero) {
  // g1 and g2 link to each other, g3 and g4 to g1: chains g1 g2, g3, g4, every score 0.
  const Outcome run = clustered(crlf("g1\ng2\ng3\ng4\n"), 4, 0, "0\n");
  EXPECT_EQ(run.console, Prompt + Started + "mini=0\tminj=1\tval=0.000000\n");
  EXPECT_EQ(run.result, crlf("g1\tg1\t0\ng2\tg2\t0\ng3\tg3\t0\ng4\tg4\t1\n"));
  // With no samples each listing line holds only the name and its tab.
  EXPECT_EQ(run.listing, crlf("Cluster 1\ng1\t\ng2\t\ng3\t\nCluster 2\ng4\t\n"));
}

TEST(VarnekRun, RowsSpreadOverLinesLoadAsOneRowPerLine) {
  // Values are taken token by token whatever splits them: CR LF, LF, blanks, a tab, two blanks and
  // no final line end all yield the same five rows as FiveGenes.
  const Outcome spread = clustered("g1\r\n0 g2\r\n1\r\ng3 5 g4\t6  g5\n20", 5, 1, "100\n");
  EXPECT_EQ(spread.console, Prompt + Started + FiveGenesPass);
  EXPECT_EQ(spread.result, FiveGenesMerged);
  EXPECT_EQ(spread.listing, FiveGenesMergedListing);
}

TEST(VarnekRun, TokensAfterTheLastRowAreNeverRead) {
  // A sixth row holding NA follows the five counted rows; it is never read, so it causes no
  // refusal.
  const Outcome run = clustered(FiveGenes + "g6\tNA\tnotes\r\n", 5, 1, "100\n");
  EXPECT_EQ(run.result, FiveGenesMerged);
}

TEST(VarnekRun, LongNamesAreKeptWhole) {
  // A 300-character name must reach both files unshortened.
  const std::string longName(300, 'n');
  const Outcome run = clustered(longName + "\t1\r\nshort\t2\r\n", 2, 1, "0\n");
  EXPECT_EQ(run.result, crlf(longName + "\t" + longName + "\t0\nshort\tshort\t0\n"));
  EXPECT_EQ(run.listing, crlf("Cluster 1\n" + longName + "\t1.000000\t\nshort\t2.000000\t\n"));
}

TEST(VarnekRun, AFourLineDimensionsFileCountsOnlyItsFirstTwoLines) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  // Only the first two lines, 5 and 1, are used; the 0.5 and 3 after them change nothing.
  run.writeDimensionsRunFile(crlf("5\n1\n0.5\n3\n"));
  const Outcome outcome = runToEnd(run, "100\n");
  EXPECT_EQ(outcome.console, Prompt + Started + FiveGenesPass);
  EXPECT_EQ(outcome.result, FiveGenesMerged);
  EXPECT_EQ(outcome.listing, FiveGenesMergedListing);
}

TEST(VarnekRun, ANonNumberAnswerIsAskedAgain) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  // After "nan" is refused, the 3 on the same line is not taken as the answer: the next prompt is
  // answered by 100, whereas 3 would leave 81 unmerged and give the chains result.
  const Outcome outcome = runToEnd(run, "ten\nnan 3\n100\n");
  EXPECT_EQ(outcome.console, Prompt + "\"ten\" is not a number; please answer again.\n" + Prompt +
                                 "\"nan\" is not a number; please answer again.\n" + Prompt + Started +
                                 FiveGenesPass);
  EXPECT_EQ(outcome.result, FiveGenesMerged);
}

TEST(VarnekRunPaths, PathsWithBlanksAreReadWhole) {
  EngineRun run;
  // prepare lays out an empty default matrix; the paths run file then points to the real one in a
  // folder whose name holds a blank.
  run.prepare("", 5, 1);
  writeFile(run.driveC() / "My Data" / "set one.txt", FiveGenes);
  fs::create_directories(run.driveC() / "Results");
  run.writePathsRunFile(crlf("C:\\My Data\\set one.txt\nC:\\Results\\out 1.txt\n"));
  const Outcome outcome = runToEnd(run, "100\n");
  EXPECT_EQ(outcome.console, Prompt + Started + FiveGenesPass);
  EXPECT_EQ(readFile(run.driveC() / "Results" / "out 1.txt"), FiveGenesMerged);
  EXPECT_EQ(outcome.listing, FiveGenesMergedListing);
}

TEST(VarnekRunPaths, TwoBlanksInARowAreReadAsOne) {
  EngineRun run;
  run.prepare("", 5, 1);
  writeFile(run.driveC() / "My Data" / "set one.txt", FiveGenes);
  // A decoy under the two-blank folder name; the merged result shows the single-blank folder was
  // read instead.
  writeFile(run.driveC() / "My  Data" / "set one.txt", "not\tthis\tmatrix\r\n");
  run.writePathsRunFile(crlf("C:\\My  Data\\set one.txt\nC:\\data\\result.txt\n"));
  const Outcome outcome = runToEnd(run, "100\n");
  EXPECT_EQ(outcome.result, FiveGenesMerged);
  EXPECT_EQ(outcome.listing, FiveGenesMergedListing);
}

TEST(VarnekRunPaths, ADottedFolderEndsTheMatrixPathAndTheRestBecomesTheResultPath) {
  EngineRun run;
  run.prepare("", 5, 1);
  writeFile(run.driveC() / "data.old" / "my set.txt", FiveGenes);
  run.writePathsRunFile(crlf("C:\\data.old\\my set.txt\nC:\\out.txt\n"));
  // Usually no file is named like the cut path: refused, and the matrix is kept.
  expectRefusal(run, "100\n",
                "cannot open the matrix file " + quotedHost(run.driveC() / "data.old" / "my") +
                    ": No such file or directory",
                run.driveC() / "data.old" / "my set.txt");
  EXPECT_FALSE(fs::exists(run.driveC() / "out.txt"));

  // When one is, it is clustered and the result lands in the working folder as set.txt.
  writeFile(run.driveC() / "data.old" / "my", FiveGenes);
  const Outcome outcome = runToEnd(run, "100\n");
  EXPECT_EQ(readFile(run.work() / "set.txt"), FiveGenesMerged);
  EXPECT_EQ(outcome.listing, FiveGenesMergedListing);
  EXPECT_FALSE(fs::exists(run.driveC() / "out.txt"));
  // The file with the blank in its name is never touched.
  EXPECT_EQ(readFile(run.driveC() / "data.old" / "my set.txt"), FiveGenes);
}

TEST(VarnekRefusal, RunFilesAndMatrixThatCannotBeOpened) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  // Without the paths run file the refusal comes only after the prompt, and no result file is
  // made.
  fs::remove(run.driveC() / "outinfo.txt");
  const ProgramResult noPaths = expectRefusal(
      run, "100\n",
      "cannot open " + run.pathsRunFileLabel() +
          ": No such file or directory; choose the input and result files in the front end, or write the file by "
          "hand");
  EXPECT_EQ(noPaths.out, Prompt);
  EXPECT_FALSE(fs::exists(run.resultFile()));

  run.prepare(FiveGenes, 5, 1);
  // Same for the dimensions run file, with its own hint.
  fs::remove(run.driveC() / "doutinfo.txt");
  expectRefusal(run, "100\n",
                "cannot open " + run.dimensionsRunFileLabel() +
                    ": No such file or directory; enter the number of genes and samples in the front end, or "
                    "write the file by hand");

  run.prepare(FiveGenes, 5, 1);
  fs::remove(run.resultFile());
  // The paths run file points at a matrix that does not exist; the result file removed beforehand
  // must still be absent afterwards.
  run.writePathsRunFile(crlf("C:\\data\\absent.txt\nC:\\data\\result.txt\n"));
  expectRefusal(run, "100\n",
                "cannot open the matrix file " + quotedHost(run.driveC() / "data" / "absent.txt") +
                    ": No such file or directory");
  EXPECT_FALSE(fs::exists(run.resultFile()));
}

TEST(VarnekRefusal, AFolderWhereAFileIsReadIsRefusedByName) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  // A directory given as the matrix path is refused with the system text Is a directory.
  fs::create_directories(run.driveC() / "set.d");
  run.writePathsRunFile(crlf("C:\\set.d\nC:\\data\\result.txt\n"));
  expectRefusal(run, "100\n", "cannot open the matrix file " + quotedHost(run.driveC() / "set.d") + ": Is a directory");

  run.prepare(FiveGenes, 5, 1);
  fs::remove(run.driveC() / "doutinfo.txt");
  // The dimensions run file is replaced by a directory of the same name.
  fs::create_directories(run.driveC() / "doutinfo.txt");
  expectRefusal(run, "100\n",
                "cannot open " + run.dimensionsRunFileLabel() +
                    ": Is a directory; enter the number of genes and samples in the front end, or write the file "
                    "by hand");
}

TEST(VarnekRefusal, AResultFileOrListingThatCannotBeCreated) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  // The result folder does not exist, so creating the result file fails.
  run.writePathsRunFile(crlf("C:\\data\\matrix.txt\nC:\\no such folder\\result.txt\n"));
  expectRefusal(run, "100\n",
                "cannot create the result file " + quotedHost(run.driveC() / "no such folder" / "result.txt") +
                    ": No such file or directory");

  run.prepare(FiveGenes, 5, 1);
  // A directory holding the listing name in the working folder blocks the listing, which the
  // message names by its bare file name.
  fs::create_directories(run.work() / "outputcluster.txt");
  expectRefusal(run, "100\n", "cannot create the cluster listing \"outputcluster.txt\": Is a directory");
}

TEST(VarnekRefusal, AResultPathNamingTheMatrixHoweverSpelled) {
  EngineRun run;
  const std::string matrixTwice = "the matrix file itself; choose another result file so that the matrix is not overwritten";
  // Four spellings of the matrix as the result path: lower-case drive, a .. step, forward slashes
  // with a doubled slash, and the host path itself; each is refused and the matrix keeps its
  // bytes.
  for (const std::string& spelling :
       {std::string("C:\\data\\matrix.txt"), std::string("c:\\data\\..\\data\\matrix.txt"),
        std::string("C:/data//matrix.txt"), (run.driveC() / "data" / "matrix.txt").string()}) {
    SCOPED_TRACE(spelling);
    run.prepare(FiveGenes, 5, 1);
    run.writePathsRunFile(crlf("C:\\data\\matrix.txt\n" + spelling + "\n"));
    const ProgramResult refused = run.run(Varnek, "100\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(matrixTwice), std::string::npos) << refused.err;
    EXPECT_EQ(readFile(run.matrixFile()), FiveGenes);
  }
  // Exact message for the plain spelling and for "..".
  run.prepare(FiveGenes, 5, 1);
  run.writePathsRunFile(crlf("C:\\data\\matrix.txt\nC:\\data\\..\\data\\matrix.txt\n"));
  // The message quotes the result path as spelled, with its .. step, not in a reduced form.
  expectRefusal(run, "100\n",
                "the result file " + quotedHost(run.driveC() / "data" / ".." / "data" / "matrix.txt") + " is " + matrixTwice);

  // A symbolic link and a hard link to the matrix are the matrix too.
  fs::create_symlink(run.matrixFile(), run.driveC() / "data" / "link.txt");
  run.writePathsRunFile(crlf("C:\\data\\matrix.txt\nC:\\data\\link.txt\n"));
  expectRefusal(run, "100\n", "the result file " + quotedHost(run.driveC() / "data" / "link.txt") + " is " + matrixTwice);
  fs::create_hard_link(run.matrixFile(), run.driveC() / "data" / "same.txt");
  run.writePathsRunFile(crlf("C:\\data\\matrix.txt\nC:\\data\\same.txt\n"));
  expectRefusal(run, "100\n", "the result file " + quotedHost(run.driveC() / "data" / "same.txt") + " is " + matrixTwice);
  // None of these refusals got as far as creating the listing.
  EXPECT_FALSE(fs::exists(run.listingFile()));
}

TEST(VarnekRefusal, AResultPathNamingARunFileKeepsTheRunFiles) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  const std::string dimensions = readFile(run.driveC() / "doutinfo.txt");
  // A result path naming the dimensions run file in lower case is refused, and the file keeps its
  // counts.
  run.writePathsRunFile(crlf("C:\\data\\matrix.txt\nc:\\doutinfo.txt\n"));
  expectRefusal(run, "100\n", "the result file " + quotedHost(run.driveC() / "doutinfo.txt") +
                                  " is the run file c:\\doutinfo.txt; choose another result file");
  EXPECT_EQ(readFile(run.driveC() / "doutinfo.txt"), dimensions);
  const std::string paths = crlf("C:\\data\\matrix.txt\nC:\\outinfo.txt\n");
  run.writePathsRunFile(paths);
  expectRefusal(run, "100\n", "the result file " + quotedHost(run.driveC() / "outinfo.txt") +
                                  " is the run file c:\\outinfo.txt; choose another result file");
  EXPECT_EQ(readFile(run.driveC() / "outinfo.txt"), paths);
}

TEST(VarnekRefusal, AMatrixNamedLikeTheListingInTheWorkingFolderIsKept) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  writeFile(run.work() / "outputcluster.txt", FiveGenes);
  // A relative matrix path resolves in the working folder, where it matches the listing name; the
  // refusal leaves that file intact.
  run.writePathsRunFile(crlf("outputcluster.txt\nC:\\data\\result.txt\n"));
  expectRefusal(run, "100\n",
                "the matrix file \"outputcluster.txt\" is the cluster listing outputcluster.txt of the working "
                "folder, which would be overwritten; rename the matrix or start the engine in another folder",
                run.work() / "outputcluster.txt");
}

TEST(VarnekRefusal, APathsRunFileWithoutAResultPath) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  const std::string noResult = run.pathsRunFileLabel() +
                               " holds no result path after the matrix path on line 1; the line after it must name the "
                               "result file";
  // Three forms of a missing result path: no second line, a second line of a blank and a tab after
  // a trailing blank, and an empty file, which lacks even the matrix path.
  run.writePathsRunFile(crlf("C:\\data\\matrix.txt\n"));
  expectRefusal(run, "100\n", noResult);
  run.writePathsRunFile("C:\\data\\matrix.txt \r\n \t\r\n");
  expectRefusal(run, "100\n", noResult);
  run.writePathsRunFile("");
  expectRefusal(run, "100\n", run.pathsRunFileLabel() + " holds no matrix path; line 1 must name the matrix file");
  EXPECT_FALSE(fs::exists(run.resultFile()));
}

TEST(VarnekRefusal, CountsThatCannotBeUsed) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  const std::string dims = run.dimensionsRunFileLabel();
  const std::string shortDims = "the dimensions run file c:\\doutinfo.txt";
  const std::string twoNumbers =
      "; it must hold the number of genes and the number of samples, one whole number per line";
  struct Case {
    std::string file;
    std::string message;
  };
  // Each case trips one check: a blank first line is skipped, so 12 becomes the gene count and the
  // sample count is missing; 120abc and 1.0 are not whole numbers; 3000000000 is too large;
  // negatives, more than 100 samples and 0 genes get the shorter label.
  const Case cases[] = {
      {"", dims + " holds no gene count (line 1)" + twoNumbers},
      {"\r\n12\r\n", dims + " holds no sample count after the gene count on line 2" + twoNumbers},
      {"120abc\r\n1\r\n", dims + ": the gene count (line 1) \"120abc\" is not a whole number"},
      {"5\r\none\r\n", dims + ": the sample count (line 2) \"one\" is not a whole number"},
      {"5\r\n1.0\r\n", dims + ": the sample count (line 2) \"1.0\" is not a whole number"},
      {"3000000000\r\n1\r\n", dims + ": the gene count (line 1) \"3000000000\" is too large"},
      {"-5\r\n1\r\n", shortDims + " gives a negative gene count (-5)"},
      {"5\r\n-1\r\n", shortDims + " gives a negative sample count (-1)"},
      {"5\r\n101\r\n", shortDims + " gives 101 samples; at most 100 samples per gene are supported"},
      {"0\r\n1\r\n", shortDims + " gives 0 genes; there is nothing to cluster"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.file);
    run.writeDimensionsRunFile(bad.file);
    expectRefusal(run, "100\n", bad.message);
    // No case gets as far as the listing.
    EXPECT_FALSE(fs::exists(run.listingFile()));
  }
}

TEST(VarnekRefusal, MatrixValuesThatAreNotNumbers) {
  EngineRun run;
  // Each message names the matrix by its quoted host path.
  const std::string matrix = quotedHost(run.matrixFile());
  struct Case {
    std::string matrix;
    std::string message;
  };
  // Tokens are read across line ends: in the fourth case g1's empty third field lets g2 be read as
  // its second sample; nan, inf, 1.5x and NA are refused, 1e999 overflows a double, and short
  // matrices are counted by complete rows.
  const Case cases[] = {
      {"g1 1 2\r\ng2 3 4\r\ng3 5 NA\r\ng4 7 8\r\n",
       "row 3 (gene \"g3\"), sample 2: \"NA\" is not a number" + RowHint},
      {"g1 1 2\r\ng2 nan 4\r\ng3 5 6\r\ng4 7 8\r\n",
       "row 2 (gene \"g2\"), sample 1: \"nan\" is not a number" + RowHint},
      {"g1 1 2\r\ng2 3 4\r\ng3 5 6\r\ng4 1.5x 8\r\n",
       "row 4 (gene \"g4\"), sample 1: \"1.5x\" is not a number" + RowHint},
      {"g1\t1\t\r\ng2\t3\t4\r\ng3\t5\t6\r\ng4\t7\t8\r\n",
       "row 1 (gene \"g1\"), sample 2: \"g2\" is not a number" + RowHint},
      {"g1 1 2\r\ng2 1e999 4\r\ng3 5 6\r\ng4 7 8\r\n",
       "row 2 (gene \"g2\"), sample 1: \"1e999\" does not fit a double" + RowHint},
      {"g1 1 2\r\ng2 3 inf\r\ng3 5 6\r\ng4 7 8\r\n",
       "row 2 (gene \"g2\"), sample 2: \"inf\" is not a number" + RowHint},
      {"g1 1 2\r\ng2 3 4\r\ng3 5\r\n",
       "ends after 2 complete rows, but the dimensions run file gives 4 genes; correct the gene count or the matrix"},
      {"", "ends after 0 complete rows, but the dimensions run file gives 4 genes; correct the gene count or the "
           "matrix"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.matrix);
    run.prepare(bad.matrix, 4, 2);
    // Messages about a row follow the path after a colon, messages about the row count after a
    // blank.
    const std::string separator = bad.message.rfind("row", 0) == 0 ? ": " : " ";
    const ProgramResult refused = expectRefusal(run, "100\n", "matrix file " + matrix + separator + bad.message);
    // The refusal comes after the threshold was asked, so the prompt is the only console text.
    EXPECT_EQ(refused.out, Prompt);
    EXPECT_FALSE(std::filesystem::exists(run.resultFile()));  // reserved before the rows were read, never written
  }
}

TEST(VarnekRefusal, TheEndOfTheConsoleInputBeforeAnAnswer) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  writeFile(run.resultFile(), "earlier result\r\n");
  const std::string ended = "the console input ended before \"Enter distance threshold\" was answered";
  // Empty input and an input that ends after one refused answer both end with this message.
  EXPECT_EQ(expectRefusal(run, "", ended).out, Prompt);
  EXPECT_EQ(expectRefusal(run, "many\n", ended).out,
            Prompt + "\"many\" is not a number; please answer again.\n" + Prompt);
  // Nothing was touched before the answer: the earlier result and no listing.
  EXPECT_EQ(run.result(), "earlier result\r\n");
  EXPECT_FALSE(fs::exists(run.listingFile()));
}

TEST(VarnekRefusal, AGeneCountFarBeyondTheMatrixIsRefusedAsAShortMatrix) {
  EngineRun run;
  run.prepare(FiveGenes, 5, 1);
  // A gene count of two billion passes the count checks; the refusal comes from the matrix ending
  // after five rows.
  run.writeDimensionsRunFile(crlf("2000000000\n1\n"));
  expectRefusal(run, "100\n",
                "matrix file " + quotedHost(run.matrixFile()) +
                    " ends after 5 complete rows, but the dimensions run file gives 2000000000 genes; correct the "
                    "gene count or the matrix");
}
