#include "app/results/holding_actions.hpp"

#include "app/results/results_window.hpp"
#include "holding/held_path.hpp"
#include "holding/holding_folder.hpp"
#include "results/row_text.hpp"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <map>
#include <set>

namespace vireloup::app {

namespace {

const QString folder_key = QStringLiteral("holding/folder");

QString text_of(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string parent_folder(const std::string& path)
{
    return parent_path(path);
}

QString plugins_text(std::size_t count)
{
    return count == 1 ? QStringLiteral("1 plug-in") : QStringLiteral("%1 plug-ins").arg(count);
}

// The lines of a list in a box: the first ones, then how many more.
QString listed(const std::vector<std::string>& lines)
{
    constexpr std::size_t shown = 15;
    QString text;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) {
        text += QStringLiteral("\n") + text_of(lines[i]);
    }
    if (lines.size() > shown) {
        text += QStringLiteral("\n(and %1 more)").arg(lines.size() - shown);
    }
    return text;
}

// Opens the folder, settling what a stopped program left, off the window's thread.
std::optional<HoldingFolder> open_folder(const std::string& folder, HoldingDisk& disk, HoldingRun& run)
{
    std::vector<std::string> recovered;
    auto opened = HoldingFolder::open(folder, disk, {}, recovered);
    for (const std::string& line : recovered) {
        run.problems.push_back("A move was in flight: " + line);
    }
    if (!opened) {
        run.problems.push_back(opened.error());
        return std::nullopt;
    }
    return std::move(*opened);
}

} // namespace

HoldingActions::HoldingActions(ResultsWindow& window, Dialogs& dialogs, QString settings_file,
                               DiskMaker make_disk)
    : QObject(&window), window_(&window), dialogs_(&dialogs), settings_file_(std::move(settings_file)),
      make_disk_(std::move(make_disk))
{
    move_button = window.add_action(QStringLiteral("Move to holding folder..."),
                                    QStringLiteral("Move to holding folder"), [this] { move_selected(); });
    move_button->setToolTip(QStringLiteral("Moves the selected plug-ins into a folder of your choice, out of "
                                           "Reaper's sight; Restore... puts them back"));
    restore_button = window.add_action(
        QStringLiteral("Restore..."), QStringLiteral("Restore from holding folder"), [this] { restore(); },
        false);
    cancel_button = window.add_action(
        QStringLiteral("Cancel"), QStringLiteral("Cancel moving"), [this] { stop_.request_stop(); }, false);
    cancel_button->setVisible(false);
    progress_label = new QLabel(&window);
    progress_label->setTextFormat(Qt::PlainText);
    progress_label->setAccessibleName(QStringLiteral("Holding folder progress"));
    progress_label->setVisible(false);
    window.actions_row()->addWidget(progress_label);
    QObject::connect(&watcher_, &QFutureWatcher<HoldingRun>::finished, this, [this] {
        set_running(false);
        const HoldingRun run = watcher_.result();
        if (finished_) {
            finished_(run);
        }
    });
}

HoldingActions::~HoldingActions()
{
    stop_.request_stop();
    watcher_.waitForFinished();
}

QString HoldingActions::remembered_folder() const
{
    if (settings_file_.isEmpty()) {
        return QSettings().value(folder_key).toString();
    }
    return QSettings(settings_file_, QSettings::IniFormat).value(folder_key).toString();
}

void HoldingActions::remember_folder(const QString& folder) const
{
    if (settings_file_.isEmpty()) {
        QSettings().setValue(folder_key, folder);
        return;
    }
    QSettings(settings_file_, QSettings::IniFormat).setValue(folder_key, folder);
}

// The remembered folder when the user takes it, else one chosen; "" when cancelled.
QString HoldingActions::confirm_folder(const QString& question_start, const QString& title)
{
    QString folder = remembered_folder();
    for (;;) {
        if (!folder.isEmpty() &&
            dialogs_->ask_yes_no(title, question_start + QStringLiteral(" the holding folder\n") + folder +
                                            QStringLiteral("?\n\nNo chooses another folder."))) {
            return folder;
        }
        folder = dialogs_->choose_folder(QStringLiteral("Choose the holding folder"));
        if (folder.isEmpty()) {
            return {};
        }
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
            folder.chop(1);
        }
    }
}

void HoldingActions::set_running(bool running)
{
    running_ = running;
    move_button->setEnabled(!running && !window_->selected_rows().empty());
    restore_button->setEnabled(!running);
    cancel_button->setVisible(running);
    cancel_button->setEnabled(running);
    progress_label->setVisible(running);
    if (!running) {
        progress_label->clear();
    }
}

void HoldingActions::start(
    std::function<HoldingRun(std::stop_token, const std::function<void(QString)>&)> work,
    std::function<void(const HoldingRun&)> finished)
{
    stop_ = std::stop_source();
    finished_ = std::move(finished);
    set_running(true);
    const auto progress = [this](QString text) {
        QMetaObject::invokeMethod(
            progress_label, [label = progress_label, text] { label->setText(text); }, Qt::QueuedConnection);
    };
    watcher_.setFuture(QtConcurrent::run(
        [work = std::move(work), token = stop_.get_token(), progress] { return work(token, progress); }));
}

bool HoldingActions::wait_idle(int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    while (running_ && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return !running_;
}

void HoldingActions::move_selected()
{
    if (running_) {
        return;
    }
    const std::vector<ResultRow>& rows = window_->data().rows;
    std::vector<std::size_t> chosen;
    std::size_t used = 0;
    for (const std::size_t at : window_->selected_rows()) {
        const ResultRow& row = rows[at];
        if (row.path.empty() || (row.status != RowStatus::Unused && row.status != RowStatus::Used)) {
            continue; // nothing installed to move
        }
        used += row.status == RowStatus::Used ? 1 : 0;
        chosen.push_back(at);
    }
    const QString title = QStringLiteral("Move to holding folder");
    if (used > 0 && !dialogs_->ask_yes_no(
                        title, QStringLiteral("%1 of the selected plug-ins are used by your projects. Move "
                                              "them too?\n\nNo moves only the unused ones.")
                                   .arg(used))) {
        std::erase_if(chosen, [&rows](std::size_t at) { return rows[at].status == RowStatus::Used; });
    }
    if (chosen.empty()) {
        dialogs_->show_info(title, QStringLiteral("No installed plug-in to move is selected."));
        return;
    }
    std::uint64_t bytes = 0;
    bool sizes_known = true;
    for (const std::size_t at : chosen) {
        bytes += rows[at].size.value_or(0);
        sizes_known = sizes_known && rows[at].size.has_value();
    }
    const QString what = plugins_text(chosen.size()) + QStringLiteral(" (") +
                         (sizes_known ? QString() : QStringLiteral("at least ")) + text_of(size_text(bytes)) +
                         QStringLiteral(")");
    const QString folder = confirm_folder(QStringLiteral("Move ") + what + QStringLiteral(" to"), title);
    if (folder.isEmpty()) {
        return;
    }
    // Reaper's scan reads every folder that holds a row: never inside one.
    const std::string target = folder.toStdString();
    for (const ResultRow& row : rows) {
        if (!row.path.empty() && path_is_within(target, parent_folder(row.path))) {
            dialogs_->show_error(title, folder + QStringLiteral(" lies inside ") +
                                            text_of(parent_folder(row.path)) +
                                            QStringLiteral(", a folder Reaper's plug-in scan reads: choose a "
                                                           "folder outside every plug-in folder."));
            return;
        }
    }
    remember_folder(folder);
    std::vector<std::string> entries;
    for (const std::size_t at : chosen) {
        entries.push_back(rows[at].path);
    }
    start(
        [entries, target, make_disk = make_disk_](std::stop_token stop,
                                                  const std::function<void(QString)>& progress) {
            HoldingRun run;
            run.folder = target;
            const auto disk = make_disk();
            if (auto made = disk->make_folders(target); !made) {
                run.problems.push_back(made.error());
                return run;
            }
            auto holding = open_folder(target, *disk, run);
            if (!holding) {
                return run;
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (stop.stop_requested()) {
                    run.cancelled = true;
                    break;
                }
                progress(QStringLiteral("Moving %1 of %2: %3")
                             .arg(i + 1)
                             .arg(entries.size())
                             .arg(text_of(entries[i])));
                if (auto moved = holding->hold(entries[i]); moved) {
                    run.done.push_back(entries[i]);
                } else {
                    run.problems.push_back(moved.error());
                }
            }
            return run;
        },
        [this, chosen, title](const HoldingRun& run) {
            std::vector<std::size_t> marked;
            const std::set<std::string> done(run.done.begin(), run.done.end());
            for (const std::size_t at : chosen) {
                if (done.contains(window_->data().rows[at].path)) {
                    marked.push_back(at);
                }
            }
            window_->mark_rows(marked, QStringLiteral("held"));
            QString text =
                QStringLiteral("Moved ") + plugins_text(run.done.size()) + QStringLiteral(" to ") +
                text_of(run.folder) +
                QStringLiteral(". Reaper no longer finds them at its next plug-in scan; Restore... "
                               "puts them back.");
            if (run.cancelled) {
                text += QStringLiteral("\n\nCancelled: the rest stayed where they were.");
            }
            if (run.problems.empty()) {
                dialogs_->show_info(title, text);
            } else {
                dialogs_->show_warning(title, text + QStringLiteral("\n\nNot moved:") + listed(run.problems));
            }
        });
}

void HoldingActions::restore()
{
    if (running_) {
        return;
    }
    const QString title = QStringLiteral("Restore from holding folder");
    const QString folder = confirm_folder(QStringLiteral("Restore plug-ins from"), title);
    if (folder.isEmpty()) {
        return;
    }
    remember_folder(folder);
    const std::string target = folder.toStdString();
    // First what it holds, then, once the user has seen the list, the moves.
    start(
        [target, make_disk = make_disk_](std::stop_token, const std::function<void(QString)>&) {
            HoldingRun run;
            run.folder = target;
            const auto disk = make_disk();
            if (!disk->exists(target)) {
                run.problems.push_back(target + ": no such folder");
                return run;
            }
            if (auto holding = open_folder(target, *disk, run)) {
                for (const JournalRecord& record : holding->held()) {
                    run.listed.push_back(record.original);
                }
            }
            return run;
        },
        [this, title](const HoldingRun& listing) {
            if (listing.listed.empty()) {
                const QString text = text_of(listing.folder) + QStringLiteral(" holds no plug-in.");
                if (listing.problems.empty()) {
                    dialogs_->show_info(title, text);
                } else {
                    dialogs_->show_warning(title, text + listed(listing.problems));
                }
                return;
            }
            if (!dialogs_->ask_yes_no(title, text_of(listing.folder) + QStringLiteral(" holds ") +
                                                 plugins_text(listing.listed.size()) + QStringLiteral(":") +
                                                 listed(listing.listed) +
                                                 QStringLiteral("\n\nPut them all back where they were?"))) {
                return;
            }
            restore_entries(listing);
        });
}

void HoldingActions::restore_entries(const HoldingRun& listing)
{
    const QString title = QStringLiteral("Restore from holding folder");
    start(
        [listing, make_disk = make_disk_](std::stop_token stop,
                                          const std::function<void(QString)>& progress) {
            HoldingRun run;
            run.folder = listing.folder;
            const auto disk = make_disk();
            auto holding = open_folder(run.folder, *disk, run);
            if (!holding) {
                return run;
            }
            for (std::size_t i = 0; i < listing.listed.size(); ++i) {
                if (stop.stop_requested()) {
                    run.cancelled = true;
                    break;
                }
                const std::string& original = listing.listed[i];
                progress(QStringLiteral("Restoring %1 of %2: %3")
                             .arg(i + 1)
                             .arg(listing.listed.size())
                             .arg(text_of(original)));
                if (auto moved = holding->restore(original); moved) {
                    run.done.push_back(original);
                } else {
                    run.problems.push_back(moved.error());
                }
            }
            return run;
        },
        [this, title](const HoldingRun& run) {
            const std::set<std::string> done(run.done.begin(), run.done.end());
            std::vector<std::size_t> marked;
            const std::vector<ResultRow>& rows = window_->data().rows;
            for (std::size_t at = 0; at < rows.size(); ++at) {
                if (done.contains(rows[at].path)) {
                    marked.push_back(at);
                }
            }
            window_->mark_rows(marked, QStringLiteral("restored"));
            QString text = QStringLiteral("Restored ") + plugins_text(run.done.size()) +
                           QStringLiteral(". Reaper finds them again at its next plug-in scan.");
            if (run.cancelled) {
                text += QStringLiteral("\n\nCancelled: the rest stay held.");
            }
            if (run.problems.empty()) {
                dialogs_->show_info(title, text);
            } else {
                dialogs_->show_warning(title,
                                       text + QStringLiteral("\n\nNot restored:") + listed(run.problems));
            }
        });
}

} // namespace vireloup::app
