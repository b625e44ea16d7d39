#include "project/project_pieces.hpp"

#include "project/clean_project_text.hpp"
#include "project/read_project_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vireloup {

namespace {

// The buffer of the pieces. It grows only while a piece is given again
// whole (a start whose outcome needs the text far after it), and then
// in place where the system can (realloc moves the pages of a large block
// rather than copying them).
class PieceBuffer {
public:
    PieceBuffer() = default;
    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;
    ~PieceBuffer() { std::free(data_); }

    [[nodiscard]] char* data() const noexcept { return data_; }
    [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }

    void grow_to(std::size_t capacity)
    {
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        advise_huge_pages();
    }

private:
    // A large buffer is touched page by page once; huge pages make that
    // cheaper where the system allows them. Only a hint.
    void advise_huge_pages() const noexcept
    {
#if defined(MADV_HUGEPAGE)
        constexpr std::size_t worth_it = std::size_t{16} << 20;
        const long page = ::sysconf(_SC_PAGESIZE);
        if (capacity_ < worth_it || page <= 0) {
            return;
        }
        const auto page_size = static_cast<std::uintptr_t>(page);
        const auto start = reinterpret_cast<std::uintptr_t>(data_);
        const auto begin = (start + page_size - 1) / page_size * page_size;
        const auto end = (start + capacity_) / page_size * page_size;
        if (end > begin) {
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        }
#endif
    }

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
};

std::expected<void, std::string> take_pieces(const ProjectByteSource& read, const ProjectPieceTaker& take,
                                             std::size_t piece_size, std::size_t size_hint)
{
    piece_size = std::max<std::size_t>(piece_size, 1);
    // The buffer holds the text given again (`kept` bytes), then the bytes
    // held back from cleaning because they may start a character that the
    // next bytes complete (`held`), then the bytes read.
    PieceBuffer buffer;
    std::size_t kept = 0;
    std::size_t held = 0;
    bool after_cr = false;
    std::size_t read_so_far = 0;
    for (;;) {
        std::size_t wanted = std::max(piece_size, kept);
        // A start that still waits after some pieces (a line longer than a
        // megabyte, a description that never ends) is hostile or broken:
        // the rest of the file is read at once, as its size says.
        if (kept >= 4 * piece_size && size_hint > read_so_far) {
            wanted = std::max(wanted, size_hint - read_so_far + 1); // the rest, and its end seen
        }
        if (kept + held + wanted > buffer.capacity()) {
            buffer.grow_to(std::max(
                {kept + held + wanted, 2 * piece_size + 4, buffer.capacity() + buffer.capacity() / 2}));
        }
        char* const data = buffer.data();
        const auto got = read(data + kept + held, wanted);
        if (!got) {
            return std::unexpected(std::move(got.error()));
        }
        const bool at_end = *got < wanted;
        read_so_far += *got;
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
        if (taken > 0) {
            std::memmove(data, data + taken, kept);
        }
        std::memmove(data + kept, data + held_at, held);
    }
}

} // namespace

std::expected<void, std::string> take_project_pieces(const ProjectByteSource& read,
                                                     const ProjectPieceTaker& take, std::size_t piece_size,
                                                     std::size_t size_hint)
{
    try {
        return take_pieces(read, take, piece_size, size_hint);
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
                               piece_size, file->size_hint());
}

} // namespace vireloup
