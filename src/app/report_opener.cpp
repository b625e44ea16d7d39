#include "app/report_opener.hpp"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace vireloup::app {

OpenCommand report_open_command(Platform platform, const QString& path)
{
    switch (platform) {
    case Platform::Windows:
        return {OpenCommand::Kind::ShellOpen, {}, {path}};
    case Platform::MacOS:
        return {OpenCommand::Kind::Program, QStringLiteral("open"), {path}};
    case Platform::Linux:
        break;
    }
    return {OpenCommand::Kind::Program, QStringLiteral("xdg-open"), {path}};
}

bool start_open_command(const OpenCommand& command, std::ostream& errors)
{
    const QString path = command.arguments.value(0);
    bool started = false;
    if (command.kind == OpenCommand::Kind::ShellOpen) {
        started = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } else {
        started = QProcess::startDetached(command.program, command.arguments);
    }
    if (!started) {
        const QString what =
            command.kind == OpenCommand::Kind::ShellOpen ? QStringLiteral("the desktop") : command.program;
        errors << "Unable to open the report " << path.toStdString() << " with " << what.toStdString()
               << '\n';
        errors.flush();
    }
    return started;
}

ReportOpener make_report_opener(Platform platform, std::ostream& errors)
{
    return [platform, &errors](const std::string& path) {
        start_open_command(report_open_command(platform, QString::fromStdString(path)), errors);
    };
}

} // namespace vireloup::app
