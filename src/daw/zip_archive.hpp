#pragma once

#include "daw/bounded_inflate.hpp"

#include <cstddef>
#include <cstdint>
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

    // Opens the archive, whose bytes must outlive it; null with the reason
    // in `error` when it is none ("Not a ZIP archive", "Damaged ZIP
    // archive: ...").
    static std::unique_ptr<ZipArchive> open(std::string_view bytes, std::string& error);

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    // Calls `visit` with each entry's name in directory order; stops when it
    // returns false. False with the reason in `error` when the directory is
    // damaged or too long.
    bool for_each_name(const std::function<bool(std::string_view name)>& visit, std::string& error);

    // Where an entry's record lies in the directory, as for_each_entry gives it.
    struct EntryAt {
        std::uint64_t directory_offset = 0;
        std::uint64_t number = 0;
    };
    // As for_each_name, with where each entry lies, so that read_at() need
    // not search the directory again (which would make reading every entry
    // cost the square of their number).
    bool for_each_entry(const std::function<bool(std::string_view name, EntryAt at)>& visit,
                        std::string& error);

    // The contents of the entry named exactly `name` into `out`,
    // decompressed within `limit`; false with the reason in `error` (a
    // missing entry, encryption, another method, damage, the limit).
    bool read(std::string_view name, std::size_t limit, std::string& out, std::string& error);
    // The same for the entry `at` (named `name` in messages).
    bool read_at(EntryAt at, std::string_view name, std::size_t limit, std::string& out, std::string& error);
    bool has_entry(std::string_view name);

    struct State;
    explicit ZipArchive(std::unique_ptr<State> state);

private:
    // The entry minizip stands on, read as read() says.
    bool read_current(const std::string& quoted, std::size_t limit, std::string& out, std::string& error);

    std::unique_ptr<State> state_;
};

} // namespace vireloup
