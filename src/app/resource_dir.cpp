#include "app/resource_dir.hpp"

#include <QDir>
#include <QFileInfo>

namespace vireloup::app {

QString program_files_dir(const QString& executable_dir, Platform platform)
{
    const QString dir = QDir::cleanPath(QFileInfo(executable_dir).absoluteFilePath());
    if (platform == Platform::Windows || QFileInfo(dir).fileName() != QStringLiteral("bin")) {
        return dir;
    }
    return QDir::cleanPath(dir + QStringLiteral("/../share/vireloup"));
}

} // namespace vireloup::app
