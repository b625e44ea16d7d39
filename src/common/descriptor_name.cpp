/*
 * Recognises, by text alone, paths that name one of the process's descriptors, and gives its
 * number. Nothing here checks that the descriptor is open.
 */
#include "common/descriptor_name.hpp"

#include <charconv>
#include <string>

namespace vireloup {

namespace {

// N of "{prefix}N", N written in plain decimal digits.
std::optional<int> number_after(std::string_view path, std::string_view prefix)
{
    if (!path.starts_with(prefix) || path.size() == prefix.size()) {
        return std::nullopt;
    }
    const std::string_view digits = path.substr(prefix.size());
    // from_chars would take a minus sign, so "/dev/fd/-1" has to be refused here.
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number too large for int ends here, as in "/dev/fd/99999999999".
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

} // namespace

std::optional<int> descriptor_named_by(std::string_view path, long process_id)
{
    if (path == "/dev/stdout") {
        return 1;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    // Kept in a named string because the list below only views it; with process 42,
    // "/proc/42/fd/5" gives 5.
    const std::string own_process = "/proc/" + std::to_string(process_id) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(own_process)}) {
        if (const auto number = number_after(path, prefix)) {
            return number;
        }
    }
    return std::nullopt;
}

} // namespace vireloup
