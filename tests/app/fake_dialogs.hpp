#pragma once

#include "app/dialogs.hpp"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <variant>
#include <vector>

namespace vireloup::app::testing {

enum class DialogKind {
    OpenFiles,
    OpenFile,
    SaveFile,
    ChooseFolder,
    Info,
    Warning,
    Error,
    YesNo,
    ChooseItems
};

// One dialog or box as the window asked for it.
struct DialogCall {
    DialogKind kind = DialogKind::Info;
    QString title;
    QString text;              // message boxes
    QList<FileType> types;     // file dialogs
    QString default_extension; // save dialog
    QString initial_name;      // save dialog
    QString start_folder{};    // file dialogs: where the window asked it to open
    bool default_no = false;   // yes/no question whose default button is No
    QStringList items{};       // list of check boxes
    QList<bool> checked{};     // list of check boxes: checked at first
    QWidget* window = nullptr; // the window it was modal over, when asked through over()
};

// A message box as the user saw it: compare with EXPECT_EQ / ElementsAre.
struct Box {
    DialogKind kind = DialogKind::Info;
    QString title;
    QString text;
    friend bool operator==(const Box&, const Box&) = default;
};

void PrintTo(DialogKind kind, std::ostream* out);
void PrintTo(const Box& box, std::ostream* out);

// A Dialogs that answers from a script, in order, and records every call.
//
// Each file dialog and each yes/no question takes the next scripted answer,
// which must be of its kind; an unscripted or mismatched dialog fails the
// running test and is answered as cancelled (or "no"). Information, warning
// and error boxes need no answer.
class FakeDialogs final : public Dialogs {
public:
    // Scripting, in the order the dialogs will appear. Empty = cancelled.
    FakeDialogs& answer_open_files(QStringList paths);
    FakeDialogs& answer_open_file(QString path);
    FakeDialogs& answer_save_file(QString path);
    FakeDialogs& answer_folder(QString path);
    FakeDialogs& answer_yes_no(bool yes);
    FakeDialogs& answer_items(QStringList chosen);

    // Called for every dialog and box as it opens, before it is answered:
    // lets a test look at the window at that moment.
    std::function<void(const DialogCall&)> on_open;

    [[nodiscard]] const std::vector<DialogCall>& calls() const noexcept { return calls_; }
    // The message boxes (information, warning, error, yes/no, lists of
    // check boxes) in order.
    [[nodiscard]] std::vector<Box> boxes() const;
    // The calls of one kind, in order.
    [[nodiscard]] std::vector<DialogCall> calls_of(DialogKind kind) const;
    [[nodiscard]] std::size_t unused_answers() const noexcept { return answers_.size(); }
    void clear_calls() { calls_.clear(); }

    QStringList open_files(const QString& title, const QList<FileType>& types) override;
    QString open_file(const QString& title, const QList<FileType>& types) override;
    QString save_file(const QString& title, const QList<FileType>& types, const QString& default_extension,
                      const QString& initial_name) override;
    QString choose_folder(const QString& title) override;
    void start_next_dialog_in(const QString& folder) override { next_start_ = folder; }

    void show_info(const QString& title, const QString& text) override;
    void show_warning(const QString& title, const QString& text) override;
    void show_error(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    bool ask_yes_no_default_no(const QString& title, const QString& text) override;
    QStringList choose_items(const QString& title, const QString& text, const QStringList& items,
                             const QList<bool>& checked) override;
    // These same dialogs, each call recording `window` as the one it was over.
    std::unique_ptr<Dialogs> over(QWidget* window) override;

private:
    friend class FakeDialogsOver;

    struct Answer {
        DialogKind kind;
        std::variant<QStringList, QString, bool> value;
    };

    void record(const DialogCall& call);
    // The next answer if it is of this kind; otherwise a test failure.
    std::optional<Answer> take(DialogKind kind, const QString& title);

    std::deque<Answer> answers_;
    std::vector<DialogCall> calls_;
    QString next_start_;
    QWidget* window_ = nullptr; // while a call comes through over()
};

} // namespace vireloup::app::testing
