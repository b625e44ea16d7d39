#include "app/rpp_plugin_extractor_app.hpp"

#include "app/command_guard.hpp"
#include "app/window_style.hpp"
#include "daw/daw_project.hpp"

#include <QFuture>
#include <QProgressBar>

#include <exception>
#include <optional>
#include <stop_token>
#include <string_view>

namespace vireloup::app {

namespace {

constexpr std::string_view other_daw_needs_files_mode =
    "A project of another DAW: it is read with \"Identify plug-ins by their files (more accurate)\" on";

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

// A project's names, then its FX instances, by the two readers given.
ProjectAndReferencesReader one_after_the_other(ProjectReader names, ReferenceReader references)
{
    return [names = std::move(names), references = std::move(references)](const std::string& path) {
        ProjectRead read{names(path), std::nullopt};
        if (read.names) {
            // When this read fails, Analyze reads the project again.
            if (auto found = references(path)) {
                read.references = std::move(*found);
            }
        }
        return read;
    };
}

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
        const ProjectAndReferencesReader both_reader =
            services.read_project_and_references
                ? services.read_project_and_references
                : one_after_the_other(services.read_project, services.read_references);

        // Every project is queued at once; the worker threads read ahead of
        // the one whose result is taken next, in list order.
        std::vector<QFuture<ProjectRead>> reads;
        reads.reserve(projects.size());
        for (const std::string& path : projects) {
            // With the files mode on, names and FX instances come from one read.
            reads.push_back(work.start([reader = services.read_project, both_reader, keep_references, path,
                                        run = run_end.token()](std::stop_token stop) -> ProjectRead {
                if (stop.stop_requested() || run.stop_requested()) {
                    return {std::unexpected(std::string("stopped")), std::nullopt};
                }
                if (!keep_references && daw_project_format(path)) {
                    // Only the files mode reads them: read as Reaper's text
                    // they would seem to use no plug-in at all.
                    return {std::unexpected(std::string(other_daw_needs_files_mode)), std::nullopt};
                }
                return keep_references ? both_reader(path) : ProjectRead{reader(path), std::nullopt};
            }));
        }

        for (std::size_t i = 0; i < projects.size(); ++i) {
            const QString name = display_name(projects[i]);
            set_status(QStringLiteral("Analyzing %1...").arg(name),
                       QString::fromLatin1(style::status_reading));
            std::optional<ProjectRead> result;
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
