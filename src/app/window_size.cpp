#include "app/window_size.hpp"

#include <algorithm>

namespace vireloup::app {

namespace {

// The room inside the frame; empty when the area is not known.
QSize inside_frame(QSize available, QMargins frame)
{
    if (available.isEmpty()) {
        return {};
    }
    return {std::max(1, available.width() - frame.left() - frame.right()),
            std::max(1, available.height() - frame.top() - frame.bottom())};
}

} // namespace

QSize initial_window_size(QSize available, QMargins frame)
{
    const QSize room = inside_frame(available, frame);
    return room.isEmpty() ? natural_window_size : natural_window_size.boundedTo(room);
}

QSize window_minimum_size(QSize content_minimum, QSize available, QMargins frame)
{
    const QSize room = inside_frame(available, frame);
    return room.isEmpty() ? content_minimum : content_minimum.boundedTo(room);
}

} // namespace vireloup::app
