#pragma once

#include "results/plugin_groups.hpp"
#include "results/result_row.hpp"
#include "results/row_order.hpp"

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vireloup::app {

// The results as a table for a view: the rows live here once; sorting and
// filtering only reorder indices, so the view asks for what it shows and
// 100,000 rows cost no widget each.
class ResultsModel final : public QAbstractTableModel {
public:
    explicit ResultsModel(std::vector<ResultRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void set_filter(const RowFilter& filter);
    [[nodiscard]] const RowFilter& filter() const noexcept { return filter_; }

    // With grouping on, the rows of one plug-in (its VST2, VST3, CLAP and
    // AU files) stand together in any order, at the place of the first.
    void set_grouped(bool grouped);
    [[nodiscard]] bool grouped() const noexcept { return grouped_; }
    [[nodiscard]] const PluginGroups& groups() const noexcept { return groups_; }
    // The rows shown, as indices among all rows, in the view's order.
    [[nodiscard]] const std::vector<std::size_t>& shown() const noexcept { return shown_; }

    // The row shown at `view_row`, and its index among all rows.
    [[nodiscard]] std::size_t row_index(int view_row) const
    {
        return shown_[static_cast<std::size_t>(view_row)];
    }
    [[nodiscard]] const ResultRow& shown_row(int view_row) const { return rows_[row_index(view_row)]; }
    [[nodiscard]] const std::vector<ResultRow>& rows() const noexcept { return rows_; }

    // Facts measured after the run, by row index, as they arrive.
    void set_sizes(const std::vector<std::pair<std::size_t, std::optional<std::uint64_t>>>& sizes);
    void set_last_used(const std::vector<std::optional<std::int64_t>>& last_used);
    void set_vendors(const std::vector<std::pair<std::size_t, std::string>>& vendors);

    // A word shown after a row's status ("held", "restored"...), for the
    // actions that change what is on disk; "" removes it.
    void mark_row(std::size_t row_index, const QString& mark);
    void mark_rows(std::span<const std::size_t> row_indices, const QString& mark);
    [[nodiscard]] QString mark(std::size_t row_index) const;
    // Shows only the rows marked so (besides the filter); "" shows all.
    void show_marked_only(const QString& mark);

private:
    void refilter();
    void reorder();
    [[nodiscard]] std::vector<std::size_t> shown_rows() const;
    void changed_rows(int column);

    std::vector<ResultRow> rows_;
    PluginGroups groups_;
    std::vector<QString> marks_;
    std::vector<std::size_t> order_; // every row, sorted
    std::vector<std::size_t> shown_; // order_ filtered
    RowFilter filter_;
    QString only_mark_;
    RowColumn sort_column_ = RowColumn::Name;
    bool descending_ = false;
    bool grouped_ = false;
};

} // namespace vireloup::app
