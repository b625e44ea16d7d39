#pragma once

#include "daw/bounded_inflate.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vireloup {

// A ZIP archive held in memory, read through minizip. Entries are found by
// walking the central directory, at most `entry_limit` of them; an entry is
// decompressed (stored or deflated only) up to a size limit, counting what
// is produced rather than trusting the sizes the archive states.
class ZipArchive {
public:
    // The most entries looked at: 200,000.
    static constexpr std::size_t entry_limit = 200'000;

    // Opens the archive, or says why it is not one ("Not a ZIP archive").
    static std::expected<ZipArchive, std::string> open(std::string_view bytes);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    // Calls `visit` with each entry's name in directory order; stops when it
    // returns false. An error when the directory is damaged or too long.
    std::expected<void, std::string> for_each_name(const std::function<bool(std::string_view name)>& visit);

    // The contents of the entry named exactly `name` (nullopt-like error
    // "missing" is told apart by has_entry), decompressed within `limit`.
    std::expected<std::string, std::string> read(std::string_view name,
                                                 std::size_t limit = decompressed_size_limit);
    bool has_entry(std::string_view name);

private:
    struct State;
    explicit ZipArchive(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace vireloup
