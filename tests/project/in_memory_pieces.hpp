#pragma once

#include "project/project_pieces.hpp"

#include <algorithm>
#include <cstring>
#include <expected>
#include <string>

namespace vireloup {

// What the reader gave, piece by piece.
struct GivenPieces {
    std::string text;      // the text as a reader that takes it all would see it
    std::size_t bytes = 0; // every byte given, counted each time it is given again
    std::size_t largest = 0;
};

// Reads `bytes` from memory through pieces of `piece` bytes, handing each
// piece to `take` (which returns how much it is done with); the size of
// the bytes is told to the reader when `sized`.
inline std::expected<GivenPieces, std::string>
read_in_pieces(const std::string& bytes, std::size_t piece, const ProjectPieceTaker& take, bool sized = false)
{
    std::size_t offset = 0;
    const auto source = [&](char* data, std::size_t size) -> std::expected<std::size_t, std::string> {
        const std::size_t count = std::min(size, bytes.size() - offset);
        std::memcpy(data, bytes.data() + offset, count);
        offset += count;
        return count;
    };
    GivenPieces given;
    const auto read = take_project_pieces(
        source,
        [&](std::string_view text, bool at_end) {
            given.bytes += text.size();
            given.largest = std::max(given.largest, text.size());
            const std::size_t taken = take(text, at_end);
            given.text.append(text.substr(0, at_end ? text.size() : taken));
            return taken;
        },
        piece, sized ? bytes.size() : 0);
    if (!read) {
        return std::unexpected(read.error());
    }
    return given;
}

} // namespace vireloup
