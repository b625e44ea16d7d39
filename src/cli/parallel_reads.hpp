#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace vireloup::cli {

// Calls work(i) once for every i in [0, count), on up to `threads` threads
// at the same time (this one among them); each thread takes the next index
// not yet taken. Returns when every call has returned.
template <typename Work>
void for_each_index_in_parallel(std::size_t count, unsigned threads, const Work& work)
{
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1U), count);
    std::vector<std::jthread> workers;
    for (std::size_t i = 1; i < helpers; ++i) {
        try {
            workers.emplace_back(take);
        } catch (const std::system_error&) {
            break; // fewer threads then; this one still does the work
        }
    }
    take();
    for (auto& worker : workers) {
        worker.join();
    }
}

} // namespace vireloup::cli
