#include "app/rpp_plugin_extractor_app.hpp"

#include "app/eliding_label.hpp"
#include "app/window_settings.hpp"
#include "app/window_style.hpp"
#include "reaper/existing_resource_folder.hpp"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyleOption>

#include <memory>

namespace vireloup::app {

namespace {

const QString match_key = QStringLiteral("match_by_files");
const QString resource_folder_key = QStringLiteral("reaper_resource_folder");

// Draws the checkbox's box for the dark background: a light frame, and a
// thick green tick when checked (the toolkit's own tick takes the label's
// light colour and vanishes on the light box).
class DarkTickStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool enabled = (option->state & State_Enabled) != 0;
        const QColor frame = enabled ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xA3, 0xA3, 0xA3);
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(frame, 2.0));
        painter->setBrush(QColor(0x1E, 0x1E, 0x1E));
        painter->drawRoundedRect(box, 2.0, 2.0);
        if ((option->state & State_On) != 0) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.75);
            tick.lineTo(box.left() + box.width() * 0.82, box.top() + box.height() * 0.25);
            painter->setPen(QPen(enabled ? QColor(0x4C, 0xD9, 0x64) : frame, 2.5, Qt::SolidLine, Qt::RoundCap,
                                 Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        }
        painter->restore();
    }
};

} // namespace

std::string RPPPluginExtractorApp::chosen_resource_folder() const
{
    return open_settings(services.settings_file)->value(resource_folder_key).toString().toStdString();
}

std::expected<void, std::string> RPPPluginExtractorApp::use_resource_folder(const std::string& folder)
{
    if (auto checked = check_resource_folder(folder); !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    open_settings(services.settings_file)->setValue(resource_folder_key, QString::fromStdString(folder));
    update_resource_folder_row();
    update_results_offer(); // results read with another folder's cache are an earlier run's
    return {};
}

std::string RPPPluginExtractorApp::resource_folder() const
{
    if (std::string chosen = chosen_resource_folder(); !chosen.empty()) {
        return chosen;
    }
    if (services.find_resource_folder) {
        return services.find_resource_folder().value_or(std::string());
    }
    return {};
}

void RPPPluginExtractorApp::choose_resource_folder()
{
    open_next_dialog_for(FileKind::reaper_folder);
    const QString folder = dialogs().choose_folder(QStringLiteral("Select Reaper's resource folder"));
    if (folder.isEmpty()) {
        return;
    }
    remember_choice(FileKind::reaper_folder, folder);
    if (const auto used = use_resource_folder(folder.toStdString()); !used) {
        dialogs().show_warning(QStringLiteral("Warning"), QString::fromStdString(used.error()));
    }
}

void RPPPluginExtractorApp::make_resource_folder_row()
{
    resource_folder_row = new QWidget(list_frame);
    auto* row = new QHBoxLayout(resource_folder_row);
    row->setContentsMargins(0, 5, 0, 0);
    row->setSpacing(10);
    // A deep folder is shortened in its middle rather than widen the window.
    resource_folder_label = new ElidingLabel(Qt::ElideMiddle, resource_folder_row);
    resource_folder_label->setFont(style::list_font());
    resource_folder_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(resource_folder_label, 1);
    resource_folder_button = new QPushButton(QStringLiteral("Reaper folder..."), resource_folder_row);
    resource_folder_button->setFont(style::button_font());
    row->addWidget(resource_folder_button);
    QObject::connect(resource_folder_button, &QPushButton::clicked, root,
                     [this] { run_command("choose_resource_folder", [this] { choose_resource_folder(); }); });
    list_column->addWidget(resource_folder_row);
    update_tab_order();
}

void RPPPluginExtractorApp::update_resource_folder_row()
{
    const bool shown = step == 2 && match_by_files;
    if (resource_folder_row == nullptr) {
        if (!shown) {
            return;
        }
        make_resource_folder_row();
    }
    resource_folder_button->setEnabled(!busy());
    if (shown) {
        const std::string folder = resource_folder();
        resource_folder_label->setText(
            folder.empty()
                ? QStringLiteral("Reaper cache: none found (IDs come from the plug-in files alone)")
                : QStringLiteral("Reaper cache read from: %1").arg(QString::fromStdString(folder)));
    }
    resource_folder_row->setVisible(shown);
}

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
    update_resource_folder_row();
    update_results_offer();
}

void RPPPluginExtractorApp::add_match_checkbox()
{
    match_checkbox =
        new QCheckBox(QStringLiteral("Identify plug-ins by their files (more accurate)"), button_frame);
    match_checkbox->setFont(style::button_font());
    match_checkbox->setAccessibleName(QStringLiteral("Identify plug-ins by their files"));
    match_checkbox->setToolTip(QStringLiteral(
        "Matches each plug-in a project loads to the installed file Reaper would load: by file name, by the "
        "plug-in's ID (VST3, VST shells, CLAP, LV2) and Reaper's plug-in cache, not by a name alone.\n"
        "More accurate: two plug-ins with alike names are told apart, and a plug-in renamed in a project is "
        "still found. The report then also lists the plug-ins the projects need that are not installed."));
    auto* tick_style = new DarkTickStyle;
    tick_style->setParent(match_checkbox);
    match_checkbox->setStyle(tick_style);
    // Greyed during a run like the buttons beside it.
    match_checkbox->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; border: 1px solid transparent; padding: 1px 2px; }"
                       " QCheckBox:disabled { color: #A3A3A3; } QCheckBox:focus { border-color: %2; }")
            .arg(text_light, QString::fromLatin1(style::focus_frame)));
    match_checkbox->setChecked(match_by_files);
    match_checkbox->setEnabled(!busy());
    button_frame->layout()->addWidget(match_checkbox);
    QObject::connect(match_checkbox, &QCheckBox::toggled, root, [this](bool on) {
        run_command("match_by_files", [this, on] { set_match_by_files(on); });
    });
}

} // namespace vireloup::app
