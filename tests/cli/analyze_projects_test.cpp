/*
 * Checks that analysing many projects on several threads gives the same results, in the same
 * order, as reading them one after another, failures included. A second test feeds hand-made
 * results to the step that follows, which keeps the projects that could be read, once each, in
 * order of first appearance.
 */
#include "cli/analyze_projects.hpp"
#include "project/extract_plugins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup::cli {
namespace {

// Many projects on several threads: every result in the slot of its path,
// equal to what reading that project alone gives.
TEST(AnalyzeProjects, ResultsFollowTheArgumentOrder)
{
    const std::string dir = std::string(VIRELOUP_TEST_DATA_DIR) + "/projects/";
    const std::vector<std::string> files = {"vst-and-vsti.rpp", "missing.rpp", "mixing-template.rpp",
                                            "sorting.rpp",      ".",           "master-template.rpp",
                                            "vst3-chain.rpp"};
    std::vector<std::string> paths;
    // Each round starts one file later, so that failing and readable entries fall on changing
    // positions. The 7 names over 12 rounds give 84 paths, with every name repeated.
    for (int round = 0; round < 12; ++round) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            paths.push_back(dir + files[(i + static_cast<std::size_t>(round)) % files.size()]);
        }
    }
    // One thread is the sequential case; 2 and 5 make the work interleave.
    for (const unsigned threads : {1U, 2U, 5U}) {
        const auto results = analyze_projects(paths, threads);
        ASSERT_EQ(results.size(), paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(results[i].path, paths[i]);
            EXPECT_EQ(results[i].names, extract_plugins(paths[i])) << paths[i];
        }
    }
    EXPECT_TRUE(analyze_projects({}).empty());
}

TEST(AnalyzeProjects, AnalyzedPluginsKeepTheReadProjectsInOrder)
{
    // Four results become two: the failed one is left out and the second "b.rpp" merges with the
    // first. "a.rpp" stays with an empty set, since a project without plug-ins was still read, and
    // it follows "b.rpp" because the order is not alphabetical.
    const std::vector<ProjectResult> results = {
        {"b.rpp", PluginNameSet{"B"}},
        {"missing.rpp", std::unexpected(std::string("No such file or directory"))},
        {"a.rpp", PluginNameSet{}},
        {"b.rpp", PluginNameSet{"B"}},
    };
    const AnalyzedPlugins analyzed = analyzed_plugins_of(results);
    ASSERT_EQ(analyzed.size(), 2U);
    EXPECT_EQ(analyzed.begin()->first, "b.rpp");
    EXPECT_EQ(std::next(analyzed.begin())->first, "a.rpp");
    EXPECT_TRUE(std::next(analyzed.begin())->second.empty());
}

} // namespace
} // namespace vireloup::cli
