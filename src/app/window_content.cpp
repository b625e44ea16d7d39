#include "app/window_content.hpp"

#include "app/window_size.hpp"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>

namespace vireloup::app {

namespace {

// A scroll area that asks for the room its content's layout needs.
class ContentArea final : public QScrollArea {
public:
    ContentArea(QWidget* parent, QSize available, QMargins frame)
        : QScrollArea(parent), available_(available), frame_(frame)
    {
        setFrameShape(QFrame::NoFrame);
        // Tab goes from widget to widget of the content (the area scrolls to
        // show the one with the focus), never to the area itself.
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
    }

    void set_content(QWidget* content)
    {
        setWidget(content);
        content->installEventFilter(this);
    }

    QSize minimumSizeHint() const override
    {
        return window_minimum_size(widget()->minimumSizeHint(), available_, frame_);
    }
    QSize sizeHint() const override { return widget()->sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content's layout changed (a step's buttons, the waiting
        // label): the window's minimum size follows.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QSize available_;
    QMargins frame_;
};

} // namespace

QWidget* make_window_content(QWidget* root, QSize available, QMargins frame, const QString& bars_sheet)
{
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* area = new ContentArea(root, available, frame);
    area->verticalScrollBar()->setStyleSheet(bars_sheet);
    area->horizontalScrollBar()->setStyleSheet(bars_sheet);
    auto* content = new QWidget;
    area->set_content(content);
    outer->addWidget(area);
    return content;
}

} // namespace vireloup::app
