#include "app/rpp_plugin_extractor_app.hpp"

#include "app/window_style.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QLayout>
#include <QSettings>
#include <QSignalBlocker>

#include <memory>

namespace vireloup::app {

namespace {

const QString match_key = QStringLiteral("match_by_files");

std::unique_ptr<QSettings> open_settings(const QString& file)
{
    if (file.isEmpty()) {
        return std::make_unique<QSettings>();
    }
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

bool RPPPluginExtractorApp::remembered_match_by_files() const
{
    return open_settings(services.settings_file)->value(match_key, false).toBool();
}

void RPPPluginExtractorApp::set_match_by_files(bool on)
{
    match_by_files = on;
    if (match_checkbox != nullptr && match_checkbox->isChecked() != on) {
        const QSignalBlocker quiet(match_checkbox);
        match_checkbox->setChecked(on);
    }
    open_settings(services.settings_file)->setValue(match_key, on);
}

void RPPPluginExtractorApp::add_match_checkbox()
{
    match_checkbox =
        new QCheckBox(QStringLiteral("Identify plug-ins by their files (more accurate)"), button_frame);
    match_checkbox->setFont(style::button_font());
    // Greyed during a run like the buttons beside it.
    match_checkbox->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; } QCheckBox:disabled { color: #A3A3A3; }").arg(text_light));
    match_checkbox->setChecked(match_by_files);
    match_checkbox->setEnabled(!busy());
    button_frame->layout()->addWidget(match_checkbox);
    QObject::connect(match_checkbox, &QCheckBox::toggled, root, [this](bool on) {
        run_command("match_by_files", [this, on] { set_match_by_files(on); });
    });
}

} // namespace vireloup::app
