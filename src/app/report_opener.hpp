#pragma once

#include "app/app_services.hpp"
#include "common/platform.hpp"

#include <QString>
#include <QStringList>

#include <ostream>

namespace vireloup::app {

// How a written report is handed to the desktop's default application.
struct OpenCommand {
    enum class Kind {
        ShellOpen, // the Windows shell's open action on the path
        Program,   // run program with arguments, directly (no command interpreter)
    };
    Kind kind = Kind::Program;
    QString program;
    QStringList arguments;
    friend bool operator==(const OpenCommand&, const OpenCommand&) = default;
};

// Windows: the shell's open action; macOS: "open" PATH; others: "xdg-open"
// PATH. The path is always one argument, never quoted or split.
OpenCommand report_open_command(Platform platform, const QString& path);

// Starts the command and returns at once: a program runs detached, so it is
// reaped when it ends without the window waiting for it, and its exit status
// is ignored. A command that cannot be started is written to errors.
// Returns whether it started.
bool start_open_command(const OpenCommand& command, std::ostream& errors);

// Who opens the report: "the desktop" for the shell's open action, otherwise
// the program.
QString opener_name(const OpenCommand& command);

// The opener the window uses: report_open_command for the platform, started
// with start_open_command; when it cannot start, "{opener_name} could not be
// started". errors must outlive the opener.
ReportOpener make_report_opener(Platform platform, std::ostream& errors);

} // namespace vireloup::app
