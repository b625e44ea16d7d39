#pragma once

// The fonts the window asks for, where the system lacks them. The window's
// texts name "Arial" and "Courier New", which every Windows has; Wine (and a
// bare Windows-like setup) may not, and then Qt's own fallback takes the first
// family it meets, often a monospaced one. Only missing families get a
// substitute: what a system with its own fonts draws stays as it is.

#include <QString>
#include <QStringList>

#include <vector>

namespace vireloup::app {

// The installed families that stand in for `family` when it is missing:
// metric-compatible ones first, then any of the same look (proportional for
// "Arial", monospaced for "Courier New"); empty when it is installed or has
// no stand-in here.
QStringList substitutes_for(const QString& family, const QStringList& installed);

// Qt's platform arguments for this process: under Wine, the Windows
// platform's FreeType font engine. Qt's default engine (GDI) reads a colour
// emoji font's outline metrics from Wine's GDI, which has none for such a
// bitmap font, and crashes at the first emoji (QWindowsFontEngine::getCMap).
// Empty on a real Windows and elsewhere.
std::vector<const char*> platform_arguments();

// After the application object exists: the missing families substituted,
// and on Wine the colour emoji fonts made scalable (see system_fonts.cpp).
void fill_in_missing_fonts();

} // namespace vireloup::app
