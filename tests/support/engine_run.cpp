/*
 * Makes a fresh folder under /tmp holding drive_c (with its data folder) and work, and deletes it
 * all on destruction. prepare writes the matrix and both run files, which name the matrix and
 * result by drive C paths; run starts a program in work with drive C in its environment.
 */
#include "engine_run.h"

#include <unistd.h>

#include <stdexcept>

namespace testsupport {

EngineRun::EngineRun() {
  // mkdtemp fills in the XXXXXX of this writable array in place, so root_ is read from it only
  // after the call.
  char folderTemplate[] = "/tmp/engine_run_XXXXXX";
  if (::mkdtemp(folderTemplate) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = folderTemplate;
  driveC_ = root_ / "drive_c";
  work_ = root_ / "work";
  // Creates drive_c on the way to data.
  std::filesystem::create_directories(driveC_ / "data");
  std::filesystem::create_directories(work_);
}

EngineRun::~EngineRun() {
  // The error_code form keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void EngineRun::prepare(std::string_view matrix, int geneCount, int sampleCount) {
  writeFile(matrixFile(), matrix);
  writePathsRunFile(crlf("C:\\data\\matrix.txt\nC:\\data\\result.txt\n"));
  // Gene count, then sample count: 3 genes and 2 samples give "3\n2\n" before crlf.
  writeDimensionsRunFile(crlf(std::to_string(geneCount) + "\n" + std::to_string(sampleCount) + "\n"));
}

void EngineRun::writePathsRunFile(std::string_view bytes) { writeFile(driveC_ / "outinfo.txt", bytes); }
void EngineRun::writeDimensionsRunFile(std::string_view bytes) { writeFile(driveC_ / "doutinfo.txt", bytes); }
void EngineRun::writeDriveCFile(std::string_view relative, std::string_view bytes) {
  writeFile(driveC_ / std::filesystem::path(std::string(relative)), bytes);
}

ProgramResult EngineRun::run(const std::string& program, const std::string& input,
                             const std::vector<int>& closedDescriptors) const {
  return runProgram(program, input, work_, environment(), closedDescriptors);
}

std::string EngineRun::pathsRunFileLabel() const {
  return "the paths run file c:\\outinfo.txt (" + (driveC_ / "outinfo.txt").string() + ")";
}

std::string EngineRun::dimensionsRunFileLabel() const {
  return "the dimensions run file c:\\doutinfo.txt (" + (driveC_ / "doutinfo.txt").string() + ")";
}

bool EngineRun::leftIncompleteFiles() const {
  for (const std::filesystem::path& output : {resultFile(), listingFile()}) {
    // The marker is the whole path with ".incomplete" appended, such as result.txt.incomplete.
    if (std::filesystem::exists(output.string() + ".incomplete")) return true;
  }
  return false;
}

std::string quotedHost(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

}  // namespace testsupport
