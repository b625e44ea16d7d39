#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace vireloup::app {

// The window's remembered choices: the INI file `file`, or the program's own
// settings of this user when `file` is empty.
inline std::unique_ptr<QSettings> open_settings(const QString& file)
{
    if (file.isEmpty()) {
        return std::make_unique<QSettings>();
    }
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace vireloup::app
