#include "app/file_types.hpp"

namespace vireloup::app {

QList<FileType> project_file_types()
{
    return {{QStringLiteral("Reaper files"), QStringLiteral("*.rpp")},
            {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

QList<FileType> files_mode_project_file_types()
{
    const QString other = QStringLiteral("*.als *.dawproject *.song *.flp *.cpr *.npr");
    return {{QStringLiteral("All projects"), QStringLiteral("*.rpp ") + other},
            {QStringLiteral("Reaper files"), QStringLiteral("*.rpp")},
            {QStringLiteral("Projects of other DAWs"), other},
            {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

QList<FileType> report_file_types()
{
    return {{QStringLiteral("Text files"), QStringLiteral("*.txt")},
            {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

QList<FileType> session_file_types()
{
    return {{QStringLiteral("VRL files"), QStringLiteral("*.vrl")},
            {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

QList<FileType> usage_file_types()
{
    return {{QStringLiteral("CSV files"), QStringLiteral("*.csv")},
            {QStringLiteral("JSON files"), QStringLiteral("*.json")}};
}

QStringList name_filters(const QList<FileType>& types, Platform platform)
{
    QStringList filters;
    filters.reserve(types.size());
    for (const FileType& type : types) {
        QString pattern = type.pattern;
        if (platform != Platform::Windows && pattern == QStringLiteral("*.*")) {
            pattern = QStringLiteral("*");
        }
        filters.append(type.label + QStringLiteral(" (") + pattern + QStringLiteral(")"));
    }
    return filters;
}

QString with_default_extension(const QString& path, const QString& default_extension, Platform platform)
{
    if (path.isEmpty() || default_extension.isEmpty()) {
        return path;
    }
    qsizetype name_start = path.lastIndexOf(QLatin1Char('/')) + 1;
    if (platform == Platform::Windows) {
        name_start = std::max(name_start, path.lastIndexOf(QLatin1Char('\\')) + 1);
    }
    // A leading dot starts a hidden name, not an extension.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > name_start) {
        return path;
    }
    return path + default_extension;
}

QString system_path(const QString& path, Platform platform)
{
    if (platform != Platform::Windows) {
        return path;
    }
    QString native = path;
    return native.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace vireloup::app
