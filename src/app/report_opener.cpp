#include "app/report_opener.hpp"

#include "app/file_types.hpp"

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

QString opener_name(const OpenCommand& command)
{
    return command.kind == OpenCommand::Kind::ShellOpen ? QStringLiteral("the desktop") : command.program;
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
        errors << "Unable to open the report " << path.toStdString() << " with "
               << opener_name(command).toStdString() << '\n';
        errors.flush();
    }
    return started;
}

ReportOpener make_report_opener(Platform platform, std::ostream& errors)
{
    return [platform, &errors](const std::string& path) -> std::expected<void, std::string> {
        const OpenCommand command = report_open_command(platform, QString::fromStdString(path));
        if (!start_open_command(command, errors)) {
            return std::unexpected(opener_name(command).toStdString() + " could not be started");
        }
        return {};
    };
}

} // namespace vireloup::app
