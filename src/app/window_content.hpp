#pragma once

#include <QMargins>
#include <QSize>

class QString;
class QWidget;

namespace vireloup::app {

// The widget that holds every widget of the window, in a frameless scroll
// area that fills root. Nothing of the window's look is set on root itself,
// so the message boxes and file dialogs opened over it keep the toolkit's
// standard look.
//
// The window's minimum size follows the content's layout, so a window
// manager keeps the window at least that large, but never more than fits
// the screen's available area (`available`, the window's frame being
// `frame`; an empty area: not known, no bound). A window smaller than its
// content (a small screen, a tiling or absent window manager) scrolls its
// content instead of squashing it.
// `bars_sheet` styles the area's own scroll bars.
QWidget* make_window_content(QWidget* root, QSize available = {}, QMargins frame = {},
                             const QString& bars_sheet = {});

} // namespace vireloup::app
