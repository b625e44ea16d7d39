#include "app/dialog_folders.hpp"

#include "app/window_settings.hpp"

#include <QFileInfo>

namespace vireloup::app {

namespace {

QString key_of(FileKind kind)
{
    switch (kind) {
    case FileKind::projects:
        return QStringLiteral("dialog_folders/projects");
    case FileKind::plugin_folders:
        return QStringLiteral("dialog_folders/plugin_folders");
    case FileKind::reports:
        return QStringLiteral("dialog_folders/reports");
    case FileKind::sessions:
        return QStringLiteral("dialog_folders/sessions");
    case FileKind::reaper_folder:
        return QStringLiteral("dialog_folders/reaper_folder");
    }
    return QStringLiteral("dialog_folders/other");
}

bool is_separator(QChar c, Platform platform)
{
    return c == QLatin1Char('/') || (platform == Platform::Windows && c == QLatin1Char('\\'));
}

// The path without its last component ("/a/b" gives "/a", "/a" gives "/",
// "C:\a" gives "C:\"); "" when it has no folder part.
QString parent_of(QString path, Platform platform)
{
    while (path.size() > 1 && is_separator(path.back(), platform)) {
        path.chop(1);
    }
    qsizetype at = path.size() - 1;
    while (at >= 0 && !is_separator(path[at], platform)) {
        --at;
    }
    if (at < 0) {
        return {};
    }
    QString parent = path.left(at);
    // A root keeps its separator: "/" and "C:\", not "" and "C:".
    if (parent.isEmpty() || (platform == Platform::Windows && parent.size() == 2 && parent[1] == QLatin1Char(':'))) {
        parent = path.left(at + 1);
    }
    return parent == path ? QString() : parent;
}

} // namespace

QString folder_of_choice(const QString& chosen, Platform platform)
{
    return chosen.isEmpty() ? QString() : parent_of(chosen, platform);
}

QString DialogFolders::start_for(FileKind kind) const
{
    const QString folder = open_settings(settings_file_)->value(key_of(kind)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void DialogFolders::remember(FileKind kind, const QString& chosen, Platform platform) const
{
    const QString folder = folder_of_choice(chosen, platform);
    if (!folder.isEmpty()) {
        open_settings(settings_file_)->setValue(key_of(kind), folder);
    }
}

} // namespace vireloup::app
