/*
 * Reads the two run files in the order readRunFiles fixes. The paths run file is tokenised and the
 * matrix opened as soon as its path is known. The result file is then reserved against the matrix
 * and both run files. Last, the dimensions run file is parsed and its counts checked. Every
 * refusal is an EngineError whose message names the file as written and as resolved on the host,
 * with a hint on what to change.
 */
#include "common/run_files.h"

#include <utility>

#include "common/failure.h"
#include "common/gene_row.h"
#include "common/host_path.h"
#include "common/input_file.h"
#include "common/printable.h"
#include "common/regular_file.h"

namespace clustering {

std::optional<RunPath> readRunPath(TokenReader& runFile) {
  std::string token;
  TokenRead read = runFile.next(token);
  if (read == TokenRead::End) return std::nullopt;
  RunPath path{token};
  // The loop goes on only while the last read was a whole token without a '.'. Tokens "my" and
  // "genes.txt" give "my genes.txt" with pieces 2. A TooLong read, whose token is already cut at
  // MaxTokenLength, ends the path at once.
  while (read == TokenRead::Token && token.find('.') == std::string::npos) {
    read = runFile.next(token);
    if (read == TokenRead::End) break;  // a path also ends at the end of the file
    path.text += ' ';
    path.text += token;
    ++path.pieces;
    // A path with no '.' cannot grow without end: it is cut to MaxTokenLength and nothing more is
    // read, and the cut path then fails to open with the system's reason.
    if (path.text.size() > MaxTokenLength) {
      path.text.resize(MaxTokenLength);
      break;
    }
  }
  return path;
}

namespace {

constexpr std::string_view PathsRunFileHint =
    "; choose the input and result files in the front end, or write the file by hand";
constexpr std::string_view DimensionsRunFileHint =
    "; enter the number of genes and samples in the front end, or write the file by hand";

// "the paths run file c:\outinfo.txt (/home/.../outinfo.txt)"
std::string runFileLabel(std::string_view kind, std::string_view name) {
  const std::string host = shortenedPath(resolveHostPath(name));
  return "the " + std::string(kind) + " run file " + std::string(name) + " (" + host + ")";
}

std::string cannotOpen(const std::string& label, const std::string& reason, std::string_view hint) {
  return "cannot open " + label + ": " + reason + std::string(hint);
}

InputFile openRunFile(std::string_view name, const std::string& label, std::string_view hint) {
  InputFile file = InputFile::open(resolveHostPath(name));
  // A run file that cannot be opened ends the run with its label, the reason InputFile gives, and
  // the hint on how to supply it.
  if (!file.isOpen()) throw EngineError(cannotOpen(label, file.failure(), hint));
  return file;
}

// Said when the matrix path that cannot be opened was joined from several tokens: a matrix path
// without a '.' swallows the result path, which the user seldom means.
std::string joinedNote(int pieces) {
  // A single piece needs no note; with pieces 3 the note says three blank-separated pieces were
  // joined, so the user sees why the matrix path swallowed the result path.
  if (pieces < 2) return "";
  return "; this path was joined from " + std::to_string(pieces) + " blank-separated pieces of " +
         std::string(PathsRunFile) + ": a path ends with its first piece that holds a '.'";
}

MatrixFile openMatrix(const RunPath& path) {
  std::filesystem::path host = resolveHostPath(path.text);
  InputFile file = InputFile::open(host);
  if (!file.isOpen()) {
    throw EngineError("cannot open the matrix file " + quotedPath(host) + ": " + file.failure() +
                      joinedNote(path.pieces));
  }
  return MatrixFile(std::move(file), std::move(host));
}

// The result file may never replace the matrix, which would lose the user's data, nor a run
// file, which would lose the counts before they are read or the paths of the next run.
std::vector<KeptFile> inputsOfTheRun(const RunPaths& paths) {
  const std::string result = "the result file " + quotedPath(paths.resultHostPath);
  // The matrix entry carries the identity of the opened matrix; the two run files carry none, only
  // their resolved host paths and the message for a result path that names one of them.
  std::vector<KeptFile> inputs{{paths.matrix.hostPath(), paths.matrix.identity(),
                                result + " is the matrix file itself; choose another result file so that the matrix "
                                         "is not overwritten"}};
  for (std::string_view runFileName : {PathsRunFile, DimensionsRunFile}) {
    inputs.push_back({resolveHostPath(runFileName), std::nullopt,
                      result + " is the run file " + std::string(runFileName) + "; choose another result file"});
  }
  return inputs;
}

RunPaths readPathsRunFile() {
  const std::string label = runFileLabel("paths", PathsRunFile);
  InputFile runFile = openRunFile(PathsRunFile, label, PathsRunFileHint);
  TokenReader runTokens(runFile.stream());
  const std::optional<RunPath> matrixPath = readRunPath(runTokens);
  if (!matrixPath) throw EngineError(label + " holds no matrix path; line 1 must name the matrix file");
  MatrixFile matrix = openMatrix(*matrixPath);
  // Taken right after the matrix path ends, so the message names the line of its last piece, the
  // line the result path must follow.
  const std::size_t matrixPathLine = runTokens.line();
  const std::optional<RunPath> resultPath = readRunPath(runTokens);
  if (!resultPath) {
    throw EngineError(label + " holds no result path after the matrix path on line " + std::to_string(matrixPathLine) +
                      "; the line after it must name the result file");
  }
  return RunPaths{std::move(matrix), resolveHostPath(resultPath->text)};
}

Dimensions readDimensionsRunFile() {
  const std::string label = runFileLabel("dimensions", DimensionsRunFile);
  InputFile runFile = openRunFile(DimensionsRunFile, label, DimensionsRunFileHint);
  return parseDimensions(runFile.stream(), label);
}

}  // namespace

Dimensions parseDimensions(std::istream& text, const std::string& label) {
  TokenReader tokens(text);
  Dimensions counts;
  const char* what[2] = {"gene count", "sample count"};
  int* targets[2] = {&counts.geneCount, &counts.sampleCount};
  // The gene count is read first and the sample count second, each through the what and targets
  // tables, so both share one message and parse path.
  for (int k = 0; k < 2; ++k) {
    std::string token;
    const TokenRead read = tokens.next(token);
    if (read == TokenRead::End) {
      // Where the count was looked for: line 1, or after the gene count, wherever that stood.
      const std::string place = k == 0 ? " (line 1)" : " after the gene count on line " + std::to_string(tokens.line());
      throw EngineError(label + " holds no " + what[k] + place +
                        "; it must hold the number of genes and the number of samples, one whole number per line");
    }
    const std::string found =
        std::string(what[k]) + " (line " + std::to_string(tokens.line()) + ") " + quotedToken(token);
    // A TooLong token is never parsed and is reported as not a whole number, its text quoted and
    // cut at QuotedTokenLimit bytes.
    const NumberParse parsed = read == TokenRead::Token ? parseWholeNumber(token, *targets[k]) : NumberParse::NotANumber;
    if (parsed == NumberParse::OutOfRange) throw EngineError(label + ": the " + found + " is too large");
    if (parsed != NumberParse::Ok) throw EngineError(label + ": the " + found + " is not a whole number");
  }
  return counts;
}

void requireUsableCounts(const Dimensions& counts, ZeroGenes zeroGenes) {
  const std::string label = "the dimensions run file " + std::string(DimensionsRunFile);
  // Negative counts are refused before the sample limit is checked, so "-5" samples is reported as
  // negative rather than as within the limit.
  if (counts.geneCount < 0) {
    throw EngineError(label + " gives a negative gene count (" + std::to_string(counts.geneCount) + ")");
  }
  if (counts.sampleCount < 0) {
    throw EngineError(label + " gives a negative sample count (" + std::to_string(counts.sampleCount) + ")");
  }
  if (counts.sampleCount > MaxSamples) {
    throw EngineError(label + " gives " + std::to_string(counts.sampleCount) + " samples; at most " +
                      std::to_string(MaxSamples) + " samples per gene are supported");
  }
  // Zero samples pass every check; only zero genes can be refused, and only when the caller passes
  // Refuse.
  if (counts.geneCount == 0 && zeroGenes == ZeroGenes::Refuse) {
    throw EngineError(label + " gives 0 genes; there is nothing to cluster");
  }
}

RunFiles readRunFiles(ZeroGenes zeroGenes) {
  RunPaths paths = readPathsRunFile();  // closes the paths run file before the result file is reserved
  // The result file is reserved after the matrix is open and before the dimensions run file is
  // opened; inputsOfTheRun lets the reservation refuse a result path that is the matrix or either
  // run file.
  OutputFile result(paths.resultHostPath, "result file", inputsOfTheRun(paths));
  const Dimensions counts = readDimensionsRunFile();
  requireUsableCounts(counts, zeroGenes);
  return RunFiles{std::move(paths), std::move(result), counts};
}

}  // namespace clustering
