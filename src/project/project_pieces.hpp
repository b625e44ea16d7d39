#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace vireloup {

// Text is read and cleaned in pieces of about this many bytes.
inline constexpr std::size_t project_piece_size = std::size_t{256} << 10;

// Takes one piece of a project's cleaned text: `text` starts where the last
// call stopped. Returns how much of it is done with; the rest comes again at
// the start of the next call, followed by the text after it. `at_end`: no
// text follows, and all of it is done with.
using ProjectPieceTaker = std::function<std::size_t(std::string_view text, bool at_end)>;

// Reads the file at `path` as read_project_file does and hands its cleaned
// text (clean_project_text) to `take` in pieces, which never split a
// character or a CR LF pair; or gives the system's description of why the
// file could not be read (memory exhausted included). Each piece holds at
// least `piece_size` bytes of new text, and at least as many as it gives
// again, so that the memory held stays near `piece_size` unless `take`
// keeps asking for more and the time stays linear when it does.
std::expected<void, std::string> read_project_pieces(const std::string& path, const ProjectPieceTaker& take,
                                                     std::size_t piece_size = project_piece_size);

// Fills data[0, size) as far as the bytes go (fewer only at their end), as
// ProjectFile::read does, or describes the failure.
using ProjectByteSource =
    std::function<std::expected<std::size_t, std::string>(char* data, std::size_t size)>;

// The same over bytes from any source. `size_hint`: how many bytes the
// source is expected to give (0: unknown); once `take` has asked for more
// than four pieces, the rest is read at once rather than in pieces that
// double.
std::expected<void, std::string> take_project_pieces(const ProjectByteSource& read,
                                                     const ProjectPieceTaker& take,
                                                     std::size_t piece_size = project_piece_size,
                                                     std::size_t size_hint = 0);

} // namespace vireloup
