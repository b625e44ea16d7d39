#include "app/eliding_label.hpp"

#include <QEvent>

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace vireloup::app {

namespace {

// Room for a few letters and the ellipsis, at the least.
constexpr int least_letters = 6;

} // namespace

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidingLabel::shown_text() const
{
    const int room = contentsRect().width();
    return fontMetrics().elidedText(text(), mode_, room);
}

QString ElidingLabel::whole_text_tip() const
{
    return shown_text() != text() ? text() : QString();
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const int least =
        fontMetrics().horizontalAdvance(QLatin1Char('M')) * least_letters + margins.left() + margins.right();
    return {std::min(whole.width(), least), whole.height()};
}

void ElidingLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          shown_text(), foregroundRole());
}

bool ElidingLabel::event(QEvent* event)
{
    // The tooltip shows the whole text when the label shortens it (a tooltip
    // set on the label itself wins).
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const QString tip = whole_text_tip(); !tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QLabel::event(event);
}

} // namespace vireloup::app
