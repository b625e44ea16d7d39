#include "without_privileges.hpp"

#include "common/child_process.hpp"

#include <dirent.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vireloup::testing {

namespace {

bool drop_file_capabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const unsigned mask = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~mask;
    data[0].permitted &= ~mask;
    data[0].inheritable &= ~mask;
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool can_list(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    ::closedir(dir);
    return true;
}

} // namespace

std::optional<std::string> run_without_privileges(const std::string& locked_folder,
                                                  const std::function<std::string()>& work)
{
    // Stands for "could not give up the rights": never a text that work() gives.
    const std::string cannot_drop(1, '\0');
    std::string output = text_from_child([&] {
        if (can_list(locked_folder)) {
            (void)drop_file_capabilities();
        }
        if (can_list(locked_folder)) {
            (void)act_as_ordinary_user();
        }
        return can_list(locked_folder) ? cannot_drop : work();
    });
    if (output == cannot_drop) {
        return std::nullopt;
    }
    return output;
}

} // namespace vireloup::testing
