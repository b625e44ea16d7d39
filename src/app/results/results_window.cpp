#include "app/results/results_window.hpp"

#include "app/file_types.hpp"
#include "app/results/results_model.hpp"
#include "compare/usage_file.hpp"
#include "results/name_vendors.hpp"
#include "results/plugin_sizes.hpp"
#include "results/row_text.hpp"

#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <map>
#include <set>

namespace vireloup::app {

namespace {

const QString geometry_key = QStringLiteral("results_window/geometry");
const QString splitter_key = QStringLiteral("results_window/splitter");
const QString grouped_key = QStringLiteral("results_window/group_formats");

// At most this many folders are opened by one Open containing folder.
constexpr std::size_t folder_limit = 10;

std::unique_ptr<QSettings> open_settings(const QString& file)
{
    if (file.isEmpty()) {
        return std::make_unique<QSettings>();
    }
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// The status filter's choices, in the box's order: every status, then each.
// The status filter's choice of the rows marked held, beside the statuses.
constexpr int held_choice = -2;

const std::pair<const char*, int> status_choices[] = {
    {"All", -1},
    {"Unused", static_cast<int>(RowStatus::Unused)},
    {"Used", static_cast<int>(RowStatus::Used)},
    {"Missing", static_cast<int>(RowStatus::Missing)},
    {"Elsewhere", static_cast<int>(RowStatus::Elsewhere)},
    {"Held", held_choice},
};

std::string uses_text(const ResultRow& row)
{
    std::string text;
    const std::string* project = nullptr;
    for (const RowUse& use : row.uses) {
        if (project == nullptr || *project != use.project) {
            text += "\n  " + use.project;
            project = &use.project;
            if (use.line == 0) {
                continue;
            }
            text += ": ";
        } else {
            text += ", ";
        }
        text += "line " + std::to_string(use.line);
        if (use.rule) {
            text += std::string(" (") + match_rule_text(*use.rule) + ")";
        }
    }
    return text;
}

// At most this many of a shell's plug-ins that no project loads are named.
constexpr std::size_t unloaded_shown = 100;

// What a shell file holds: first the plug-ins the projects load, then the others.
std::string shell_text(const ResultRow& row)
{
    std::string loaded;
    std::string others;
    std::size_t loaded_count = 0;
    std::size_t other_count = 0;
    for (const ShellPlugin& plugin : row.shell) {
        if (plugin.loads > 0) {
            ++loaded_count;
            loaded += "\n  " + plugin.name + " \u2014 loaded " + count_text(plugin.loads) +
                      (plugin.loads == 1 ? " time" : " times");
        } else if (++other_count <= unloaded_shown) {
            others += "\n  " + plugin.name;
        }
    }
    if (other_count > unloaded_shown) {
        others += "\n  \u2026 and " + count_text(other_count - unloaded_shown) + " more";
    }
    std::string text = "\nHolds " + count_text(row.shell.size()) + " plug-ins; the projects load " +
                       count_text(loaded_count) + " of them" + (loaded_count > 0 ? ":" : ".") + loaded;
    if (other_count > 0) {
        text += "\nNot loaded:" + others;
    }
    return text;
}

std::string details_text(const ResultsModel& model, std::size_t at)
{
    const ResultRow& row = model.rows()[at];
    std::string text = row.name + " (" + row.format + ") \u2014 " + status_text(row.status) + '\n';
    text += (row.path.empty() ? row.file : row.path) + '\n';
    if (!row.vendor.empty()) {
        text += "Vendor: " + row.vendor + '\n';
    }
    if (!row.fx_folders.empty()) {
        text += "In your FX folders:";
        for (std::size_t i = 0; i < row.fx_folders.size(); ++i) {
            text += (i > 0 ? ", " : " ") + row.fx_folders[i];
        }
        text += '\n';
    }
    const PluginGroups& groups = model.groups();
    if (const auto& members = groups.members[groups.group_of[at]]; members.size() > 1) {
        text += "Same plug-in:";
        for (const std::size_t other : members) {
            if (other != at) {
                const ResultRow& same = model.rows()[other];
                text += "\n  " + same.format + ' ' + status_text(same.status) + ": " +
                        (same.path.empty() ? same.file : same.path);
            }
        }
        text += '\n';
    }
    if (row.uses.empty()) {
        text += "No project loads it.";
    } else {
        const char* heading = row.status == RowStatus::Missing || row.status == RowStatus::Elsewhere
                                  ? "Needed by "
                                  : (row.uses.front().line == 0 ? "Named in " : "Loaded by ");
        text += heading + count_text(row.projects) + (row.projects == 1 ? " project:" : " projects:") +
                uses_text(row);
    }
    if (!row.shell.empty()) {
        text += shell_text(row);
    }
    return text;
}

// The table, with one change to the keys: the first Down (or Up) while no
// row is selected selects the current row, which the view made current on
// focus without selecting it, instead of moving past it.
class ResultsTable final : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex current = currentIndex();
        if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && current.isValid() &&
            !selectionModel()->hasSelection()) {
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

QPushButton* action_button(const QString& text, const QString& accessible_name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(accessible_name);
    return button;
}

} // namespace

std::expected<void, std::string> start_detached(const ProgramCall& call)
{
    QStringList arguments;
    for (const std::string& argument : call.arguments) {
        arguments << QString::fromStdString(argument);
    }
    if (!QProcess::startDetached(QString::fromStdString(call.program), arguments)) {
        return std::unexpected(call.program + " could not be started");
    }
    return {};
}

ResultsWindow::ResultsWindow(std::shared_ptr<const ResultsData> data, ResultsServices services,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), data_(std::move(data)), services_(std::move(services))
{
    if (!services_.start_program) {
        services_.start_program = &start_detached;
    }
    // Its boxes belong to this window: never to the one that opened it.
    if (services_.dialogs != nullptr) {
        own_dialogs_ = services_.dialogs->over(this);
        if (own_dialogs_) {
            services_.dialogs = own_dialogs_.get();
        }
    }
    measuring_.setMaxThreadCount(1);
    facts_done_ = !services_.measure;
    setWindowTitle(QStringLiteral("Vireloup \u2014 Results"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    restore_geometry();
    update_summary();
    update_actions();
    if (services_.measure) {
        measure_facts();
    }
}

ResultsWindow::~ResultsWindow()
{
    stop_.request_stop();
    measuring_.waitForDone();
}

void ResultsWindow::build()
{
    // The model's own copy: sizes and dates of use are filled in as they
    // arrive, while the measuring job reads the run's rows.
    model_ = new ResultsModel(data_->rows, this);
    auto* layout = new QVBoxLayout(this);

    // The filter row.
    auto* filter_row = new QHBoxLayout;
    filter_edit = new QLineEdit(this);
    filter_edit->setPlaceholderText(QStringLiteral("Filter by name, vendor or path (Ctrl+F)"));
    filter_edit->setAccessibleName(QStringLiteral("Filter"));
    filter_edit->setClearButtonEnabled(true);
    status_box = new QComboBox(this);
    status_box->setAccessibleName(QStringLiteral("Status filter"));
    for (const auto& [text, status] : status_choices) {
        status_box->addItem(QString::fromLatin1(text), status);
    }
    group_box = new QCheckBox(QStringLiteral("Group formats"), this);
    group_box->setAccessibleName(QStringLiteral("Group formats"));
    group_box->setToolTip(
        QStringLiteral("Shows the VST2, VST3, CLAP and AU files of one plug-in together, at the place of the "
                       "first of them"));
    filter_row->addWidget(filter_edit, 1);
    filter_row->addWidget(status_box);
    filter_row->addWidget(group_box);
    layout->addLayout(filter_row);
    stale_label = new QLabel(this);
    stale_label->setTextFormat(Qt::PlainText);
    stale_label->setWordWrap(true);
    stale_label->setAccessibleName(QStringLiteral("Earlier run"));
    stale_label->setText(QStringLiteral("These results are from an earlier run: the lists have changed "
                                        "since. Compare again to see results for the lists as they are."));
    stale_label->setStyleSheet(
        QStringLiteral("QLabel { background: #FFF4CE; color: #3B2F00; padding: 4px; }"));
    stale_label->setVisible(false);
    layout->addWidget(stale_label);

    // The table and, beside it, the details and the unread projects.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    table = new ResultsTable(splitter_);
    table->setAccessibleName(QStringLiteral("Results"));
    table->setModel(model_);
    // Enabling sorting sorts once, by the indicator set first.
    table->horizontalHeader()->setSortIndicator(static_cast<int>(RowColumn::Name), Qt::AscendingOrder);
    table->setSortingEnabled(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing is measured row by row.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    // The status column fits the marks of the rows that can be held
    // ("Unused \u00B7 restored"); the cell's tooltip shows any in full.
    const int status_width =
        table->fontMetrics().horizontalAdvance(QStringLiteral("Unused \u00B7 restored")) + 16;
    const int widths[row_column_count] = {
        std::max(80, status_width), 200, 160, 60, 130, 80, 70, 90, 150, 300};
    for (int column = 0; column < row_column_count; ++column) {
        table->setColumnWidth(column, widths[column]);
    }

    auto* side = new QWidget(splitter_);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(0, 0, 0, 0);
    details = new QPlainTextEdit(side);
    details->setReadOnly(true);
    details->setAccessibleName(QStringLiteral("Details"));
    details->setPlaceholderText(QStringLiteral("Select a row to see the projects that load it."));
    side_layout->addWidget(details, 2);
    unreadable_box = new QGroupBox(
        QStringLiteral("Projects that could not be read (their plug-ins may show as unused)"), side);
    auto* unreadable_layout = new QVBoxLayout(unreadable_box);
    unreadable_list = new QListWidget(unreadable_box);
    unreadable_list->setAccessibleName(QStringLiteral("Projects that could not be read"));
    for (const auto& [project, reason] : data_->unreadable) {
        auto* item =
            new QListWidgetItem(QString::fromStdString(project + " \u2014 " + reason), unreadable_list);
        item->setToolTip(QString::fromStdString(project));
    }
    unreadable_layout->addWidget(unreadable_list);
    unreadable_box->setVisible(!data_->unreadable.empty());
    side_layout->addWidget(unreadable_box, 1);
    splitter_->addWidget(table);
    splitter_->addWidget(side);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);

    // The summary and the actions.
    summary_label = new QLabel(this);
    summary_label->setTextFormat(Qt::PlainText);
    summary_label->setAccessibleName(QStringLiteral("Summary"));
    selection_label = new QLabel(this);
    selection_label->setTextFormat(Qt::PlainText);
    selection_label->setAccessibleName(QStringLiteral("Selection"));
    auto* counts_row = new QHBoxLayout;
    counts_row->addWidget(summary_label, 1);
    counts_row->addWidget(selection_label);
    layout->addLayout(counts_row);
    actions_ = new QHBoxLayout;
    layout->addLayout(actions_);
    open_button = add_action(QStringLiteral("Open containing folder"),
                             QStringLiteral("Open containing folder"), [this] { open_containing_folder(); });
    copy_button =
        add_action(QStringLiteral("Copy paths"), QStringLiteral("Copy paths"), [this] { copy_paths(); });
    export_button = add_action(
        QStringLiteral("Export..."), QStringLiteral("Export"), [this] { export_usage(); }, false);
    if (!data_->usage) {
        export_button->setEnabled(false);
        export_button->setToolTip(
            QStringLiteral("Export needs a run that identifies plug-ins by their files"));
    }
    actions_->addStretch(1);

    QObject::connect(filter_edit, &QLineEdit::textChanged, this, [this] { apply_filter(); });
    QObject::connect(status_box, &QComboBox::currentIndexChanged, this, [this] { apply_filter(); });
    QObject::connect(group_box, &QCheckBox::toggled, this, [this](bool on) { model_->set_grouped(on); });
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        show_details();
        update_actions();
        update_selection();
    });
    QObject::connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        show_details();
        update_actions();
        update_summary();
        update_selection();
    });

    // Keyboard: Ctrl+F to the filter, Ctrl+C copies the paths, Enter opens the folder.
    auto* find = new QShortcut(QKeySequence::Find, this);
    QObject::connect(find, &QShortcut::activated, this, [this] {
        filter_edit->setFocus(Qt::ShortcutFocusReason);
        filter_edit->selectAll();
    });
    auto* copy = new QShortcut(QKeySequence::Copy, table, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(copy, &QShortcut::activated, this, [this] { copy_paths(); });
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* open = new QShortcut(QKeySequence(key), table, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(open, &QShortcut::activated, this, [this] { open_containing_folder(); });
    }
    QObject::connect(table, &QAbstractItemView::doubleClicked, this, [this] { open_containing_folder(); });
}

QPushButton* ResultsWindow::add_action(const QString& text, const QString& accessible_name,
                                       std::function<void()> action, bool needs_selection)
{
    auto* button = action_button(text, accessible_name, this);
    const int before_stretch =
        actions_->count() > 0 && actions_->itemAt(actions_->count() - 1)->spacerItem() != nullptr
            ? actions_->count() - 1
            : actions_->count();
    actions_->insertWidget(before_stretch, button);
    QObject::connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    if (needs_selection) {
        selection_actions_.push_back(button);
        button->setEnabled(!selected_rows().empty());
    }
    return button;
}

void ResultsWindow::apply_filter()
{
    RowFilter filter = make_row_filter(filter_edit->text().toStdString());
    const int status = status_box->currentData().toInt();
    model_->show_marked_only(status == held_choice ? QStringLiteral("held") : QString());
    if (status >= 0) {
        for (int i = 0; i < 4; ++i) {
            filter.statuses[i] = i == status;
        }
    }
    model_->set_filter(filter);
}

std::vector<std::size_t> ResultsWindow::selected_rows() const
{
    std::vector<int> view_rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
        view_rows.push_back(index.row());
    }
    std::sort(view_rows.begin(), view_rows.end());
    std::vector<std::size_t> rows;
    rows.reserve(view_rows.size());
    for (const int row : view_rows) {
        rows.push_back(model_->row_index(row));
    }
    return rows;
}

void ResultsWindow::show_details()
{
    const QModelIndex current = table->selectionModel()->currentIndex();
    const std::vector<std::size_t> selected = selected_rows();
    if (selected.empty()) {
        details->clear();
        return;
    }
    std::size_t shown = selected.front();
    if (current.isValid() && table->selectionModel()->isRowSelected(current.row(), {})) {
        shown = model_->row_index(current.row());
    }
    details->setPlainText(QString::fromStdString(details_text(*model_, shown)));
}

void ResultsWindow::update_summary()
{
    // Every row shown: what the run found; a filter: what it shows.
    const std::string counts = model_->shown().size() == model_->rows().size()
                                   ? summary_text(model_->rows())
                                   : shown_text(model_->rows(), model_->shown());
    summary_label->setText(QString::fromStdString(counts) +
                           (facts_done_ ? QString() : QStringLiteral(" (measuring sizes\u2026)")));
}

void ResultsWindow::update_selection()
{
    selection_label->setText(QString::fromStdString(selection_text(model_->rows(), selected_rows())));
}

void ResultsWindow::update_actions()
{
    const std::vector<std::size_t> selected = selected_rows();
    for (QPushButton* button : selection_actions_) {
        button->setEnabled(!selected.empty());
    }
    // Only an installed entry has a folder to open.
    open_button->setEnabled(
        std::ranges::any_of(selected, [this](std::size_t at) { return !model_->rows()[at].path.empty(); }));
}

void ResultsWindow::set_stale(bool stale)
{
    stale_label->setVisible(stale);
    setWindowTitle(stale ? QStringLiteral("Vireloup \u2014 Results (earlier run)")
                         : QStringLiteral("Vireloup \u2014 Results"));
}

void ResultsWindow::mark_rows(const std::vector<std::size_t>& row_indices, const QString& mark)
{
    model_->mark_rows(row_indices, mark);
}

void ResultsWindow::open_containing_folder()
{
    std::set<std::string> opened;
    for (const std::size_t at : selected_rows()) {
        const ResultRow& row = model_->rows()[at];
        if (row.path.empty() || opened.size() >= folder_limit) {
            continue;
        }
        const ProgramCall call = vireloup::open_containing_folder(services_.platform, row.path);
        // Linux opens the folder: one call per folder, not per entry.
        if (!opened.insert(call.arguments.empty() ? row.path : call.arguments.back()).second) {
            continue;
        }
        if (const auto started = services_.start_program(call); !started) {
            services_.dialogs->show_warning(QStringLiteral("Open containing folder"),
                                            QStringLiteral("The folder could not be opened (%1).")
                                                .arg(QString::fromStdString(started.error())));
            return;
        }
    }
}

void ResultsWindow::copy_paths()
{
    QStringList paths;
    for (const std::size_t at : selected_rows()) {
        const ResultRow& row = model_->rows()[at];
        paths << QString::fromStdString(row.path.empty() ? row.file : row.path);
    }
    if (!paths.isEmpty()) {
        QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
    }
}

void ResultsWindow::export_usage()
{
    if (!data_->usage) {
        return;
    }
    const QString chosen =
        services_.dialogs->save_file(QStringLiteral("Export results"), usage_file_types(),
                                     QStringLiteral(".csv"), QStringLiteral("plugin_usage.csv"));
    if (chosen.isEmpty()) {
        return;
    }
    UsageFacts facts;
    facts.project_times = times_;
    for (const ResultRow& row : model_->rows()) {
        if (row.size && !row.path.empty()) {
            facts.sizes.emplace(row.path, *row.size);
        }
        if (!row.vendor.empty() && !row.path.empty()) {
            facts.vendors.emplace(row.path, row.vendor);
        }
    }
    // What the run scanned, for holding its unused plug-ins later (JSON only).
    const UsageRun run{data_->plugin_folders, data_->resource_folder};
    const auto written = write_usage_file(*data_->usage, chosen.toStdString(), &facts, &run);
    if (!written) {
        services_.dialogs->show_error(QStringLiteral("Error"),
                                      QStringLiteral("Unable to write output file:\n") +
                                          QString::fromStdString(written.error()));
    }
}

void ResultsWindow::measure_facts()
{
    // The job reads the run's own rows (shared, never changed) and posts
    // what it measures to the window, which drops the posts once closed.
    facts_ = QtConcurrent::run(&measuring_, [this, data = data_, stop = stop_.get_token(),
                                             read_references = services_.read_references] {
        std::vector<ResultRow> dated(data->rows.size());
        for (std::size_t i = 0; i < dated.size(); ++i) {
            dated[i].uses = data->rows[i].uses;
        }
        ProjectTimes times = project_times(data->rows, stop);
        set_last_used(dated, times);
        std::vector<std::optional<std::int64_t>> last_used;
        last_used.reserve(dated.size());
        for (const ResultRow& row : dated) {
            last_used.push_back(row.last_used);
        }
        QMetaObject::invokeMethod(
            this,
            [this, last_used = std::move(last_used), times = std::move(times)] {
                model_->set_last_used(last_used);
                times_ = times;
            },
            Qt::QueuedConnection);

        if (!data->usage && read_references) {
            // The names mode: vendors from the descriptions of the projects that name a row.
            std::set<std::string> projects;
            for (const ResultRow& row : data->rows) {
                for (const RowUse& use : row.uses) {
                    projects.insert(use.project);
                }
            }
            std::unordered_map<std::string, std::string> vendors;
            for (const std::string& project : projects) {
                if (stop.stop_requested()) {
                    break;
                }
                if (const auto references = read_references(project)) {
                    add_description_vendors(*references, vendors);
                }
            }
            QMetaObject::invokeMethod(
                this, [this, found = vendors_for_rows(data->rows, vendors)] { model_->set_vendors(found); },
                Qt::QueuedConnection);
        }

        std::vector<std::pair<std::size_t, std::optional<std::uint64_t>>> batch;
        QElapsedTimer since_post;
        since_post.start();
        const auto post = [&] {
            QMetaObject::invokeMethod(
                this,
                [this, sizes = std::move(batch)] {
                    model_->set_sizes(sizes);
                    update_summary();
                    update_selection();
                },
                Qt::QueuedConnection);
            batch.clear();
            since_post.restart();
        };
        for (std::size_t i = 0; i < data->rows.size() && !stop.stop_requested(); ++i) {
            if (!data->rows[i].path.empty()) {
                batch.emplace_back(i, plugin_size(data->rows[i].path, stop));
            }
            if (since_post.elapsed() >= 100) {
                post();
            }
        }
        post();
        QMetaObject::invokeMethod(
            this,
            [this] {
                facts_done_ = true;
                update_summary();
            },
            Qt::QueuedConnection);
    });
}

bool ResultsWindow::wait_for_facts(int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    while (!facts_done_) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void ResultsWindow::closeEvent(QCloseEvent* event)
{
    stop_.request_stop();
    save_geometry();
    QWidget::closeEvent(event);
}

void ResultsWindow::save_geometry() const
{
    auto settings = open_settings(services_.settings_file);
    settings->setValue(geometry_key, saveGeometry());
    settings->setValue(splitter_key, splitter_->saveState());
    settings->setValue(grouped_key, group_box->isChecked());
}

void ResultsWindow::restore_geometry()
{
    auto settings = open_settings(services_.settings_file);
    if (!restoreGeometry(settings->value(geometry_key).toByteArray())) {
        resize(1100, 650);
    }
    splitter_->restoreState(settings->value(splitter_key).toByteArray());
    group_box->setChecked(settings->value(grouped_key, false).toBool());
}

} // namespace vireloup::app
