#pragma once

#include <string>
#include <vector>

namespace vireloup::cli {

// The options of `report`.
struct ReportOptions {
    std::string output;
    std::vector<std::string> projects;
    std::vector<std::string> folders;
    std::string session;
    std::string match = "names"; // "names" or "files"
    std::string reaper_config;   // Reaper's resource folder; empty: the default one, if any
    bool ignore_offline = false;
    std::string usage; // a .csv or .json usage file to write too
};

// `report --match files`: what the projects load, by plug-in file and ID.
int write_usage_report(const ReportOptions& options);

} // namespace vireloup::cli
