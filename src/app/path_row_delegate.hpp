#pragma once

#include "common/platform.hpp"

#include <QStyledItemDelegate>

namespace vireloup::app {

// Draws a list row as its text (the entry's name) followed, in a quieter
// colour, by the folder that holds the entry, shortened in its middle to fit
// the row: two folders named "plugins" are told apart at a glance. Only the
// drawing changes: the row's text stays the name, the whole path stays in
// the tooltip.
class PathRowDelegate final : public QStyledItemDelegate {
public:
    // The row's whole path: set by whoever fills the list.
    static constexpr int path_role = Qt::UserRole + 1;

    PathRowDelegate(Platform platform, QObject* parent);

    // The folder as the row at `index` shows it in a row of option's width
    // and font; "" when there is no room or no folder to show. A root's row,
    // whose name is empty, shows the root itself.
    [[nodiscard]] QString shown_folder(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // Where the folder's text goes in the row, and the text before eliding.
    struct FolderPlace {
        QRect rect;
        QString folder;
    };
    FolderPlace folder_place(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    Platform platform_;
};

} // namespace vireloup::app
