#pragma once
// Helpers shared by the tests of the comparison run and the session commands.

#include "common/local_time.hpp"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <stdexcept>
#include <string>

namespace vireloup::app::testing {

// A clock that moves one second forward at every reading, from
// 2025-03-07 14:05:09.000250, so that separate readings can be told apart.
// Readings may come from any thread. With throw_from set, that reading (0
// for the first) and every later one throw.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(int throw_from = -1) : throw_from_(throw_from) {}

    [[nodiscard]] LocalDateTime now() const override
    {
        const int reading = readings_++;
        if (throw_from_ >= 0 && reading >= throw_from_) {
            throw std::runtime_error("the clock broke");
        }
        return at(reading);
    }
    // What reading number n gives.
    static LocalDateTime at(int n) { return {2025, 3, 7, 14, 5, 9 + n, 250}; }
    [[nodiscard]] int readings() const { return readings_; }

private:
    int throw_from_;
    mutable std::atomic<int> readings_{0};
};

// Creates empty files with these names in folder.
inline void make_files(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QFile file(folder + "/" + name);
        if (!file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot create " + file.fileName().toStdString());
        }
    }
}

// The file's text with its lines ending in "\n", as written on Linux: the
// Windows build ends them in "\r\n".
inline QString read_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace vireloup::app::testing
