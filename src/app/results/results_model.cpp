#include "app/results/results_model.hpp"

#include "results/row_text.hpp"

#include <QFont>
#include <QStringList>

namespace vireloup::app {

namespace {

// A row the user filed in an FX folder of Reaper's browser.
const QString filed_mark = QStringLiteral(" \u2605");

QString row_text(const ResultRow& row, RowColumn column)
{
    switch (column) {
    case RowColumn::Status:
        return QString::fromLatin1(status_text(row.status));
    case RowColumn::Name:
        return QString::fromStdString(row.name) + (row.fx_folders.empty() ? QString() : filed_mark);
    case RowColumn::File:
        return QString::fromStdString(row.file);
    case RowColumn::SamePlugin:
        return {}; // the model's groups tell
    case RowColumn::Format:
        return QString::fromStdString(row.format);
    case RowColumn::Vendor:
        return QString::fromStdString(row.vendor);
    case RowColumn::Size:
        if (row.status == RowStatus::Missing || row.status == RowStatus::Elsewhere) {
            return {};
        }
        return row.size ? QString::fromStdString(size_text(*row.size)) : QStringLiteral("\u2026");
    case RowColumn::Projects:
        return QString::number(row.projects);
    case RowColumn::LastUsed:
        return row.last_used ? QString::fromStdString(iso_date(*row.last_used)) : QString();
    case RowColumn::Path:
        return QString::fromStdString(row.path.empty() ? row.file : row.path);
    }
    return {};
}

constexpr const char* headers[row_column_count] = {
    "Status", "Name", "File", "Format", "Vendor", "Size", "Projects", "Last used", "Same plug-in", "Path"};

// What a status says, for its cell's tooltip.
const char* status_meaning(RowStatus status)
{
    switch (status) {
    case RowStatus::Unused:
        return "No listed project loads it";
    case RowStatus::Used:
        return "A listed project loads it";
    case RowStatus::Missing:
        return "A project needs it; no listed folder holds it";
    case RowStatus::Elsewhere:
        return "A project loads it from a folder that is not listed";
    }
    return "";
}

QString name_tooltip(const ResultRow& row)
{
    QString text = QString::fromStdString(row.path.empty() ? row.file : row.path);
    if (!row.fx_folders.empty()) {
        QStringList folders;
        for (const std::string& folder : row.fx_folders) {
            folders << QString::fromStdString(folder);
        }
        text += QStringLiteral("\nIn your FX folders: ") + folders.join(QStringLiteral(", "));
    }
    return text;
}

} // namespace

ResultsModel::ResultsModel(std::vector<ResultRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)), groups_(group_plugins(rows_)), marks_(rows_.size())
{
    // In the rows' own order until the view sorts them (once, when it
    // enables sorting).
    order_.resize(rows_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        order_[i] = i;
    }
    shown_ = order_;
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : row_column_count;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const std::size_t at = row_index(index.row());
    const ResultRow& row = rows_[at];
    const auto column = static_cast<RowColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (column == RowColumn::Status && !marks_[at].isEmpty()) {
            return row_text(row, column) + QStringLiteral(" \u00B7 ") + marks_[at];
        }
        if (column == RowColumn::SamePlugin) {
            return QString::fromStdString(same_plugin_text(rows_, groups_, at));
        }
        return row_text(row, column);
    case Qt::ToolTipRole:
        switch (column) {
        case RowColumn::Path:
            return row_text(row, RowColumn::Path);
        case RowColumn::Name:
        case RowColumn::File:
            return name_tooltip(row);
        case RowColumn::Status:
            // The cell may be too narrow for a mark ("Unused \u00B7 held").
            return data(index, Qt::DisplayRole).toString() + QStringLiteral(": ") +
                   QString::fromLatin1(status_meaning(row.status));
        case RowColumn::SamePlugin:
            return data(index, Qt::DisplayRole);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (column == RowColumn::Size || column == RowColumn::Projects) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    case Qt::FontRole:
        if (!marks_[at].isEmpty()) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < row_column_count) {
        return QString::fromLatin1(headers[section]);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ResultsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= row_column_count) {
        return;
    }
    sort_column_ = static_cast<RowColumn>(column);
    descending_ = order == Qt::DescendingOrder;
    reorder();
}

void ResultsModel::reorder()
{
    beginResetModel();
    order_ = sort_column_ == RowColumn::SamePlugin ? rows_by_group(rows_, groups_, descending_)
                                                   : sorted_rows(rows_, sort_column_, descending_);
    if (grouped_) {
        order_ = grouped_order(order_, groups_);
    }
    shown_ = shown_rows();
    // A reset, not a layout change: following every persistent index costs
    // more than the sort with 100,000 rows; the selection is let go.
    endResetModel();
}

void ResultsModel::set_grouped(bool grouped)
{
    if (grouped != grouped_) {
        grouped_ = grouped;
        reorder();
    }
}

void ResultsModel::set_filter(const RowFilter& filter)
{
    filter_ = filter;
    refilter();
}

void ResultsModel::refilter()
{
    beginResetModel();
    shown_ = shown_rows();
    endResetModel();
}

void ResultsModel::changed_rows(int column)
{
    if (!shown_.empty()) {
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
    }
}

void ResultsModel::set_sizes(const std::vector<std::pair<std::size_t, std::optional<std::uint64_t>>>& sizes)
{
    for (const auto& [at, size] : sizes) {
        if (at < rows_.size()) {
            rows_[at].size = size;
        }
    }
    changed_rows(static_cast<int>(RowColumn::Size));
}

void ResultsModel::set_last_used(const std::vector<std::optional<std::int64_t>>& last_used)
{
    for (std::size_t i = 0; i < rows_.size() && i < last_used.size(); ++i) {
        rows_[i].last_used = last_used[i];
    }
    changed_rows(static_cast<int>(RowColumn::LastUsed));
}

void ResultsModel::set_vendors(const std::vector<std::pair<std::size_t, std::string>>& vendors)
{
    for (const auto& [at, vendor] : vendors) {
        if (at < rows_.size()) {
            rows_[at].vendor = vendor;
            finish_row(rows_[at]); // the filter finds the vendor too
        }
    }
    if (!filter_.text_key.empty() && !vendors.empty()) {
        refilter();
    } else {
        changed_rows(static_cast<int>(RowColumn::Vendor));
    }
}

void ResultsModel::mark_row(std::size_t at, const QString& mark)
{
    mark_rows(std::span<const std::size_t>(&at, 1), mark);
}

void ResultsModel::mark_rows(std::span<const std::size_t> row_indices, const QString& mark)
{
    // One refilter or one change for them all, however many they are.
    bool shown_changes = false;
    bool changed = false;
    for (const std::size_t at : row_indices) {
        if (at >= rows_.size() || marks_[at] == mark) {
            continue;
        }
        shown_changes =
            shown_changes || (!only_mark_.isEmpty() && (marks_[at] == only_mark_) != (mark == only_mark_));
        marks_[at] = mark;
        changed = true;
    }
    if (shown_changes) {
        refilter();
    } else if (changed) {
        changed_rows(static_cast<int>(RowColumn::Status));
    }
}

void ResultsModel::show_marked_only(const QString& mark)
{
    if (mark != only_mark_) {
        only_mark_ = mark;
        refilter();
    }
}

std::vector<std::size_t> ResultsModel::shown_rows() const
{
    std::vector<std::size_t> shown = filter_rows(rows_, order_, filter_);
    if (!only_mark_.isEmpty()) {
        std::erase_if(shown, [this](std::size_t at) { return marks_[at] != only_mark_; });
    }
    return shown;
}

QString ResultsModel::mark(std::size_t at) const
{
    return at < marks_.size() ? marks_[at] : QString();
}

} // namespace vireloup::app
