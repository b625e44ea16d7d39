#include "results/result_row.hpp"

#include "common/unicode_text.hpp"

namespace vireloup {

const char* status_text(RowStatus status) noexcept
{
    switch (status) {
    case RowStatus::Unused:
        return "Unused";
    case RowStatus::Used:
        return "Used";
    case RowStatus::Missing:
        return "Missing";
    case RowStatus::Elsewhere:
        return "Elsewhere";
    }
    return "";
}

const char* match_rule_text(MatchRule rule) noexcept
{
    switch (rule) {
    case MatchRule::FileName:
        return "file name";
    case MatchRule::Identifier:
        return "ID";
    case MatchRule::OtherSystemFile:
        return "other system's file";
    case MatchRule::Name:
        return "name";
    }
    return "";
}

void finish_row(ResultRow& row)
{
    row.name_key = to_lower_full(row.name);
    row.vendor_key = to_lower_full(row.vendor);
    row.search_text =
        row.name_key + '\n' + row.vendor_key + '\n' + to_lower_full(row.path.empty() ? row.file : row.path);
    row.projects = 0;
    const std::string* last = nullptr;
    for (const RowUse& use : row.uses) {
        if (last == nullptr || *last != use.project) {
            ++row.projects;
            last = &use.project;
        }
    }
}

} // namespace vireloup
