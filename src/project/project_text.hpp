#pragma once

#include "project/clean_project_text.hpp"
#include "project/read_project_file.hpp"

#include <cerrno>
#include <expected>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

namespace vireloup {

// The cleaned text of the file at `path`, or the system's description of
// why the file could not be read.
inline std::expected<std::string, std::string> read_project_text(const std::string& path)
{
    auto bytes = read_project_file(path);
    if (bytes) {
        clean_project_text(*bytes);
    }
    return bytes;
}

// Reads the file at `path`, cleans its text and returns what `find` finds in
// it, or the system's description of why the file could not be read
// (memory exhausted while finding included).
template <typename Find>
auto find_in_project_file(const std::string& path, Find&& find)
    -> std::expected<std::invoke_result_t<Find&, std::string_view>, std::string>
{
    try {
        auto text = read_project_text(path);
        if (!text) {
            return std::unexpected(std::move(text.error()));
        }
        return find(std::string_view(*text));
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::error_code(ENOMEM, std::generic_category()).message());
    }
}

} // namespace vireloup
