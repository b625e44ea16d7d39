#include "daw/studio_one_song.hpp"

namespace vireloup {

// Not read yet: replaced by the reader.
std::expected<std::vector<FxReference>, std::string> read_studio_one_song_references(std::string_view)
{
    return std::unexpected(std::string("not read yet"));
}

} // namespace vireloup
