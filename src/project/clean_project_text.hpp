#pragma once

#include <cstddef>
#include <string>

namespace vireloup {

// Turns raw file bytes into project text in place: ill-formed UTF-8 dropped,
// CR LF and lone CR turned into LF. Only ever shrinks the buffer.
void clean_project_text(std::string& bytes);

// The same for bytes[0, size) of a text read piece by piece: cleans them in
// place and returns the length of the text they give. `after_cr` carries
// from one piece to the next (false before the first): a CR at the end of a
// piece and an LF at the start of the next are one line break. A piece
// must not end inside a character: incomplete_sequence_at_end says how many
// of its last bytes (at most 3) to hold back for the next one.
std::size_t clean_project_piece(char* bytes, std::size_t size, bool& after_cr) noexcept;

// How many bytes at the end of bytes[0, size) start a multi-byte sequence
// that the bytes after them could still complete (0 to 3). Cleaning them
// with the following bytes gives what cleaning the whole text gives.
std::size_t incomplete_sequence_at_end(const char* bytes, std::size_t size) noexcept;

} // namespace vireloup
