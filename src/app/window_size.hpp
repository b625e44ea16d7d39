#pragma once

#include <QMargins>
#include <QSize>

namespace vireloup::app {

// The size the window opens at where the screen has room for it.
inline constexpr QSize natural_window_size{900, 850};

// Room a window manager's frame usually takes around the window (title bar
// and borders), allowed for before the window has a frame to measure.
inline constexpr QMargins usual_window_frame{8, 32, 8, 8};

// The size the window opens at on a screen whose available area (the
// screen less its task bars and panels) is `available`, the window's frame
// being `frame`: the natural size where it fits, else the largest size that
// fits, side by side. An empty area (not known) gives the natural size.
QSize initial_window_size(QSize available, QMargins frame);

// The smallest size the window lets itself be made: the content's own
// minimum, but never more than fits the available area, so that on a small
// screen the whole window can be seen and its content scrolls instead. An
// empty area (not known) leaves the content's minimum.
QSize window_minimum_size(QSize content_minimum, QSize available, QMargins frame);

} // namespace vireloup::app
