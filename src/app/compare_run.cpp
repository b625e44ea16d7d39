#include "app/command_guard.hpp"
#include "app/file_types.hpp"
#include "app/results/results_window.hpp"
#include "app/rpp_plugin_extractor_app.hpp"
#include "app/window_style.hpp"
#include "compare/identity_match.hpp"
#include "compare/report.hpp"
#include "compare/unused_plugins.hpp"
#include "compare/usage_report.hpp"
#include "inventory/all_formats_scan.hpp"
#include "inventory/distinct_paths.hpp"
#include "inventory/plugin_inventory.hpp"
#include "results/run_rows.hpp"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include <exception>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <variant>

namespace vireloup::app {

namespace {

// The comparison run's own look: the waiting label and the stage texts.
constexpr const char* patience_text = "\u23F3 Please wait, it's coming! \U0001F642";
constexpr const char* patience_colour = "#FFD700";
constexpr const char* not_written_colour = "#FF6B6B";
constexpr int progress_row = 6;
constexpr int patience_padding = 20;

QFont patience_font()
{
    QFont font(QStringLiteral("Arial"), 18);
    font.setBold(true);
    return font;
}

QFont stage_font()
{
    QFont font(QStringLiteral("Arial"), 14);
    font.setBold(true);
    return font;
}

// A stage's value, or the exception that escaped it on the worker thread.
template <typename T> using StageResult = std::variant<T, std::exception_ptr>;

enum class Writes { Nothing, File };

// Runs one stage off the window's thread. Nothing when the window is being
// closed; an exception that escaped the stage is thrown again here, with
// what the stage does before its description. A stage that writes a file
// runs to its end even then.
template <typename T, typename Job>
std::optional<T> run_stage(BackgroundWork& work, const char* doing, Job job, Writes writes = Writes::Nothing)
{
    auto guarded = [job = std::move(job)](std::stop_token stop) -> StageResult<T> {
        try {
            return job(stop);
        } catch (...) {
            return std::current_exception();
        }
    };
    auto outcome = work.wait(writes == Writes::File ? work.start_write(std::move(guarded))
                                                    : work.start(std::move(guarded)));
    if (!outcome) {
        return std::nullopt;
    }
    if (auto* failure = std::get_if<std::exception_ptr>(&*outcome)) {
        rethrow_doing(*failure, doing);
    }
    return std::get<T>(std::move(*outcome));
}

// Deletes widget and the cell layout that place_in_grid made for it.
void remove_from_grid(QGridLayout& grid, QWidget* widget)
{
    for (int i = 0; i < grid.count(); ++i) {
        QLayout* cell = grid.itemAt(i)->layout();
        if (cell != nullptr && cell->indexOf(widget) >= 0) {
            grid.removeItem(cell);
            delete cell;
            break;
        }
    }
    delete widget;
}

template <typename T> std::shared_ptr<const T> shared_result(std::optional<T> value)
{
    if (!value) {
        return nullptr;
    }
    return std::make_shared<const T>(std::move(*value));
}

// The window while a comparison runs: the waiting label stands in the
// progress bar's cell and every command button is disabled. When the run
// ends the window is put back (with "Report not written" unless finish() was
// called), except when the window is being closed (abandon()).
class WaitingState {
public:
    explicit WaitingState(RPPPluginExtractorApp& app) : app_(app), busy_(std::in_place, app)
    {
        app_.progress->hide();
        label_ = new QLabel(QString::fromUtf8(patience_text), app_.content);
        label_->setObjectName(QStringLiteral("patience_label"));
        label_->setTextFormat(Qt::PlainText);
        label_->setFont(patience_font());
        label_->setStyleSheet(style::status_style_sheet(QString::fromLatin1(patience_colour), app_.bg_dark));
        app_.place_in_grid(label_, progress_row, {0, patience_padding, 0, patience_padding}, Qt::AlignCenter);
    }
    ~WaitingState()
    {
        if (state_ != State::Waiting) {
            return;
        }
        put_back();
        app_.set_status(QStringLiteral("Report not written"), QString::fromLatin1(not_written_colour));
        app_.set_status_font(style::status_font());
    }
    WaitingState(const WaitingState&) = delete;
    WaitingState& operator=(const WaitingState&) = delete;

    void finish()
    {
        put_back();
        state_ = State::Finished;
    }
    void abandon() { state_ = State::Abandoned; }

private:
    enum class State { Waiting, Finished, Abandoned };

    // The label goes, the progress bar comes back with its value and maximum
    // as they were, and the buttons are enabled again.
    void put_back()
    {
        remove_from_grid(*app_.grid, label_);
        app_.progress->show();
        busy_.reset();
    }

    RPPPluginExtractorApp& app_;
    std::optional<RPPPluginExtractorApp::BusyScope> busy_;
    QLabel* label_ = nullptr;
    State state_ = State::Waiting;
};

// The end of a run that wrote its report: the window put back, the results
// box, and the report opened if the user wants.
void show_results(RPPPluginExtractorApp& app, WaitingState& waiting, const std::string& results,
                  const std::string& report_path)
{
    waiting.finish();

    app.set_status(QStringLiteral("Analysis complete!"), QString::fromLatin1(style::status_ready));
    app.set_status_font(style::status_font());
    app.dialogs().show_info(QStringLiteral("Results"), QString::fromStdString(results));
    if (!app.dialogs().ask_yes_no(QStringLiteral("Open report"),
                                  QStringLiteral("Do you want to open the report now?"))) {
        return;
    }
    if (!app.services.open_report) {
        return;
    }
    const std::expected<void, std::string> opened = app.services.open_report(report_path);
    if (!opened) {
        app.dialogs().show_warning(
            QStringLiteral("Open report"),
            QStringLiteral("The report could not be opened (%1).\nIt is saved at:\n%2")
                .arg(QString::fromStdString(opened.error()), QString::fromStdString(report_path)));
    }
}

using WriteResult = std::expected<void, std::string>;

// What the files mode's matching gives its report and the results box.
struct MatchedUsage {
    std::shared_ptr<const PluginUsage> usage;
    UsageSummary summary;
    std::vector<std::string> unread_cache_files; // as PluginCache::unread_files
    std::shared_ptr<ResultsData> view;
};

// The analysed projects' FX instances: those kept by the analysis, the others
// read now.
std::pair<std::vector<ProjectReferences>, std::size_t>
references_of(const AnalyzedPlugins& analyzed, const OrderedMap<std::string, std::vector<FxReference>>& kept,
              const ReferenceReader& read, const std::stop_token& stop)
{
    std::vector<ProjectReferences> projects;
    std::size_t unreadable = 0;
    for (const auto& [project, names] : analyzed) {
        if (stop.stop_requested()) {
            break;
        }
        if (const auto* references = kept.find(project)) {
            projects.push_back({project, *references});
        } else if (auto read_now = read(project)) {
            projects.push_back({project, std::move(*read_now)});
        } else {
            ++unreadable;
        }
    }
    return {std::move(projects), unreadable};
}

// The files mode's stages, after the report's name was chosen: the full
// inventory, the projects' FX instances and Reaper's cache, the matching,
// the report. The results box's text; nothing when the window is closing
// (the run abandoned) or the report could not be written (after its box).
template <typename Stage>
std::optional<std::string> compare_by_files(RPPPluginExtractorApp& app, const std::string& report_path,
                                            const Stage& stage, WaitingState& waiting)
{
    stage("Scanning plugin folders...");
    const auto installed = shared_result(run_stage<std::vector<InstalledPlugin>>(
        app.work, "scanning plugin folders",
        [folders = app.plugin_folders, platform = app.platform()](std::stop_token stop) {
            return distinct_installed_paths(scan_all_formats(folders, platform, stop));
        }));
    if (!installed) {
        waiting.abandon();
        return std::nullopt;
    }

    stage("Analyzing used plugins...");
    using Projects = std::pair<std::vector<ProjectReferences>, std::size_t>;
    const auto projects = shared_result(run_stage<Projects>(
        app.work, "reading the projects' plug-ins",
        [analyzed = app.analyzed_plugins, kept = app.project_references, read = app.services.read_references](
            std::stop_token stop) { return references_of(analyzed, kept, read, stop); }));
    if (!projects) {
        waiting.abandon();
        return std::nullopt;
    }

    stage("Comparison in progress...");
    const auto matched = shared_result(run_stage<MatchedUsage>(
        app.work, "comparing",
        [installed, projects, read_cache = app.services.read_cache,
         folder = app.resource_folder()](std::stop_token) {
            // Offline instances count as used: the window has no choice for it.
            const PluginCache cache = read_cache ? read_cache(folder) : PluginCache{};
            auto usage =
                std::make_shared<const PluginUsage>(match_plugin_usage(projects->first, *installed, cache));
            UsageSummary summary = summarize_usage(*usage);
            auto view = std::make_shared<ResultsData>(
                ResultsData{usage_run_rows(*usage, cache, projects->first, folder), {}, usage});
            return MatchedUsage{std::move(usage), std::move(summary), cache.unread_files, std::move(view)};
        }));
    if (!matched) {
        waiting.abandon();
        return std::nullopt;
    }

    // A write stage: closing the window lets it finish before the program ends.
    const auto written = run_stage<WriteResult>(
        app.work, "writing the report",
        [matched, report_path, clock = app.services.clock](std::stop_token) {
            return export_usage_report(*matched->usage, matched->summary, report_path, *clock);
        },
        Writes::File);
    if (!written) {
        waiting.abandon();
        return std::nullopt;
    }
    if (!*written) {
        app.dialogs().show_error(QStringLiteral("Error"), QStringLiteral("Unable to write output file:\n") +
                                                              QString::fromStdString(written->error()));
        return std::nullopt;
    }
    if (const std::size_t unreadable = projects->second; unreadable > 0) {
        app.dialogs().show_warning(QStringLiteral("Warning"),
                                   QStringLiteral("%1 file(s) could not be analyzed").arg(unreadable));
    }
    if (!matched->unread_cache_files.empty()) {
        // The plug-ins those files identify may be counted unused or missing.
        QString text = QStringLiteral("Unable to read Reaper's plug-in cache:");
        for (const std::string& failure : matched->unread_cache_files) {
            text += QStringLiteral("\n") + QString::fromStdString(failure);
        }
        app.dialogs().show_warning(QStringLiteral("Warning"), text);
    }
    matched->view->unreadable = app.unreadable_projects;
    matched->view->plugin_folders = app.plugin_folders;
    matched->view->resource_folder = app.resource_folder();
    app.keep_results(matched->view);
    const UsageSummary& summary = matched->summary;
    return results_text(summary.installed, summary.used, summary.unused.size(), report_path,
                        matched->usage->missing.size(), matched->usage->installed_elsewhere.size());
}

} // namespace

void RPPPluginExtractorApp::compare_and_export()
{
    if (plugin_folders.empty()) {
        dialogs().show_warning(QStringLiteral("Warning"), QStringLiteral("No plugin folders selected!"));
        return;
    }

    const QString initial_name =
        QStringLiteral("unused_plugins_") + QString::fromStdString(format_file_stamp(clock().now())) + ".txt";
    open_next_dialog_for(FileKind::reports);
    const QString chosen = dialogs().save_file(QStringLiteral("Save report"), report_file_types(),
                                               QStringLiteral(".txt"), initial_name);
    if (chosen.isEmpty()) {
        return;
    }
    remember_choice(FileKind::reports, chosen);
    const std::string report_path = chosen.toStdString();

    WaitingState waiting(*this);
    const auto stage = [this](const char* text) {
        set_status(QString::fromUtf8(text), QString::fromLatin1(style::status_comparing));
        set_status_font(stage_font());
    };
    if (match_by_files) {
        if (const auto results = compare_by_files(*this, report_path, stage, waiting)) {
            show_results(*this, waiting, *results, report_path);
        }
        return;
    }

    // Each stage takes its input from the window when it begins. The jobs own
    // what they read: a run stopped by closing the window returns at once,
    // while a job may still be finishing.
    stage("Scanning plugin folders...");
    const auto inventory = shared_result(
        run_stage<PluginInventory>(work, "scanning plugin folders",
                                   [folders = plugin_folders, platform = platform()](std::stop_token stop) {
                                       return get_plugin_files_from_folders(folders, platform, stop);
                                   }));
    if (!inventory) {
        waiting.abandon();
        return;
    }

    stage("Analyzing used plugins...");
    const auto used = shared_result(run_stage<PluginNameSet>(
        work, "uniting the used plugins", [analyzed = analyzed_plugins](std::stop_token) {
            return extract_plugin_names_from_analyzed(analyzed);
        }));
    if (!used) {
        waiting.abandon();
        return;
    }

    stage("Comparison in progress...");
    const auto unused = shared_result(
        run_stage<std::vector<UnusedPlugin>>(work, "comparing", [used, inventory](std::stop_token) {
            return find_unused_plugins(*used, *inventory);
        }));
    if (!unused) {
        waiting.abandon();
        return;
    }

    const auto write = run_stage<WriteResult>(
        work, "writing the report",
        [unused, report_path, used_count = used->size(), installed = inventory->size(),
         clock = services.clock](std::stop_token) {
            return export_unused_plugins_report(*unused, report_path, used_count, installed, *clock);
        },
        Writes::File);
    if (!write) {
        waiting.abandon();
        return;
    }
    if (!*write) {
        dialogs().show_error(QStringLiteral("Error"), QStringLiteral("Unable to write output file:\n") +
                                                          QString::fromStdString(write->error()));
        return;
    }
    auto view = run_stage<ResultsData>(
        work, "listing the results",
        [inventory, analyzed = analyzed_plugins, folder = resource_folder()](std::stop_token) {
            return ResultsData{names_run_rows(*inventory, analyzed, folder), {}, nullptr};
        });
    if (!view) {
        waiting.abandon();
        return;
    }
    view->unreadable = unreadable_projects;
    view->plugin_folders = plugin_folders;
    view->resource_folder = resource_folder();
    keep_results(std::make_shared<const ResultsData>(std::move(*view)));
    show_results(*this, waiting, results_text(inventory->size(), used->size(), unused->size(), report_path),
                 report_path);
}

} // namespace vireloup::app
