// Files and folders dropped on the list: at step 1 the Reaper projects among
// them and below the folders (with track templates and FX chains when
// plug-ins are identified by their files), at step 2 the folders.
#include "app/rpp_plugin_extractor_app.hpp"

#include "app/window_style.hpp"
#include "project/project_folders.hpp"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>

namespace vireloup::app {

namespace {

// How often the status line's count is brought up to date while folders are
// listed.
constexpr int count_interval_ms = 100;

struct Dropped {
    std::string path;
    std::string name; // its last component
    bool folder = false;
};

// Puts the status line back as it was when the scope ends.
class StatusKept {
public:
    explicit StatusKept(RPPPluginExtractorApp& app) : app_(app), look_(app.status_look()) {}
    ~StatusKept() { app_.restore_status(look_); }
    StatusKept(const StatusKept&) = delete;
    StatusKept& operator=(const StatusKept&) = delete;

private:
    RPPPluginExtractorApp& app_;
    RPPPluginExtractorApp::StatusLook look_;
};

// The local files and folders among the dropped addresses, in drop order;
// web addresses and names of nothing are passed over.
std::vector<Dropped> local_items(const QList<QUrl>& urls)
{
    std::vector<Dropped> items;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QFileInfo info(path);
        if (info.isDir() || info.isFile()) {
            items.push_back({path.toStdString(), info.fileName().toStdString(), info.isDir()});
        }
    }
    return items;
}

// What a drop holds at step 1.
struct DroppedProjects {
    // In drop order: a project file as it is, a folder as the projects below it.
    std::vector<std::string> projects;
    // The dropped folders, and the folders below them at any depth, that
    // could not be listed: their projects are missing.
    std::vector<std::string> unlisted_folders;
};

// Runs on a worker thread.
DroppedProjects projects_of(const std::vector<Dropped>& items, bool with_templates, const ProjectLister& list,
                            const std::stop_token& stop, std::atomic<std::size_t>& taken)
{
    DroppedProjects dropped;
    std::vector<std::string>& projects = dropped.projects;
    for (const Dropped& item : items) {
        if (stop.stop_requested()) {
            break;
        }
        if (!item.folder) {
            if (is_project_file_name(item.name, with_templates)) {
                projects.push_back(item.path);
                taken = projects.size();
            }
            continue;
        }
        const std::size_t before = projects.size();
        ProjectFolderListing listing = list(item.path, with_templates, stop,
                                            [&taken, before](std::size_t count) { taken = before + count; });
        std::ranges::move(listing.files, std::back_inserter(projects));
        taken = projects.size();
        if (!listing.listed) {
            dropped.unlisted_folders.push_back(item.path);
        }
        std::ranges::move(listing.unlisted_folders, std::back_inserter(dropped.unlisted_folders));
    }
    return dropped;
}

// The box that names the folders whose projects could not be added.
QString unlisted_folders_text(const std::vector<std::string>& folders)
{
    QString text = QStringLiteral("These folders could not be listed; the projects in them were not added:");
    for (const std::string& folder : folders) {
        text += '\n' + QString::fromStdString(folder);
    }
    return text;
}

// Takes drags and drops on the list box for the window; refuses them while a
// run has the command buttons disabled.
class ListDrops final : public QObject {
public:
    ListDrops(RPPPluginExtractorApp& app, QObject* parent) : QObject(parent), app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (app_.busy()) {
                drag->ignore();
            } else {
                drag->acceptProposedAction();
            }
            return true;
        }
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (app_.busy()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            const QList<QUrl> urls = drop->mimeData()->hasUrls() ? drop->mimeData()->urls() : QList<QUrl>{};
            // The drop is answered first; the adding (which may list folders
            // for a while) follows from the event loop.
            QTimer::singleShot(0, app_.root, [app = &app_, urls] {
                app->run_command("add_dropped", [app, urls] { app->add_dropped(urls); });
            });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    RPPPluginExtractorApp& app_;
};

} // namespace

void RPPPluginExtractorApp::accept_list_drops()
{
    auto* drops = new ListDrops(*this, file_listbox);
    file_listbox->setAcceptDrops(true);
    file_listbox->viewport()->setAcceptDrops(true);
    file_listbox->viewport()->installEventFilter(drops);
}

void RPPPluginExtractorApp::add_dropped(const QList<QUrl>& urls)
{
    // A drop taken just before a run began waits for no run.
    if (busy() || work.stop_requested()) {
        return;
    }
    const std::vector<Dropped> items = local_items(urls);
    if (items.empty()) {
        show_drop_notice(QStringLiteral("Only files and folders can be dropped here"));
        return;
    }

    if (step != 1) {
        std::vector<std::string> folders;
        for (const Dropped& item : items) {
            if (item.folder) {
                folders.push_back(item.path);
            }
        }
        if (folders.empty()) {
            show_drop_notice(QStringLiteral("Only folders can be dropped here"));
            return;
        }
        clear_drop_notice();
        add_entries(folders);
        return;
    }

    DroppedProjects dropped;
    auto taken = std::make_shared<std::atomic<std::size_t>>(0);
    // Track templates and FX chains count as kept material when plug-ins
    // are identified by their files.
    const auto list = [items, with_templates = match_by_files, lister = services.list_projects,
                       taken](std::stop_token stop) {
        return projects_of(items, with_templates, lister, stop, *taken);
    };
    if (std::ranges::none_of(items, &Dropped::folder)) {
        dropped = list({});
    } else {
        // Listing a library can take a while: off the window's thread, with
        // the count on the status line and the commands disabled.
        const BusyScope busy_while_listing(*this);
        const StatusKept status_kept(*this);
        const auto show_count = [this, taken] {
            set_status(QStringLiteral("Listing projects... %1 found").arg(taken->load()),
                       QString::fromLatin1(style::status_reading));
        };
        show_count();
        QTimer counter;
        counter.setInterval(count_interval_ms);
        QObject::connect(&counter, &QTimer::timeout, root, show_count);
        counter.start();
        std::optional<DroppedProjects> listed = work.run(list);
        if (!listed) {
            return; // the window is closing
        }
        dropped = std::move(*listed);
    }
    if (dropped.projects.empty()) {
        show_drop_notice(QStringLiteral("No Reaper project in what was dropped"));
    } else {
        clear_drop_notice();
        add_entries(dropped.projects);
    }
    // Without them the plug-ins their projects load would pass for unused.
    if (!dropped.unlisted_folders.empty()) {
        dialogs().show_error(QStringLiteral("Error"), unlisted_folders_text(dropped.unlisted_folders));
    }
}

void RPPPluginExtractorApp::show_drop_notice(const QString& text)
{
    if (!drop_notice_ || status_look().text != drop_notice_->notice) {
        drop_notice_ = DropNotice{status_look(), text};
    }
    drop_notice_->notice = text;
    set_status(text, QString::fromLatin1(style::status_notice));
}

void RPPPluginExtractorApp::clear_drop_notice()
{
    // Only while the notice still shows: what came since stays.
    if (drop_notice_ && status_look().text == drop_notice_->notice) {
        restore_status(drop_notice_->before);
    }
    drop_notice_.reset();
}

} // namespace vireloup::app
