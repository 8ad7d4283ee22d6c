/*
 * Builds the refusals that loadGeneRows throws for a matrix, each naming the file, the row and,
 * for a value, the gene and sample, and checks whether a sample count can line up with lines that
 * all hold the same number of tokens.
 */
#include "common/gene_row.h"

#include "common/printable.h"

namespace clustering {

namespace {

// Ends the value and length messages, which point at one token; the short-matrix and sample-count
// messages name a count to correct instead.
constexpr std::string_view RowHint = "; every row must be a gene name followed by one number per sample";

std::string rowPlace(const std::string& matrixLabel, int row) {
  return "matrix file " + matrixLabel + ": row " + std::to_string(row);
}

std::string valuePlace(const std::string& matrixLabel, int row, const std::string& name, int sample) {
  return rowPlace(matrixLabel, row) + " (gene " + quotedToken(name) + "), sample " + std::to_string(sample) + ": ";
}

}  // namespace

std::string badValueMessage(const std::string& matrixLabel, int row, const std::string& name, int sample,
                            const std::string& token, NumberParse problem, bool singlePrecision) {
  std::string message = valuePlace(matrixLabel, row, name, sample) + quotedToken(token) + " ";
  if (problem == NumberParse::OutOfRange) {
    message += singlePrecision ? "does not fit a single-precision number" : "does not fit a double";
  } else {
    message += "is not a number";
  }
  return message + std::string(RowHint);
}

std::string longTokenMessage(const std::string& matrixLabel, int row, const std::string& name, int sample,
                             const std::string& token) {
  // Sample 0 means the name itself failed, so the message names no gene or sample.
  const std::string place =
      sample == 0 ? rowPlace(matrixLabel, row) + ": the gene name " : valuePlace(matrixLabel, row, name, sample);
  return place + quotedToken(token) + " is longer than " + std::to_string(MaxTokenLength) + " characters" +
         std::string(RowHint);
}

std::string shortMatrixMessage(const std::string& matrixLabel, int completeRows, int geneCount) {
  return "matrix file " + matrixLabel + " ends after " + std::to_string(completeRows) + " complete row" +
         (completeRows == 1 ? "" : "s") + ", but the dimensions run file gives " + std::to_string(geneCount) +
         " genes; correct the gene count or the matrix";
}

void requireRowsFitLines(const std::string& matrixLabel, std::size_t tokensPerLine, int sampleCount) {
  const std::size_t rowTokens = static_cast<std::size_t>(sampleCount) + 1;
  // With sampleCount 3 a row is 4 tokens: lines of 8 hold two rows and lines of 2 hold half a row,
  // and both pass, but lines of 5 fit neither way and are refused as holding a name and 4 values;
  // lines of fewer than 2 tokens are never judged.
  if (tokensPerLine < 2 || tokensPerLine % rowTokens == 0 || rowTokens % tokensPerLine == 0) return;
  const std::size_t values = tokensPerLine - 1;
  throw EngineError("matrix file " + matrixLabel + ": every line of the matrix holds a name and " +
                    std::to_string(values) + (values == 1 ? " value" : " values") +
                    ", but the dimensions run file gives " + std::to_string(sampleCount) +
                    (sampleCount == 1 ? " sample" : " samples") + "; correct the sample count");
}

}  // namespace clustering
