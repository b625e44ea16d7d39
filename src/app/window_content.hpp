#pragma once

class QWidget;

namespace vireloup::app {

// The widget that holds every widget of the window, in a frameless scroll
// area that fills root. Nothing of the window's look is set on root itself,
// so the message boxes and file dialogs opened over it keep the toolkit's
// standard look.
//
// The window's minimum size follows the content's layout, so a window
// manager keeps the window at least that large. A window made smaller all
// the same (a tiling or absent window manager) scrolls its content instead
// of squashing it.
QWidget* make_window_content(QWidget* root);

} // namespace vireloup::app
