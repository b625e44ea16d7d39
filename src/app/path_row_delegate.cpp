#include "app/path_row_delegate.hpp"

#include "app/path_display.hpp"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace vireloup::app {

namespace {

// Space between the name and its folder, in widths of "M".
constexpr int gap_letters = 3;
// Less room than this many letters shows no folder at all.
constexpr int least_letters = 4;

const QColor folder_colour{0x55, 0x55, 0x55};
const QColor selected_folder_colour{0xD0, 0xD0, 0xD0};

} // namespace

PathRowDelegate::PathRowDelegate(Platform platform, QObject* parent)
    : QStyledItemDelegate(parent), platform_(platform)
{
}

PathRowDelegate::FolderPlace PathRowDelegate::folder_place(const QStyleOptionViewItem& option,
                                                           const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString path = index.data(path_role).toString();
    QString folder = containing_folder(path, platform_);
    if (item.text.isEmpty()) {
        folder = path; // a root: the row would show nothing else
    }
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const QRect text_rect = item.rect;
    const QFontMetrics metrics(item.font);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int name_width = item.text.isEmpty()
                               ? 0
                               : metrics.horizontalAdvance(item.text) + 2 * margin +
                                     gap_letters * metrics.horizontalAdvance(QLatin1Char('M'));
    QRect rect = text_rect.adjusted(name_width, 0, -margin, 0);
    if (item.text.isEmpty()) {
        rect = text_rect.adjusted(margin, 0, -margin, 0);
    }
    return {rect, folder};
}

QString PathRowDelegate::shown_folder(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FolderPlace place = folder_place(option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QFontMetrics metrics(item.font);
    if (place.folder.isEmpty() ||
        place.rect.width() < least_letters * metrics.horizontalAdvance(QLatin1Char('M'))) {
        return {};
    }
    return metrics.elidedText(place.folder, Qt::ElideMiddle, place.rect.width());
}

void PathRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QString shown = shown_folder(option, index);
    if (shown.isEmpty()) {
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    painter->save();
    painter->setFont(item.font);
    painter->setPen((option.state & QStyle::State_Selected) != 0 ? selected_folder_colour : folder_colour);
    painter->drawText(folder_place(option, index).rect, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
                      shown);
    painter->restore();
}

} // namespace vireloup::app
