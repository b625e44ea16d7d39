#include "inventory/lv2_bundle.hpp"

#include "common/path_text.hpp"
#include "inventory/lv2_turtle.hpp"

#include <lilv/lilv.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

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

// A fresh folder only this process writes to, removed with its contents.
class PrivateFolder {
public:
    PrivateFolder()
    {
        std::error_code error;
        std::string name = from_fs_path(std::filesystem::temp_directory_path(error) / "vireloup-lv2-XXXXXX");
        if (!error && ::mkdtemp(name.data()) != nullptr) {
            path_ = std::move(name);
        }
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder()
    {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(to_fs_path(path_), error);
        }
    }
    // Empty when it could not be made.
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string uri_text(const Node& node)
{
    return node ? std::string(lilv_node_as_uri(node.get())) : std::string();
}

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
    const std::unique_ptr<OpenFolder> bundle = open_folder_path(folder);
    const PrivateFolder copy_root;
    if (!bundle || copy_root.path().empty()) {
        return {};
    }
    // A world of its own per bundle: only this bundle's plug-ins are in it.
    const World world(lilv_world_new());
    if (!world) {
        return {};
    }
    const Node no(lilv_new_bool(world.get(), false));
    lilv_world_set_option(world.get(), LILV_OPTION_DYN_MANIFEST, no.get());
    // lilv opens whatever the bundle's files name, FIFOs and devices too: it
    // is handed a copy of them instead, made of plain files of bounded size.
    const std::string copy = copy_root.path() + "/bundle.lv2/";
    const Node copy_node(lilv_new_file_uri(world.get(), nullptr, copy.c_str()));
    const Node bundle_node(lilv_new_file_uri(world.get(), nullptr, folder.c_str()));
    const std::string copy_uri = uri_text(copy_node);
    const std::string bundle_uri = uri_text(bundle_node);
    if (copy_uri.empty() || bundle_uri.empty() || !copy_lv2_turtle_files(*bundle, copy, copy_uri)) {
        return {};
    }
    lilv_world_load_bundle(world.get(), copy_node.get());

    std::vector<std::pair<std::string, std::string>> plugins_found; // URI, name
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world.get());
    LILV_FOREACH(plugins, it, plugins)
    {
        const LilvPlugin* plugin = lilv_plugins_get(plugins, it);
        std::string id = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
        // A URI relative to its document lies in the bundle itself.
        if (id.starts_with(copy_uri)) {
            id = bundle_uri + id.substr(copy_uri.size());
        }
        const Node name(lilv_plugin_get_name(plugin));
        plugins_found.emplace_back(std::move(id), name ? lilv_node_as_string(name.get()) : "");
    }
    // In lilv's order, that of the URIs, as the bundle itself gives them.
    std::ranges::sort(plugins_found, {}, &std::pair<std::string, std::string>::first);
    PluginIds found;
    for (auto& [id, name] : plugins_found) {
        found.ids.push_back(std::move(id));
        found.names.push_back(std::move(name));
    }
    return found;
}

} // namespace vireloup
