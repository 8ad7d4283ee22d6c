// varnek: chain-merging clustering of the genes of a matrix. Asks for the merge threshold,
// reads the run files, links, chains and merges, then writes the result file and the listing.
#include <iostream>
#include <ranges>

#include "common/cluster_output.h"
#include "common/console.h"
#include "common/engine_main.h"
#include "common/fixed_notation.h"
#include "common/program_step.h"
#include "common/run_files.h"
#include "varnek/fast_linking.h"
#include "varnek/fast_merging.h"
#include "varnek/literal_linking.h"
#include "varnek/literal_merging.h"
#include "varnek/varnek.h"

int main() {
  using namespace clustering;
  return runEngine("varnek", [] {
    Console console(std::cin, std::cout);
    // The threshold is asked for before any run file is read.
    const double mergeThreshold = console.askNumber("Enter distance threshold\n");

    auto [paths, result, counts] = readRunFiles(ZeroGenes::Refuse);
    ClusterListing listing = createListing(paths, result, HeadingStyle::WithBlank);

    // The rows are loaded once and shared by linking, merging and output. The literal merging
    // keeps a pointer to them, so they must live until mergeClusters returns.
    const std::vector<GeneRow> rows = paths.matrix.loadRows<GeneRow>(counts.geneCount, counts.sampleCount);

    const ProgramStep<varnek::LiteralLinking, varnek::FastLinking> linking;
    std::vector<varnek::NeighbourLink> links = linking.link(rows, counts.sampleCount);
    // buildChains marks every link as placed, which is why the links are held in a mutable vector
    // here.
    std::vector<varnek::ClusterSlot> slots = varnek::buildChains(links);
    std::cout << "Clustering started\n" << std::flush;
    ProgramStep<varnek::LiteralMerging, varnek::FastMerging> merging;
    // Every pass that finds a pair is printed, including the last one, whose score exceeds the
    // threshold and ends the merging.
    varnek::mergeClusters(rows, counts.sampleCount, slots, mergeThreshold, merging, [](const varnek::MergePass& pass) {
      std::cout << "mini=" << pass.a << "\tminj=" << pass.b << "\tval=" << formatFixed(pass.score) << "\n"
                << std::flush;
    });

    // Only the member lists are written, in the slot order that the merging's compaction left
    // behind.
    writeClusters(result, &listing, rows, counts.sampleCount, slots | std::views::transform(&varnek::ClusterSlot::members));
  });
}
