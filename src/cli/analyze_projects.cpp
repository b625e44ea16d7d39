#include "cli/analyze_projects.hpp"

#include "project/extract_plugins.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace vireloup::cli {

std::vector<ProjectResult> analyze_projects(const std::vector<std::string>& paths, unsigned threads)
{
    std::vector<ProjectResult> results(paths.size());
    std::atomic<std::size_t> next{0};
    // Each worker takes the next unread project; every result goes to the
    // slot of its path, so the order is the order of the arguments.
    const auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            results[i].path = paths[i];
            results[i].names = extract_plugins(paths[i]);
        }
    };

    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1U), paths.size());
    std::vector<std::jthread> workers;
    for (std::size_t i = 1; i < helpers; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads then; this one still does the work
        }
    }
    work();
    for (auto& worker : workers) {
        worker.join();
    }
    return results;
}

AnalyzedPlugins analyzed_plugins_of(const std::vector<ProjectResult>& results)
{
    AnalyzedPlugins analyzed;
    for (const auto& result : results) {
        if (result.names && !analyzed.contains(result.path)) {
            analyzed.insert_or_assign(result.path, *result.names);
        }
    }
    return analyzed;
}

} // namespace vireloup::cli
