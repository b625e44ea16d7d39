#include "window_fixture.hpp"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

namespace vireloup::app::testing {

Window::Window(WindowOptions options)
{
    AppServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    services.platform = options.platform;
    services.image_support_available = options.image_support;
    services.resource_dir = options.resource_dir.isEmpty() ? empty_dir.path() : options.resource_dir;
    if (!options.real_reader) {
        services.read_project = options.reader ? options.reader : [](const std::string&) {
            return std::expected<PluginNameSet, std::string>(PluginNameSet{});
        };
    }
    if (options.references) {
        services.read_references = options.references;
    } else if (!options.real_reader) {
        services.read_references = [](const std::string&) {
            return std::expected<std::vector<FxReference>, std::string>(std::vector<FxReference>{});
        };
    }
    services.settings_file = options.settings_file.isEmpty()
                                 ? empty_dir.filePath(QStringLiteral("settings.ini"))
                                 : options.settings_file;
    services.console = &console;
    services.errors = &errors;
    app = std::make_unique<RPPPluginExtractorApp>(&root, std::move(services));
}

Window::~Window()
{
    app.reset();
}

QPushButton* Window::button(const QString& text) const
{
    QPushButton* found = nullptr;
    int count = 0;
    for (QPushButton* candidate : root.findChildren<QPushButton*>()) {
        if (candidate->text() == text) {
            found = candidate;
            ++count;
        }
    }
    EXPECT_EQ(count, 1) << "buttons reading " << text.toStdString();
    return found;
}

std::vector<QPushButton*> Window::buttons() const
{
    const QList<QPushButton*> all = root.findChildren<QPushButton*>();
    return {all.begin(), all.end()};
}

QStringList Window::rows() const
{
    QStringList texts;
    for (int i = 0; i < app->file_listbox->count(); ++i) {
        texts << app->file_listbox->item(i)->text();
    }
    return texts;
}

QColor Window::text_colour(QWidget* widget)
{
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

} // namespace vireloup::app::testing
