#pragma once

#include "app/app_services.hpp"
#include "app/rpp_plugin_extractor_app.hpp"
#include "fake_dialogs.hpp"

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace vireloup::app::testing {

class FixedClock final : public Clock {
public:
    [[nodiscard]] LocalDateTime now() const override { return {2025, 3, 7, 14, 5, 9, 0}; }
};

struct WindowOptions {
    bool image_support = true;
    // Folder searched for the title image; empty: a new empty folder.
    QString resource_dir;
    ProjectReader reader;       // empty: every project reads as having no plug-in
    bool real_reader = false;   // the program's own project reading instead
    ReferenceReader references; // empty: no FX instance (with real_reader: the program's own reading)
    // The window's remembered choices; empty: a new file in the window's own
    // temporary folder, so no test sees another's or the user's.
    QString settings_file;
    Platform platform = Platform::Linux;

    WindowOptions& without_image_support()
    {
        image_support = false;
        return *this;
    }
    WindowOptions& with_resource_dir(QString dir)
    {
        resource_dir = std::move(dir);
        return *this;
    }
    WindowOptions& with_reader(ProjectReader project_reader)
    {
        reader = std::move(project_reader);
        return *this;
    }
    WindowOptions& with_real_reader()
    {
        real_reader = true;
        return *this;
    }
    WindowOptions& on(Platform target)
    {
        platform = target;
        return *this;
    }
};

// A window on an offscreen top-level widget, with scripted dialogs and the
// console and error streams captured.
class Window {
public:
    explicit Window(WindowOptions options = {});
    ~Window();

    RPPPluginExtractorApp& operator*() { return *app; }
    RPPPluginExtractorApp* operator->() { return app.get(); }

    // The one button with this text (fails the test when there is not exactly one).
    QPushButton* button(const QString& text) const;
    // Every button of the window, in creation order.
    std::vector<QPushButton*> buttons() const;
    QStringList rows() const;
    // The colour the widget paints its text with, once its style is applied.
    static QColor text_colour(QWidget* widget);

    QTemporaryDir empty_dir;
    QWidget root;
    FakeDialogs dialogs;
    FixedClock clock;
    std::ostringstream console;
    std::ostringstream errors;
    std::unique_ptr<RPPPluginExtractorApp> app;
};

// Holds workers (readers, listers) until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Paths a reader was called with, from any thread.
class ReadLog {
public:
    void add(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
    }
    std::vector<std::string> paths() const
    {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

} // namespace vireloup::app::testing
