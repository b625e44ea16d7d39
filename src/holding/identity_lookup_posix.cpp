#include "holding/holding_place.hpp"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace vireloup {

namespace {

NodeIdentity identity_of(const struct stat& status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

class SystemIdentityLookup final : public IdentityLookup {
public:
    [[nodiscard]] std::optional<NodeIdentity> followed(const std::string& path) const override
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            return std::nullopt;
        }
        return identity_of(status);
    }
    [[nodiscard]] std::optional<NodeIdentity> own_folder(const std::string& path) const override
    {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return std::nullopt;
        }
        return identity_of(status);
    }
    [[nodiscard]] std::optional<std::string> resolved(const std::string& path) const override
    {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            return std::nullopt;
        }
        std::string text(real);
        std::free(real); // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
        return text;
    }
};

} // namespace

std::unique_ptr<IdentityLookup> system_identity_lookup()
{
    return std::make_unique<SystemIdentityLookup>();
}

} // namespace vireloup
