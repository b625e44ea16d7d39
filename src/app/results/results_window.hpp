#pragma once

#include "app/dialogs.hpp"
#include "common/platform.hpp"
#include "compare/identity_match.hpp"
#include "project/fx_reference.hpp"
#include "results/open_folder.hpp"
#include "results/result_row.hpp"

#include <QFuture>
#include <QThreadPool>
#include <QWidget>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace vireloup::app {

class ResultsModel;

// What a finished run leaves for the results view.
struct ResultsData {
    std::vector<ResultRow> rows;
    // Projects that could not be read, with the reason: their plug-ins may
    // show as unused.
    std::vector<std::pair<std::string, std::string>> unreadable;
    // The files mode's usage, for Export; null in the names mode.
    std::shared_ptr<const PluginUsage> usage;
    // The plug-in folders the run scanned and Reaper's resource folder it
    // used ("" none): the holding folder stays outside what Reaper scans.
    std::vector<std::string> plugin_folders{};
    std::string resource_folder{};
};

// The lists a run was made from, to tell whether its results still match
// the lists as they are.
struct RunLists {
    std::vector<std::string> projects;
    std::vector<std::string> folders;
    bool by_files = false;
    std::string resource_folder; // the one chosen, by files only: its cache named the files
    friend bool operator==(const RunLists&, const RunLists&) = default;
};

// Starts a program (the file manager) without waiting for it: nothing, or
// why it could not be started.
using ProgramStarter = std::function<std::expected<void, std::string>(const ProgramCall& call)>;

// Starts it with QProcess::startDetached.
std::expected<void, std::string> start_detached(const ProgramCall& call);

struct ResultsServices {
    Dialogs* dialogs = nullptr;
    Platform platform = host_platform();
    ProgramStarter start_program; // empty: start_detached
    QString settings_file;        // empty: the program's own settings of this user
    bool measure = true;          // sizes and dates of use measured off the window's thread
    // The names mode's vendors come from the projects' descriptions, read
    // with this while measuring; empty: not read.
    std::function<std::expected<std::vector<FxReference>, std::string>(const std::string& path)>
        read_references;
};

// The results of one run in a window of their own (non-modal, the toolkit's
// look): the table with its filter, the selected row's details, the
// projects that could not be read, and the actions on a selection.
//
// Other actions join the row of buttons (actions_row()) and may mark the
// rows they changed (mark_rows()). Sizes and dates of last use are
// measured on a thread of the window's own after it opens and shown as
// they arrive; closing the window stops the measuring.
class ResultsWindow final : public QWidget {
public:
    ResultsWindow(std::shared_ptr<const ResultsData> data, ResultsServices services,
                  QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // ---- Actions on the selected rows ----
    void open_containing_folder();
    void copy_paths();
    void export_usage();

    // The selected rows' indices among all rows, in the table's order.
    [[nodiscard]] std::vector<std::size_t> selected_rows() const;
    // Shows `mark` after the status of each row ("" removes it).
    void mark_rows(const std::vector<std::size_t>& row_indices, const QString& mark);
    // The row of action buttons; a new action adds its button here.
    [[nodiscard]] QBoxLayout* actions_row() const noexcept { return actions_; }
    // Adds a button to the action row, enabled only while rows are
    // selected when `needs_selection`.
    QPushButton* add_action(const QString& text, const QString& accessible_name, std::function<void()> action,
                            bool needs_selection = true);

    [[nodiscard]] ResultsModel& model() const noexcept { return *model_; }
    [[nodiscard]] const ResultsData& data() const noexcept { return *data_; }
    // Says plainly that the rows are those of an earlier run (the lists have
    // changed since), or no longer.
    void set_stale(bool stale);
    // The dialogs and boxes of this window, modal over it.
    [[nodiscard]] Dialogs& dialogs() const noexcept { return *services_.dialogs; }
    // For tests: processes events until the sizes and dates have arrived.
    bool wait_for_facts(int timeout_ms);

    // ---- Widgets ----
    QLineEdit* filter_edit = nullptr;
    QComboBox* status_box = nullptr;
    QCheckBox* group_box = nullptr;
    QLabel* stale_label = nullptr;
    QTableView* table = nullptr;
    QLabel* summary_label = nullptr;
    QLabel* selection_label = nullptr;
    QPlainTextEdit* details = nullptr;
    QGroupBox* unreadable_box = nullptr;
    QListWidget* unreadable_list = nullptr;
    QPushButton* open_button = nullptr;
    QPushButton* copy_button = nullptr;
    QPushButton* export_button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void apply_filter();
    void show_details();
    void update_summary();
    void update_selection();
    void update_actions();
    void measure_facts();
    void save_geometry() const;
    void restore_geometry();

    std::shared_ptr<const ResultsData> data_;
    ResultsServices services_;
    std::unique_ptr<Dialogs> own_dialogs_; // the given ones, over this window
    ResultsModel* model_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QBoxLayout* actions_ = nullptr;
    std::vector<QPushButton*> selection_actions_;
    QThreadPool measuring_;
    std::stop_source stop_;
    QFuture<void> facts_;
    std::unordered_map<std::string, std::int64_t> times_; // the projects' modification times, once measured
    bool facts_done_ = false;
};

} // namespace vireloup::app
