#include "inventory/lv2_bundle.hpp"

namespace vireloup {

// The Windows build has no lilv: a bundle's plug-ins are not read, so the
// bundle is listed by its folder alone.
PluginIds read_lv2_bundle_ids(const std::string&)
{
    return {};
}

} // namespace vireloup
