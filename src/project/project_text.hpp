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

// Reads the file at `path`, cleans its text and returns what `find` finds in
// it, or the system's description of why the file could not be read
// (memory exhausted while finding included).
template <typename Find>
auto find_in_project_file(const std::string& path, Find&& find)
    -> std::expected<std::invoke_result_t<Find&, std::string_view>, std::string>
{
    try {
        auto bytes = read_project_file(path);
        if (!bytes) {
            return std::unexpected(std::move(bytes.error()));
        }
        clean_project_text(*bytes);
        return find(std::string_view(*bytes));
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::error_code(ENOMEM, std::generic_category()).message());
    }
}

} // namespace vireloup
