#pragma once

#include "app/dialogs.hpp"
#include "common/platform.hpp"

#include <QList>
#include <QString>
#include <QStringList>

namespace vireloup::app {

// The type lists of the window's file dialogs, with the patterns as the user
// reads them; name_filters turns them into what the dialog needs.
QList<FileType> project_file_types(); // ("Reaper files", "*.rpp"), ("All files", "*.*")
// With the files mode on: Reaper's projects and those of other DAWs
// (daw/daw_project.hpp), together first, then each kind, then all files.
QList<FileType> files_mode_project_file_types();
QList<FileType> report_file_types();  // ("Text files", "*.txt"), ("All files", "*.*")
QList<FileType> session_file_types(); // ("VRL files", "*.vrl"), ("All files", "*.*")
QList<FileType> usage_file_types();   // ("CSV files", "*.csv"), ("JSON files", "*.json")

// Qt name filters such as "Text files (*.txt)", in the given order. On
// Windows the patterns are kept; elsewhere "*.*" becomes "*", since there it
// would hide every name without a dot.
QStringList name_filters(const QList<FileType>& types, Platform platform);

// path with default_extension (".txt") appended when its last component has
// no extension; an empty path stays empty.
QString with_default_extension(const QString& path, const QString& default_extension, Platform platform);

// A path a file dialog chose, in the system's own form: on Windows with '\'
// separators (Qt's dialogs give '/'), as the command line writes paths in
// reports and sessions; elsewhere as it is.
QString system_path(const QString& path, Platform platform);

} // namespace vireloup::app
