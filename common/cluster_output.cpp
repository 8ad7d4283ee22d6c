/*
 * Sets up the cluster listing and writes the single lines that writeClusters puts together.
 * createListing refuses a result file that would be the listing itself. It then gives the listing
 * the matrix, the result and both run files as files it must not replace, each with its own
 * refusal message. groupByCluster turns a per-gene cluster number into per-cluster member lists.
 */
#include "common/cluster_output.h"

#include "common/failure.h"
#include "common/host_path.h"
#include "common/printable.h"

namespace clustering {

ClusterListing createListing(const RunPaths& paths, const OutputFile& result, HeadingStyle style) {
  const std::filesystem::path listing{std::string(ListingFile)};
  const std::string resultIsListing = "the result file " + quotedPath(paths.resultHostPath) +
                                      " is the cluster listing outputcluster.txt of the working folder; choose "
                                      "another result file";
  if (result.replaces(listing)) throw EngineError(resultIsListing);
  std::vector<KeptFile> inputs{{paths.matrix.hostPath(), paths.matrix.identity(),
                                "the matrix file " + quotedPath(paths.matrix.hostPath()) +
                                    " is the cluster listing outputcluster.txt of the working folder, which would be "
                                    "overwritten; rename the matrix or start the engine in another folder"},
                               result.kept(resultIsListing)};
  for (std::string_view runFileName : {PathsRunFile, DimensionsRunFile}) {
    // The run files are named by resolved path alone, with no identity.
    inputs.push_back({resolveHostPath(runFileName), std::nullopt,
                      "the cluster listing \"outputcluster.txt\" is the run file " + std::string(runFileName) +
                          ", which it would replace; remove outputcluster.txt from the working folder or start the "
                          "engine in another folder"});
  }
  return ClusterListing{OutputFile(listing, "cluster listing", std::move(inputs)), style};
}

std::vector<std::vector<int>> groupByCluster(const std::vector<int>& membership, int clusterCount) {
  std::vector<std::vector<int>> members(static_cast<std::size_t>(clusterCount));
  // Without clusters, any gene would index an empty vector, so it returns before reading
  // membership.
  if (clusterCount == 0) return members;
  for (int gene = 0; gene < static_cast<int>(membership.size()); ++gene) {
    // Each membership value must lie in 0..clusterCount-1; genes go in ascending order, so
    // membership {1,0,1} with two clusters gives {{1},{0,2}}.
    members[static_cast<std::size_t>(membership[static_cast<std::size_t>(gene)])].push_back(gene);
  }
  return members;
}

void writeHeading(ClusterListing& listing, int cluster) {
  // Headings count from 1: cluster 0 in NoBlank style writes "Cluster1".
  listing.file.write(listing.style == HeadingStyle::WithBlank ? "Cluster " : "Cluster");
  listing.file.write(std::to_string(cluster + 1));
  listing.file.endLine();
}

void writeResultLine(OutputFile& result, const std::string& name, int cluster) {
  result.write(name);
  result.write("\t");
  result.write(name);
  result.write("\t");
  // Unlike the heading, the result line keeps the cluster number from 0.
  result.write(std::to_string(cluster));
  result.endLine();
}

}  // namespace clustering
