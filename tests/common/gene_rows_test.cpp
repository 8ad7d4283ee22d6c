/*
 * Checks how loadGeneRows turns a whitespace-separated matrix into gene rows and how it words each
 * refusal. The helper load wraps a string in a TokenReader under the file name m.txt. The helper
 * refusal turns a thrown EngineError into its message, or into "accepted", so tests compare plain
 * strings. The last test checks that euclideanDistance reads only the first sampleCount values of
 * each row.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "common/failure.h"
#include "common/gene_row.h"

using namespace clustering;

namespace {

// Row defaults to GeneRow; the single-precision test passes BasicGeneRow<float> through the same
// helper.
template <typename Row = GeneRow>
std::vector<Row> load(const std::string& matrix, int genes, int samples) {
  std::istringstream in(matrix);
  TokenReader reader(in);
  return loadGeneRows<Row>(reader, "m.txt", genes, samples);
}

// The loaded rows are dropped; only whether loading threw, and with what text, is returned.
std::string refusal(const std::string& matrix, int genes, int samples) {
  try {
    load(matrix, genes, samples);
  } catch (const EngineError& error) {
    return error.what();
  }
  return "accepted";
}

}  // namespace

TEST(LoadGeneRows, RowsSpreadOverLinesLoadAsOneRowPerLine) {
  // Both forms hold the same tokens in the same order, so they must give equal rows: line breaks
  // and CR endings carry no meaning to the reader.
  const auto spread = load("g1 1\n2\ng2 3\n4\n", 2, 2);
  const auto plain = load("g1 1 2\r\ng2 3 4\r\n", 2, 2);
  ASSERT_EQ(spread.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(spread[i].name, plain[i].name);
    EXPECT_EQ(spread[i].values, plain[i].values);
  }
  // values has slots past sampleCount; with 2 samples, index 1 is the last one read, here 4.
  EXPECT_EQ(plain[1].values[1], 4.0);
  EXPECT_EQ(plain[1].values[2], 0.0);  // beyond sampleCount stays zero
}

TEST(LoadGeneRows, TokensAfterTheLastRowAreNeverRead) {
  // With 2 genes of 1 sample, the tokens g1 1 g2 2 fill both rows, so the second line and its NA
  // are never parsed.
  EXPECT_EQ(load("g1 1 g2 2\ntrailing words NA\n", 2, 1).size(), 2u);
}

TEST(LoadGeneRows, LongNamesAreKeptWhole) {
  // A 300-character name must come back whole, not cut.
  const std::string name(300, 'x');
  EXPECT_EQ(load(name + " 1\n", 1, 1)[0].name, name);
}

TEST(LoadGeneRows, AValueThatIsNoNumberNamesRowGeneSampleAndToken) {
  // Rows and samples are counted from 1: NA is the second value of the third row.
  EXPECT_EQ(refusal("g1 1 2\ng2 3 4\ng3 5 NA\ng4 7 8\n", 4, 2),
            "matrix file m.txt: row 3 (gene \"g3\"), sample 2: \"NA\" is not a number; every row must be a gene "
            "name followed by one number per sample");
  EXPECT_EQ(refusal("g1 1.5x 2\n", 1, 2),
            "matrix file m.txt: row 1 (gene \"g1\"), sample 1: \"1.5x\" is not a number; every row must be a gene "
            "name followed by one number per sample");
  // An empty field in a tab-separated file runs into the next name.
  EXPECT_EQ(refusal("g1\t1\t\ng2\t3\t4\n", 2, 2),
            "matrix file m.txt: row 1 (gene \"g1\"), sample 2: \"g2\" is not a number; every row must be a gene "
            "name followed by one number per sample");
  // 1e999 is a well-formed number whose value overflows a double, so it gets its own wording
  // rather than "is not a number".
  EXPECT_EQ(refusal("g1 1e999\n", 1, 1),
            "matrix file m.txt: row 1 (gene \"g1\"), sample 1: \"1e999\" does not fit a double; every row must be "
            "a gene name followed by one number per sample");
}

TEST(LoadGeneRows, AShortMatrixIsRefusedWithItsCompleteRows) {
  // Row g2 lacks its second value, so only g1 counts as complete: 1 row where 3 were expected.
  EXPECT_EQ(refusal("g1 1 2\ng2 3\n", 3, 2),
            "matrix file m.txt ends after 1 complete row, but the dimensions run file gives 3 genes; correct the "
            "gene count or the matrix");
  // An empty matrix reports 0 complete rows, in the plural.
  EXPECT_EQ(refusal("", 2, 2),
            "matrix file m.txt ends after 0 complete rows, but the dimensions run file gives 2 genes; correct the "
            "gene count or the matrix");
}

TEST(LoadGeneRows, ASampleCountRowsCannotLineUpWithIsRefusedWhenEveryLineHoldsAsMany) {
  // Builds the expected message, choosing singular or plural for each count.
  const auto wrongCount = [](int values, int samples) {
    return "matrix file m.txt: every line of the matrix holds a name and " + std::to_string(values) +
           (values == 1 ? " value" : " values") + ", but the dimensions run file gives " + std::to_string(samples) +
           (samples == 1 ? " sample" : " samples") + "; correct the sample count";
  };
  struct Case {
    std::string matrix;
    int genes;
    int samples;
    std::string outcome;
  };
  const std::string numbered = "101 1.5 2 3\r\n102 4 5 6\r\n103 7 8 9\r\n";  // names that read as numbers
  // A row takes samples+1 tokens and each numbered line holds 4. In these cases the load is
  // accepted when one of the two counts divides the other (1 into 4, 4 into 4, 4 into 8, 2 into
  // 4), or when lines differ. It is refused when neither divides, as with 3 and 4, or 5 and 4.
  const Case cases[] = {
      {numbered, 3, 2, wrongCount(3, 2)},
      {numbered, 2, 2, wrongCount(3, 2)},  // the line of the last row counted to its end
      {numbered, 1, 2, wrongCount(3, 2)},
      {numbered, 2, 4, wrongCount(3, 4)},
      {"\xef\xbb\xbf\r\n" + numbered + "\r\n\r\n", 3, 2, wrongCount(3, 2)},  // blank lines are no lines
      {"g1 1\n2 g2\n3 4\n", 2, 2, wrongCount(1, 2)},
      {numbered, 3, 3, "accepted"},
      {numbered, 3, 0, "accepted"},                     // a row of one token lines up with any line
      {numbered, 1, 7, "accepted"},                     // two lines to a row
      {numbered, 1, 1, "accepted"},                     // two rows to a line
      {"101\n1.5\n2\n102\n4\n5\n", 2, 1, "accepted"},  // one token per line
      {"101 1.5 2 3\n102 4 5\n103 7 8 9\n", 3, 2, "accepted"},  // lines that differ
      {"101 1.5 2 3\n102 4 5\n", 1, 2, wrongCount(3, 2)},       // lines after the last row's are never read
  };
  // The streamed matrix and counts label the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.matrix, c.genes, c.samples), c.outcome) << c.matrix << c.genes << " " << c.samples;
  }
}

// The three bytes before g1 are a byte-order mark; the name must come back without them.
TEST(LoadGeneRows, AByteOrderMarkIsNoPartOfTheFirstName) {
  EXPECT_EQ(load("\xef\xbb\xbfg1 1\r\n", 1, 1)[0].name, "g1");
}

TEST(LoadGeneRows, SinglePrecisionRowsReadFloats) {
  // Values are compared with float literals of the same text.
  const auto rows = load<BasicGeneRow<float>>("g 0.1 1e-7\n", 1, 2);
  EXPECT_EQ(rows[0].values[0], 0.1f);
  EXPECT_EQ(rows[0].values[1], 1e-7f);
}

TEST(Distance, SumsSquaredDifferencesInSampleOrder) {
  GeneRow a;
  GeneRow b;
  a.values[0] = 0.0;
  a.values[1] = 3.0;
  b.values[0] = 4.0;
  b.values[1] = 0.0;
  b.values[2] = 100.0;  // beyond sampleCount
  // Only the first two samples count: sqrt((0-4)^2 + (3-0)^2) = sqrt(16 + 9) = 5. The 100 at index
  // 2 is ignored.
  EXPECT_EQ(euclideanDistance(a, b, 2), 5.0);
  // With zero samples the sum is empty, so the distance is 0.
  EXPECT_EQ(euclideanDistance(a, b, 0), 0.0);
  EXPECT_EQ(euclideanDistance(a, a, 2), 0.0);
}
