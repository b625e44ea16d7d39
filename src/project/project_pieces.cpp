#include "project/project_pieces.hpp"

#include "project/clean_project_text.hpp"
#include "project/read_project_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

namespace vireloup {

namespace {

std::expected<void, std::string> take_pieces(const ProjectByteSource& read, const ProjectPieceTaker& take,
                                             std::size_t piece_size)
{
    piece_size = std::max<std::size_t>(piece_size, 1);
    // The buffer holds the text given again (`kept` bytes), then the bytes
    // held back from cleaning because they may start a character that the
    // next bytes complete (`held`), then the bytes read.
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::size_t kept = 0;
    std::size_t held = 0;
    bool after_cr = false;
    for (;;) {
        const std::size_t wanted = std::max(piece_size, kept);
        if (kept + held + wanted > capacity) {
            const std::size_t larger = std::max(kept + held + wanted, capacity + capacity / 2);
            auto grown = std::make_unique_for_overwrite<char[]>(larger);
            std::memcpy(grown.get(), buffer.get(), kept + held);
            buffer = std::move(grown);
            capacity = larger;
        }
        char* const data = buffer.get();
        const auto got = read(data + kept + held, wanted);
        if (!got) {
            return std::unexpected(std::move(got.error()));
        }
        const bool at_end = *got < wanted;
        const std::size_t raw = held + *got;
        held = at_end ? 0 : incomplete_sequence_at_end(data + kept, raw);
        const std::size_t text = kept + clean_project_piece(data + kept, raw - held, after_cr);
        const std::size_t taken = std::min(take(std::string_view(data, text), at_end), text);
        if (at_end) {
            return {};
        }
        // The rest first: it ends at or before the held bytes.
        const std::size_t held_at = kept + raw - held;
        kept = text - taken;
        std::memmove(data, data + taken, kept);
        std::memmove(data + kept, data + held_at, held);
    }
}

} // namespace

std::expected<void, std::string> take_project_pieces(const ProjectByteSource& read,
                                                     const ProjectPieceTaker& take, std::size_t piece_size)
{
    try {
        return take_pieces(read, take, piece_size);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::error_code(ENOMEM, std::generic_category()).message());
    }
}

std::expected<void, std::string> read_project_pieces(const std::string& path, const ProjectPieceTaker& take,
                                                     std::size_t piece_size)
{
    auto file = ProjectFile::open(path);
    if (!file) {
        return std::unexpected(std::move(file.error()));
    }
    return take_project_pieces([&file](char* data, std::size_t size) { return file->read(data, size); }, take,
                               piece_size);
}

} // namespace vireloup
