/*
 * Turns the mixed files and folders of a command line into one flat list of project paths, with
 * the folders that could not be listed kept apart.
 */
#include "cli/project_arguments.hpp"

#include "common/path_text.hpp"
#include "project/project_folders.hpp"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace vireloup::cli {

ExpandedProjects expand_project_arguments(const std::vector<std::string>& arguments, bool with_templates)
{
    ExpandedProjects expanded;
    for (const std::string& argument : arguments) {
        std::error_code error;
        // With the error variable nothing is thrown: a path that is missing or cannot be examined
        // counts as no folder and is passed on as given.
        if (!std::filesystem::is_directory(to_fs_path(argument), error)) {
            expanded.paths.push_back(argument);
            continue;
        }
        ProjectFolderListing listing = list_project_folder(argument, with_templates);
        if (!listing.listed) {
            expanded.unlistable_folders.push_back(argument);
        }
        // Done even when the folder itself was listed, since a folder below it may have failed;
        // the files that were found are kept.
        std::ranges::move(listing.unlisted_folders, std::back_inserter(expanded.unlistable_folders));
        expanded.paths.insert(expanded.paths.end(), std::make_move_iterator(listing.files.begin()),
                              std::make_move_iterator(listing.files.end()));
    }
    return expanded;
}

} // namespace vireloup::cli
