#include "holding/windows_in_use.hpp"

#include "common/windows_path.hpp"

#include <restartmanager.h>

namespace vireloup::windows_tree {

namespace {

// More files than any plug-in bundle holds: an entry beyond it is refused
// rather than half looked at.
constexpr std::size_t file_limit = 200'000;

// The Restart Manager takes the file names in batches of this many.
constexpr std::size_t batch_size = 1000;

std::optional<std::string> programs_in_batch(const std::vector<Place>& files, std::size_t first,
                                             std::size_t count)
{
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<LPCWSTR> names;
    names.reserve(count);
    for (std::size_t i = first; i < first + count; ++i) {
        names.push_back(files[i].system.c_str());
    }
    std::optional<std::string> found;
    if (RmRegisterResources(session, static_cast<UINT>(names.size()), names.data(), 0, nullptr, 0, nullptr) ==
        ERROR_SUCCESS) {
        std::vector<RM_PROCESS_INFO> processes(8);
        UINT needed = 0;
        UINT given = static_cast<UINT>(processes.size());
        DWORD reasons = 0;
        DWORD status = RmGetList(session, &needed, &given, processes.data(), &reasons);
        if (status == ERROR_MORE_DATA) {
            processes.resize(needed);
            given = needed;
            status = RmGetList(session, &needed, &given, processes.data(), &reasons);
        }
        if (status == ERROR_SUCCESS && given > 0) {
            std::string text;
            for (UINT i = 0; i < given && i < processes.size(); ++i) {
                if (processes[i].Process.dwProcessId == GetCurrentProcessId()) {
                    continue;
                }
                text += (text.empty() ? "" : ", ") + from_wide(processes[i].strAppName) + " (pid " +
                        std::to_string(processes[i].Process.dwProcessId) + ")";
            }
            if (!text.empty()) {
                found = text;
            }
        }
    }
    RmEndSession(session);
    return found;
}

} // namespace

std::optional<std::string> programs_using(const std::vector<Place>& files)
{
    for (std::size_t first = 0; first < files.size(); first += batch_size) {
        if (auto found = programs_in_batch(files, first, std::min(batch_size, files.size() - first))) {
            return found;
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> check_not_in_use(const Place& entry)
{
    auto files = files_of(entry, file_limit);
    if (!files) {
        return std::unexpected(files.error());
    }
    if (auto programs = programs_using(*files)) {
        return std::unexpected(entry.shown + ": in use by " + *programs);
    }
    // What the Restart Manager does not see (or a system without it): a file
    // another program holds open without letting it be deleted refuses to be
    // opened for deletion.
    for (const Place& file : *files) {
        const Handle opened(open_node(file.system, DELETE, share_all));
        if (opened.valid()) {
            continue;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
            if (auto programs = programs_using({file})) {
                return std::unexpected(file.shown + ": in use by " + *programs);
            }
            return std::unexpected(file.shown + ": in use by another program (is Reaper running?)");
        }
        // A read-only file may refuse it: its attribute is lifted before
        // the removal. Anything else is a refusal.
        const auto node = node_at(file);
        const bool read_only = node && *node && ((*node)->attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (error != ERROR_ACCESS_DENIED || !read_only) {
            return failure(file.shown, error);
        }
    }
    return {};
}

} // namespace vireloup::windows_tree
