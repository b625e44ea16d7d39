#pragma once

#include "app/app_services.hpp"
#include "app/background_work.hpp"
#include "app/dialog_folders.hpp"
#include "common/ordered_map.hpp"
#include "common/plugin_names.hpp"
#include "project/fx_reference.hpp"

#include <QFont>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <Qt>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QUrl;
class QWidget;

namespace vireloup::app {

class ResultsWindow;
struct ResultsData;

// The wizard window. It is no widget itself: main creates the top-level
// window and the class builds every widget on it (create_widgets) and owns
// the state of the two steps. Everything runs on the window's thread, except
// the jobs handed to `work`.
//
// Commands (the methods bound to buttons) are defined in these files:
//   window_widgets.cpp   create_widgets
//   step_commands.cpp    add_rpp_files, add_plugin_folder, remove_items,
//                        clear_all, update_ui, next_step, switch_to_step1/2
//   list_drops.cpp       add_dropped
//   analysis_run.cpp     analyze_rpp_files
//   compare_run.cpp      compare_and_export
//   match_choice.cpp     set_match_by_files and its checkbox
//   session_commands.cpp save_current_session, load_saved_session, show_help
class RPPPluginExtractorApp {
public:
    // Builds the window on root (which must outlive this object) in its
    // step-1 form.
    RPPPluginExtractorApp(QWidget* root, AppServices services);
    ~RPPPluginExtractorApp();
    RPPPluginExtractorApp(const RPPPluginExtractorApp&) = delete;
    RPPPluginExtractorApp& operator=(const RPPPluginExtractorApp&) = delete;

    void create_widgets();

    // Commands. Buttons run them through run_command (one guard for all).
    void add_rpp_files();
    void add_plugin_folder();
    void remove_items();
    void clear_all();
    void save_current_session();
    void show_help();
    void load_saved_session();
    void next_step();
    void analyze_rpp_files();
    void switch_to_step2();
    void switch_to_step1();
    void update_ui();
    void compare_and_export();
    // Step 2's Back: step 1 again, both lists kept.
    void go_back();
    // Opens the last run's results in their own window (results_command.cpp).
    void open_results_view();
    // Keeps a finished run's results for show_results and shows its button;
    // an open results window shows them in place of the earlier run's.
    void keep_results(std::shared_ptr<const ResultsData> data);
    // Offers Show results only while the lists are those of the kept run,
    // and has an open results window say when they are not.
    void update_results_offer();
    // Removes the selected items when Delete is pressed on the list.
    void remove_with_key();

    // The step-2 choice of matching: by plug-in file and ID when on, by name
    // otherwise. Shown by the checkbox and remembered between runs.
    void set_match_by_files(bool on);
    // The Reaper resource folder whose plug-in cache the files mode reads
    // (reaper_folder_choice.cpp): the user's choice, remembered, else the
    // one found on this machine, else "" (none).
    std::string resource_folder() const;
    // The folder the user chose for it, "" when none.
    std::string chosen_resource_folder() const;
    // Makes folder the chosen one, remembered; refused with the reason when
    // it is not a Reaper resource folder.
    std::expected<void, std::string> use_resource_folder(const std::string& folder);
    // Asks for another resource folder; refuses one that is not a Reaper
    // resource folder, with its reason.
    void choose_resource_folder();
    // Adds what was dropped on the list (list_drops.cpp): at step 1 the
    // Reaper projects among the files and below the folders, at step 2 the
    // folders.
    void add_dropped(const QList<QUrl>& urls);
    // A refused drop says why on the status line; the next drop that adds
    // something puts back what the line showed before, if the notice still
    // shows.
    void show_drop_notice(const QString& text);
    void clear_drop_notice();

    // ---- Helpers for the commands ----

    // Runs one command: an exception that escapes it is written to
    // services.errors and shown in an error box (unless the window is
    // closing), and the window keeps running.
    void run_command(const char* name, const std::function<void()>& command);

    Dialogs& dialogs() { return *services.dialogs; }
    const Clock& clock() const { return *services.clock; }
    Platform platform() const noexcept { return services.platform; }

    // The next file or folder dialog opens where files of `kind` were last
    // taken from; remember_choice keeps where `chosen` (what the dialog
    // gave; "" when cancelled) lies, for the next dialog of that kind.
    void open_next_dialog_for(FileKind kind);
    void remember_choice(FileKind kind, const QString& chosen);

    // The row text of a list entry: the path's last component as the
    // platform splits it (vireloup::final_component); "" for a root.
    QString display_name(const std::string& path) const;
    // Appends one row for the entry.
    void append_row(const std::string& path);
    // Empties the list box, then shows one row per entry, in order. Callers
    // that enter a step whose list holds entries (after switch_to_step1/2,
    // which leave the list box empty) fill it with this.
    void fill_list(const std::vector<std::string>& entries);
    // Appends the entries that the current list does not hold yet (as they
    // are spelt), each with its row, then calls update_ui.
    void add_entries(const std::vector<std::string>& entries);
    // The list of the current step: rpp_files at step 1, otherwise
    // plugin_folders.
    std::vector<std::string>& current_list();

    // Puts widget (a child of content) in grid row `row`, column 0, with the
    // outer padding (left, top, right, bottom) and placement in its cell. A
    // hidden widget leaves its cell empty, padding included; a second widget
    // may share a cell whose first is hidden (row 6 during a run).
    void place_in_grid(QWidget* widget, int row, QMargins padding, Qt::Alignment alignment);

    // The status line: text and colour ("#RRGGBB"); set_status_font changes
    // its font (window_style.hpp has the fonts).
    void set_status(const QString& text, const QString& colour);
    void set_status_font(const QFont& font);
    // The status line's text, colour and font, to be put back later.
    struct StatusLook {
        QString text;
        QString sheet;
        QFont font;
    };
    StatusLook status_look() const;
    void restore_status(const StatusLook& look);

    // While a BusyScope lives, every command button (session row, step
    // buttons, Next) is disabled; when it ends they are enabled again and
    // update_ui decides Next. Long runs hold one for their whole duration, so
    // no command can run inside them.
    class BusyScope {
    public:
        explicit BusyScope(RPPPluginExtractorApp& app);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        RPPPluginExtractorApp& app_;
    };
    [[nodiscard]] bool busy() const noexcept { return busy_depth_ > 0; }

    // For tests: processes events until no run is in progress (the commands
    // themselves return only after their run has ended; this serves a run
    // started from a timer or a click). False after timeout_ms.
    bool wait_until_idle(int timeout_ms);

    // ---- State ----
    QWidget* root = nullptr;
    // Holds every widget of the window and carries its style sheet (see
    // window_content.hpp); root holds only the scroll area around it.
    QWidget* content = nullptr;

    QString bg_dark;
    QString bg_light;
    QString btn_dark;
    QString btn_hover;
    QString text_light;
    QString text_dark;

    std::vector<std::string> rpp_files;      // UTF-8 paths as the dialog gave them
    std::vector<std::string> plugin_folders; // UTF-8 paths as the dialog gave them
    AnalyzedPlugins analyzed_plugins;
    int step = 1;
    bool match_by_files = false;
    // The FX instances of analysed projects, kept when the analysis ran with
    // match_by_files on; projects missing here are read when Analyze runs.
    OrderedMap<std::string, std::vector<FxReference>> project_references;
    // The analysed projects that could not be read, with the reason.
    std::vector<std::pair<std::string, std::string>> unreadable_projects;
    // The last finished run's results, and the window that shows them.
    std::shared_ptr<const ResultsData> last_results;
    QPointer<ResultsWindow> results_window;
    RunLists results_lists; // the lists of last_results' run

    // ---- Widgets (owned by content) ----
    QLabel* title_label = nullptr;
    QGroupBox* list_frame = nullptr;
    QListWidget* file_listbox = nullptr;
    QFrame* button_frame = nullptr;
    QLabel* count_label = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* next_button = nullptr;
    // Beside Next at step 2: Back, and Show results once a run has ended.
    QPushButton* back_button = nullptr;
    QPushButton* show_results_button = nullptr;
    QCheckBox* match_checkbox = nullptr; // in the step-2 button row; null at step 1
    // Below the list, in its frame: the resource folder read, and a button to
    // pick another. Shown at step 2 with match_by_files on.
    // Made when first shown, in list_column below the list.
    QWidget* resource_folder_row = nullptr;
    QLabel* resource_folder_label = nullptr;
    QPushButton* resource_folder_button = nullptr;

    // The window's grid (rows 0 to 9, column 0). Row 6 holds `progress`; a
    // run that hides it may place its own widget in that cell.
    QGridLayout* grid = nullptr;
    // The list's column inside list_frame.
    QBoxLayout* list_column = nullptr;
    // The title area's first label: the title image or the fallback title.
    QLabel* title_image_label = nullptr;
    // The three session and help buttons, in order.
    std::vector<QPushButton*> session_buttons;

    AppServices services;
    // Worker threads for long runs; stops them when root is closed.
    BackgroundWork work;

private:
    // A button in the common style, appended to a button row, running command
    // through run_command.
    QPushButton* make_command_button(QWidget* row, const QString& text,
                                     void (RPPPluginExtractorApp::*command)());
    // Back and Show results: hidden until their step shows them; one width
    // for both, so that Next stays centred between them.
    QPushButton* make_side_button(QWidget* row, const QString& text,
                                  void (RPPPluginExtractorApp::*command)());
    void show_step2_side_buttons(bool on);
    void rebuild_step_buttons(int for_step);
    // Puts the command widgets in the Tab order of the layout.
    void update_tab_order();
    void add_match_checkbox();
    void make_resource_folder_row();
    void update_resource_folder_row();
    bool remembered_match_by_files() const;
    void set_busy(bool on);
    void build_title_area(QWidget* container);
    // Lets the list take drops (list_drops.cpp).
    void accept_list_drops();

    int busy_depth_ = 0;
    // The status line as it was before the drop notice it shows.
    struct DropNotice {
        StatusLook before;
        QString notice;
    };
    std::optional<DropNotice> drop_notice_;
};

} // namespace vireloup::app
