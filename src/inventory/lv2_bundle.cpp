#include "inventory/lv2_bundle.hpp"

#include "common/path_text.hpp"

#include <lilv/lilv.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace vireloup {

namespace {

struct WorldFree {
    void operator()(LilvWorld* world) const { lilv_world_free(world); }
};
struct NodeFree {
    void operator()(LilvNode* node) const { lilv_node_free(node); }
};
using World = std::unique_ptr<LilvWorld, WorldFree>;
using Node = std::unique_ptr<LilvNode, NodeFree>;

} // namespace

PluginIds read_lv2_bundle_ids(const std::string& bundle_path)
{
    std::error_code error;
    std::string folder = from_fs_path(std::filesystem::absolute(to_fs_path(bundle_path), error));
    if (error) {
        return {};
    }
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    // Every bundle has a manifest; without a readable one there is nothing to
    // ask lilv, which would only complain.
    if (!std::ifstream(to_fs_path(folder + "manifest.ttl"))) {
        return {};
    }
    // A world of its own per bundle: only this bundle's plug-ins are in it.
    const World world(lilv_world_new());
    if (!world) {
        return {};
    }
    const Node no(lilv_new_bool(world.get(), false));
    lilv_world_set_option(world.get(), LILV_OPTION_DYN_MANIFEST, no.get());
    const Node bundle(lilv_new_file_uri(world.get(), nullptr, folder.c_str()));
    if (!bundle) {
        return {};
    }
    lilv_world_load_bundle(world.get(), bundle.get());

    PluginIds found;
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world.get());
    LILV_FOREACH(plugins, it, plugins)
    {
        const LilvPlugin* plugin = lilv_plugins_get(plugins, it);
        found.ids.emplace_back(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
        const Node name(lilv_plugin_get_name(plugin));
        found.names.emplace_back(name ? lilv_node_as_string(name.get()) : "");
    }
    return found;
}

} // namespace vireloup
