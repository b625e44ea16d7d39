#pragma once

#include <optional>
#include <string_view>

namespace vireloup {

// The descriptor of this process that a path names, when it names one:
// "/dev/stdout" (1), "/dev/stderr" (2), "/dev/fd/N", "/proc/self/fd/N",
// "/proc/thread-self/fd/N" and "/proc/{this process's id}/fd/N". Such a name
// stands for the descriptor as it is open here (its position, its append
// mode), not for the file behind it. Any other path gives nothing.
std::optional<int> descriptor_named_by(std::string_view path, long process_id);

} // namespace vireloup
