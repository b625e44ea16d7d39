#pragma once

#include "project/fx_reference.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vireloup {

// Each reader of this folder is written as
//   std::string read_<format>(std::string_view bytes, std::vector<FxReference>& references)
// returning why the file cannot be read, or "" with the references appended:
// no std::expected inside, so that the fuzz targets build with clang 14,
// whose libstdc++ has none. The readers' public forms wrap them here.
#ifdef __cpp_lib_expected
using ReaderResult = std::expected<std::vector<FxReference>, std::string>;

inline ReaderResult reader_result(std::string (*read)(std::string_view, std::vector<FxReference>&),
                                  std::string_view bytes)
{
    std::vector<FxReference> references;
    std::string error = read(bytes, references);
    if (!error.empty()) {
        return std::unexpected(std::move(error));
    }
    return references;
}
#endif

} // namespace vireloup
