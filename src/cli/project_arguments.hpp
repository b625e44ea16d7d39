#pragma once

#include <string>
#include <vector>

namespace vireloup::cli {

// The project arguments with every folder among them replaced by the Reaper
// projects below it (list_project_folder: sorted by path, Reaper's backups
// left out); anything else stays as given. The order of the arguments is
// kept. `with_templates`: track templates and FX chains are taken too.
struct ExpandedProjects {
    std::vector<std::string> paths;
    // Folders that could not be listed: those given, and those below them at
    // any depth (whose projects are missing from `paths`).
    std::vector<std::string> unlistable_folders;
};

ExpandedProjects expand_project_arguments(const std::vector<std::string>& arguments, bool with_templates);

} // namespace vireloup::cli
