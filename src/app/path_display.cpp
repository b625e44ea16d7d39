#include "app/path_display.hpp"

namespace vireloup::app {

namespace {

bool is_separator(QChar c, Platform platform)
{
    return c == QLatin1Char('/') || (platform == Platform::Windows && c == QLatin1Char('\\'));
}

bool is_drive(const QString& text, Platform platform)
{
    return platform == Platform::Windows && text.size() == 2 && text[1] == QLatin1Char(':');
}

} // namespace

QString containing_folder(const QString& path, Platform platform)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && is_separator(trimmed.back(), platform) &&
           !is_drive(trimmed.left(trimmed.size() - 1), platform)) {
        trimmed.chop(1);
    }
    qsizetype at = trimmed.size() - 1;
    while (at >= 0 && !is_separator(trimmed[at], platform)) {
        --at;
    }
    if (at < 0 || at == trimmed.size() - 1) {
        return {}; // no folder part, or a root ("/", "C:\")
    }
    QString folder = trimmed.left(at);
    // A root keeps its separator: "/" and "C:\", not "" and "C:".
    if (folder.isEmpty() || is_drive(folder, platform)) {
        folder = trimmed.left(at + 1);
    }
    return folder;
}

} // namespace vireloup::app
