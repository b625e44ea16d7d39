#include "app/rpp_plugin_extractor_app.hpp"

#include "app/command_guard.hpp"
#include "app/window_style.hpp"

#include <QFuture>
#include <QProgressBar>

#include <exception>
#include <optional>
#include <stop_token>

namespace vireloup::app {

namespace {

// A project's names and, in the files mode, its FX instances.
struct ReadResult {
    std::expected<PluginNameSet, std::string> names;
    std::optional<std::vector<FxReference>> references;
};

// Whatever way a run ends, the reads it queued and that have not begun are
// called off (they return at once without reading). A failure that escapes
// the run also puts the status line back as it was before the run.
class RunEnd {
public:
    explicit RunEnd(RPPPluginExtractorApp& app) : app_(app), before_(app.status_look()) {}
    ~RunEnd()
    {
        stop_.request_stop();
        if (std::uncaught_exceptions() > exceptions_) {
            app_.restore_status(before_);
        }
    }
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

    [[nodiscard]] std::stop_token token() const { return stop_.get_token(); }

private:
    std::stop_source stop_;
    RPPPluginExtractorApp& app_;
    RPPPluginExtractorApp::StatusLook before_;
    int exceptions_ = std::uncaught_exceptions();
};

} // namespace

void RPPPluginExtractorApp::analyze_rpp_files()
{
    if (rpp_files.empty()) {
        dialogs().show_warning(QStringLiteral("Warning"), QStringLiteral("No files selected!"));
        return;
    }
    std::size_t failures = 0;
    {
        BusyScope busy_for_run(*this);
        const RunEnd run_end(*this);
        // The buttons are disabled, so the list cannot change during the
        // run; it is walked over a copy all the same.
        const std::vector<std::string> projects = rpp_files;
        progress->setMaximum(static_cast<int>(projects.size()));
        progress->setValue(0);
        analyzed_plugins.clear();
        project_references.clear();
        unreadable_projects.clear();
        const bool keep_references = match_by_files;

        // Every project is queued at once; the worker threads read ahead of
        // the one whose result is taken next, in list order.
        std::vector<QFuture<ReadResult>> reads;
        reads.reserve(projects.size());
        for (const std::string& path : projects) {
            reads.push_back(work.start([reader = services.read_project,
                                        reference_reader = services.read_references, keep_references, path,
                                        run = run_end.token()](std::stop_token stop) -> ReadResult {
                if (stop.stop_requested() || run.stop_requested()) {
                    return {std::unexpected(std::string("stopped")), std::nullopt};
                }
                ReadResult read{reader(path), std::nullopt};
                if (keep_references && read.names) {
                    // When this read fails, Analyze reads the project again.
                    if (auto references = reference_reader(path)) {
                        read.references = std::move(*references);
                    }
                }
                return read;
            }));
        }

        for (std::size_t i = 0; i < projects.size(); ++i) {
            const QString name = display_name(projects[i]);
            set_status(QStringLiteral("Analyzing %1...").arg(name),
                       QString::fromLatin1(style::status_reading));
            std::optional<ReadResult> result;
            try {
                result = work.wait(reads[i]);
            } catch (...) {
                rethrow_doing(std::current_exception(), "reading " + name.toStdString());
            }
            if (!result) {
                return; // the window is closing
            }
            if (result->names) {
                analyzed_plugins.insert_or_assign(projects[i], std::move(*result->names));
                if (result->references) {
                    project_references.insert_or_assign(projects[i], std::move(*result->references));
                }
            } else {
                ++failures;
                unreadable_projects.emplace_back(projects[i], result->names.error());
                dialogs().show_error(QStringLiteral("Error"),
                                     QStringLiteral("Error reading %1:\n%2")
                                         .arg(name, QString::fromStdString(result->names.error())));
            }
            progress->setValue(static_cast<int>(i + 1));
        }

        switch_to_step2();
        fill_list(plugin_folders);
    }
    if (failures > 0) {
        dialogs().show_warning(QStringLiteral("Warning"),
                               QStringLiteral("%1 file(s) could not be analyzed").arg(failures));
    }
}

} // namespace vireloup::app
