#include "app/rpp_plugin_extractor_app.hpp"
#include "app/session_dialogs.hpp"

#include <QListWidget>

namespace vireloup::app {

namespace {

const char* const help_text =
    "Too many plugins on your hard drives?\n"
    "Which plugins are not used in your tracks?\n"
    "\n"
    "Using this programme couldn't be simpler. \n"
    "\u2022 In step 1, you list the tracks you want to keep and which therefore use specific plugins. \n"
    "\u2022 In step 2, you indicate the folders where your plugins are installed.\n"
    "\u2022 And at the end, you'll have a text file listing the unused plugins. That's it. \n"
    "\n"
    "Whether you decide to delete them or not, you'll uninstall them in the usual way.";

// The save date as people read it; "unknown" for a timestamp that is absent
// or not in the form the program writes.
QString shown_save_date(const std::optional<std::string>& timestamp)
{
    // An absent timestamp and one that does not parse both fall through to the same word.
    if (timestamp) {
        if (const auto when = parse_iso_timestamp(*timestamp)) {
            return QString::fromStdString(format_display_date(*when));
        }
    }
    return QStringLiteral("unknown");
}

} // namespace

void RPPPluginExtractorApp::save_current_session()
{
    if (rpp_files.empty() && plugin_folders.empty()) {
        dialogs().show_warning(QStringLiteral("Warning"), QStringLiteral("No data to save!"));
        return;
    }
    open_next_dialog_for(FileKind::sessions);
    // The Reaper folder the user chose for the files mode goes with it.
    const auto path = save_session(dialogs(), clock(), rpp_files, plugin_folders, analyzed_plugins, step,
                                   match_by_files, match_by_files ? chosen_resource_folder() : std::string());
    if (path) {
        remember_choice(FileKind::sessions, QString::fromStdString(*path));
        dialogs().show_info(QStringLiteral("Session saved"),
                            QStringLiteral("Session saved successfully!\n\n") +
                                QString::fromStdString(*path));
    }
}

void RPPPluginExtractorApp::load_saved_session()
{
    open_next_dialog_for(FileKind::sessions);
    QString chosen;
    std::optional<SessionData> loaded = load_session(dialogs(), &chosen);
    remember_choice(FileKind::sessions, chosen);
    if (!loaded) {
        return;
    }
    const int loaded_step = loaded->step.value_or(1);

    // The record replaces the lists outright, before the window changes form.
    rpp_files = std::move(loaded->rpp_files).value_or(std::vector<std::string>{});
    plugin_folders = std::move(loaded->plugin_folders).value_or(std::vector<std::string>{});
    analyzed_plugins = std::move(loaded->analyzed_plugins).value_or(AnalyzedPlugins{});
    project_references.clear();
    set_match_by_files(loaded->match == "files");
    // A folder that is no Reaper resource folder here (the session came from
    // another machine, or the folder is gone) leaves the one in use.
    std::optional<std::string> refused_folder;
    if (loaded->match == "files" && loaded->reaper_resource_folder) {
        if (const auto used = use_resource_folder(*loaded->reaper_resource_folder); !used) {
            refused_folder = used.error();
        }
    }

    if (loaded_step != step) {
        if (loaded_step == 2) {
            switch_to_step2();
        } else {
            switch_to_step1();
        }
    }
    // The switches leave the list box empty; fill_list empties it in any case.
    fill_list(current_list());
    update_ui();

    const QString text = QStringLiteral("Session loaded successfully!\n\n") + QStringLiteral("Save date: ") +
                         shown_save_date(loaded->timestamp) + QStringLiteral("\n") +
                         QStringLiteral("Step: %1\n").arg(loaded_step) +
                         QStringLiteral("RPP files: %1\n").arg(rpp_files.size()) +
                         QStringLiteral("Plugin folders: %1\n").arg(plugin_folders.size()) +
                         QStringLiteral("Analyzed RPP: %1").arg(analyzed_plugins.size());
    dialogs().show_info(QStringLiteral("Session loaded"), text);
    if (refused_folder) {
        dialogs().show_warning(
            QStringLiteral("Warning"),
            QStringLiteral("The session's Reaper folder is not used:\n%1\n\nThe cache is read from: %2")
                .arg(QString::fromStdString(*refused_folder),
                     resource_folder().empty() ? QStringLiteral("none")
                                               : QString::fromStdString(resource_folder())));
    }
}

void RPPPluginExtractorApp::show_help()
{
    // The bullets lie outside ASCII, so the text has to be decoded as UTF-8.
    dialogs().show_info(QStringLiteral("Help"), QString::fromUtf8(help_text));
}

} // namespace vireloup::app
