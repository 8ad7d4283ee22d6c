/*
 * Checks the output side: the six-decimal text of formatFixed, the result and listing files of
 * writeClusters, how OutputFile replaces a file, and how Console prompts and re-prompts. File
 * tests make a fresh folder with mkdtemp, read results back through testsupport::readFile and
 * remove the folder at the end. OutputFile writes to the path plus .incomplete and replaces the
 * target only on putInPlace. Console tests feed answers from a string stream and compare
 * everything written to the output stream.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "common/cluster_output.h"
#include "common/console.h"
#include "common/failure.h"
#include "common/fixed_notation.h"
#include "common/gene_row.h"
#include "support/engine_run.h"

using namespace clustering;

TEST(FormatFixed, SixDecimalsAsPrintfPrintsThem) {
  EXPECT_EQ(formatFixed(0.5), "0.500000");
  EXPECT_EQ(formatFixed(-1234.5), "-1234.500000");
  // 1e-7 rounds to zero at six decimals.
  EXPECT_EQ(formatFixed(1e-7), "0.000000");
  // The seventh decimal rounds: .2727272727 becomes .272727.
  EXPECT_EQ(formatFixed(1251.2727272727), "1251.272727");
}

TEST(WriteClusters, WritesResultLinesAndListingWithCrLfEmptyClustersKeepingTheirHeadings) {
  // mkdtemp replaces the six X's with a unique name and creates the folder.
  char folder[] = "/tmp/writer_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path root = folder;
  std::vector<GeneRow> rows(2);
  rows[0].name = "g1";
  rows[0].values[0] = 0.5;
  rows[0].values[1] = -1234.5;
  rows[1].name = "g2";
  {
    OutputFile result(root / "result.txt", "result file");
    ClusterListing listing{OutputFile(root / "listing.txt", "cluster listing"), HeadingStyle::WithBlank};
    // Three clusters, the second empty. Each result line is name, name and the zero-based cluster
    // index, so g2 appears twice, under 0 and 2.
    writeClusters(result, &listing, rows, 2, std::vector<std::vector<int>>{{0, 1}, {}, {1}});
    OutputFile noListing(root / "alone.txt", "result file");
    // Without a listing only the result file is written; the clusters {1},{0} give g2 in cluster 0
    // and g1 in cluster 1.
    writeClusters(noListing, nullptr, rows, 2, std::vector<std::vector<int>>{{1}, {0}});
    OutputFile noSamples(root / "result0.txt", "result file");
    ClusterListing noBlank{OutputFile(root / "listing0.txt", "cluster listing"), HeadingStyle::NoBlank};
    // Zero samples leave only the name and a tab on each listing line, and NoBlank drops the blank
    // from the heading: Cluster1.
    writeClusters(noSamples, &noBlank, rows, 0, std::vector<std::vector<int>>{{1}});
  }
  // The files are read after the block has ended and every OutputFile has gone out of scope.
  EXPECT_EQ(testsupport::readFile(root / "result.txt"), "g1\tg1\t0\r\ng2\tg2\t0\r\ng2\tg2\t2\r\n");
  // Headings count from 1, and the empty second cluster keeps its heading. g2's values were never
  // set, so they print as 0.000000, each followed by a tab.
  EXPECT_EQ(testsupport::readFile(root / "listing.txt"),
            "Cluster 1\r\ng1\t0.500000\t-1234.500000\t\r\ng2\t0.000000\t0.000000\t\r\nCluster 2\r\n"
            "Cluster 3\r\ng2\t0.000000\t0.000000\t\r\n");
  EXPECT_EQ(testsupport::readFile(root / "alone.txt"), "g2\tg2\t0\r\ng1\tg1\t1\r\n");
  EXPECT_EQ(testsupport::readFile(root / "listing0.txt"), "Cluster1\r\ng2\t\r\n");
  std::filesystem::remove_all(root);
}

TEST(WriteClusters, AFullDiskIsRefusedNotReportedAsSuccess) {
  // A file size limit fails the writes as a full disk does.
  char folder[] = "/tmp/writer_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path root = folder;
  // SIGXFSZ would end the process when a write passes the limit. With it ignored, the write fails
  // with EFBIG instead, whose text is "File too large".
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // 4096 bytes lies far below what the write below produces.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string refusal = "accepted";
  {
    OutputFile result(root / "result.txt", "result file");
    std::vector<GeneRow> rows(1);
    rows[0].name = "g";
    try {
      // One cluster holding row 0 100000 times; each line "g\tg\t0\r\n" is 7 bytes, about 700000
      // bytes in all.
      writeClusters(result, nullptr, rows, 1, std::vector<std::vector<int>>{std::vector<int>(100000, 0)});
    } catch (const EngineError& error) {
      refusal = error.what();
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(refusal, "cannot write the result file " + testsupport::quotedHost(root / "result.txt") + ": File too large");
  // After the refused write, neither the target nor its side file is left.
  EXPECT_FALSE(std::filesystem::exists(root / "result.txt"));
  EXPECT_FALSE(std::filesystem::exists(root / "result.txt.incomplete"));
  std::filesystem::remove_all(root);
}

TEST(OutputFile, ReplacesTheEarlierFileOnlyWhenPutInPlaceAndClearsWhatAKilledRunLeft) {
  char folder[] = "/tmp/writer_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path root = folder;
  const std::filesystem::path path = root / "result.txt";
  const std::filesystem::path incomplete = root / "result.txt.incomplete";
  // An earlier result with mode 0640, and a side file a killed run left behind.
  testsupport::writeFile(path, "earlier\r\n");
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  testsupport::writeFile(incomplete, "cut off by a killed ru");
  {
    // Constructing the OutputFile clears the leftover side file. dropped is finished but never put
    // in place, so the earlier file stays.
    OutputFile dropped(path, "result file");
    dropped.write("never whole");
    dropped.finish();
  }
  EXPECT_EQ(testsupport::readFile(path), "earlier\r\n");
  EXPECT_FALSE(std::filesystem::exists(incomplete));
  {
    OutputFile result(path, "result file");
    result.write("new");
    result.endLine();
    result.finish();
    // putInPlace replaces the target, and the checks below require the earlier 0640 mode to
    // survive.
    OutputFile::putInPlace(result);
  }
  EXPECT_EQ(testsupport::readFile(path), "new\r\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
  EXPECT_FALSE(std::filesystem::exists(incomplete));

  // Only a regular file a killed run left is taken away.
  std::filesystem::create_symlink(root / "elsewhere.txt", incomplete);
  try {
    // The side-file name is now a symbolic link, not a regular file, so construction throws and
    // the link is left as it is.
    OutputFile refused(path, "result file");
    ADD_FAILURE() << "a link in the way was replaced";
  } catch (const EngineError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot create the result file " + testsupport::quotedHost(path) + ": " +
                                             testsupport::quotedHost(incomplete) +
                                             " is in the way: Is not a regular file");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(incomplete));
  std::filesystem::remove_all(root);
}

TEST(Console, ANonNumberGetsAHintAndThePromptAgain) {
  // Blanks before 2.5 are accepted; abc earns a hint and the prompt once more.
  std::istringstream in("abc\n  2.5\n");
  std::ostringstream out;
  Console console(in, out);
  EXPECT_EQ(console.askNumber("Enter distance threshold\n"), 2.5);
  EXPECT_EQ(out.str(),
            "Enter distance threshold\n\"abc\" is not a number; please answer again.\nEnter distance threshold\n");
}

TEST(Console, SeveralValuesComeFromOneAnswerAndABadOneRestartsIt) {
  // The first answer fails at x, so all three values come from the lines that follow: 3, 0.5 and
  // 2.0.
  std::istringstream in("3 x 2\n3\n0.5\n2.0\n");
  std::ostringstream out;
  Console console(in, out);
  int count = 0;
  double alpha = 0.0;
  double threshold = 0.0;
  console.ask("Three values\n", {&count, &alpha, &threshold});
  EXPECT_EQ(count, 3);
  EXPECT_EQ(alpha, 0.5);
  EXPECT_EQ(threshold, 2.0);
  EXPECT_EQ(out.str(), "Three values\n\"x\" is not a number; please answer again.\nThree values\n");
}

TEST(Console, WholeNumberPromptsRefuseFractionsAndTheEndOfInputIsRefused) {
  // 2.5 is refused for a whole-number prompt and the prompt repeats; then the input ends, which
  // throws.
  std::istringstream in("2.5\n");
  std::ostringstream out;
  Console console(in, out);
  try {
    console.askWholeNumber("Enter number of cluster\n");
    FAIL() << "the end of input was accepted";
  } catch (const EngineError& error) {
    EXPECT_STREQ(error.what(), "the console input ended before \"Enter number of cluster\" was answered");
  }
  EXPECT_EQ(out.str(),
            "Enter number of cluster\n\"2.5\" is not a whole number; please answer again.\nEnter number of cluster\n");
}
