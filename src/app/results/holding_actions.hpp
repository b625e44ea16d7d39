#pragma once

#include "app/dialogs.hpp"
#include "holding/holding_disk.hpp"
#include "results/result_row.hpp"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace vireloup::app {

class ResultsWindow;

// What one run of moves did, off the window's thread.
struct HoldingRun {
    std::string folder;
    std::vector<std::string> done;     // the entries moved, by original path
    std::vector<std::string> problems; // each refusal or failure, named
    // "Restore...": what the folder held before, or what to put back;
    // moving: the entries that were held there already.
    std::vector<std::string> listed;
    bool opened = false; // the folder was taken as a holding folder
    bool cancelled = false;
};

// The holding folder's actions in a results window: "Move to holding
// folder..." for the selected rows and "Restore..." for what a holding
// folder holds, chosen from the list of what it holds. Holding acts on whole
// entries (a row inside a bundle stands for the bundle); rows held are marked
// and not offered again; the folder must lie outside every folder Reaper's
// scan reads. The folder, once taken, is remembered in the window's settings; moves run
// off the window's thread, one entry after another, with a progress line and
// a Cancel button that stops between entries; both actions are disabled
// meanwhile. Afterwards the rows moved are marked and a box says what
// Reaper will notice at its next plug-in scan.
class HoldingActions final : public QObject {
public:
    using DiskMaker = std::function<std::unique_ptr<HoldingDisk>()>;

    HoldingActions(ResultsWindow& window, Dialogs& dialogs, QString settings_file,
                   DiskMaker make_disk = system_holding_disk);
    ~HoldingActions() override;

    void move_selected();
    void restore();

    // For tests: processes events until no run is going on.
    bool wait_idle(int timeout_ms);

    QPushButton* move_button = nullptr;
    QPushButton* restore_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QLabel* progress_label = nullptr;

private:
    QString remembered_folder() const;
    void remember_folder(const QString& folder) const;
    QString confirm_folder(const QString& question_start, const QString& title);
    void start(std::function<HoldingRun(std::stop_token, const std::function<void(QString)>&)> work,
               std::function<void(const HoldingRun&)> finished);
    void set_running(bool running);
    void restore_entries(const HoldingRun& listing);
    // Marks the rows that stand for these entries.
    void mark_entries(const std::set<std::string>& entries, const QString& mark);
    static std::string entry_of(const ResultRow& row);

    ResultsWindow* window_;
    Dialogs* dialogs_;
    QString settings_file_;
    DiskMaker make_disk_;
    std::stop_source stop_;
    QFutureWatcher<HoldingRun> watcher_;
    std::function<void(const HoldingRun&)> finished_;
    bool running_ = false;
};

} // namespace vireloup::app
