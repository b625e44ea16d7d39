#include "app/dialog_folders.hpp"

#include "app/path_display.hpp"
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

} // namespace

QString DialogFolders::start_for(FileKind kind) const
{
    const QString folder = open_settings(settings_file_)->value(key_of(kind)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void DialogFolders::remember(FileKind kind, const QString& chosen, Platform platform) const
{
    const QString folder = containing_folder(chosen, platform);
    if (!folder.isEmpty()) {
        open_settings(settings_file_)->setValue(key_of(kind), folder);
    }
}

} // namespace vireloup::app
