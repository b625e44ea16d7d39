#include "fake_dialogs.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace vireloup::app::testing {

namespace {

const char* kind_name(DialogKind kind)
{
    switch (kind) {
    case DialogKind::OpenFiles:
        return "open files";
    case DialogKind::OpenFile:
        return "open file";
    case DialogKind::SaveFile:
        return "save file";
    case DialogKind::ChooseFolder:
        return "choose folder";
    case DialogKind::Info:
        return "info";
    case DialogKind::ChooseItems:
        return "choose items";
    case DialogKind::Warning:
        return "warning";
    case DialogKind::Error:
        return "error";
    case DialogKind::YesNo:
        return "yes/no";
    }
    return "?";
}

bool is_box(DialogKind kind)
{
    return kind == DialogKind::Info || kind == DialogKind::Warning || kind == DialogKind::Error ||
           kind == DialogKind::YesNo || kind == DialogKind::ChooseItems;
}

} // namespace

void PrintTo(DialogKind kind, std::ostream* out)
{
    *out << kind_name(kind);
}

void PrintTo(const Box& box, std::ostream* out)
{
    *out << "{" << kind_name(box.kind) << ", \"" << box.title.toStdString() << "\", \""
         << box.text.toStdString() << "\"}";
}

FakeDialogs& FakeDialogs::answer_open_files(QStringList paths)
{
    answers_.push_back({DialogKind::OpenFiles, std::move(paths)});
    return *this;
}

FakeDialogs& FakeDialogs::answer_open_file(QString path)
{
    answers_.push_back({DialogKind::OpenFile, std::move(path)});
    return *this;
}

FakeDialogs& FakeDialogs::answer_save_file(QString path)
{
    answers_.push_back({DialogKind::SaveFile, std::move(path)});
    return *this;
}

FakeDialogs& FakeDialogs::answer_folder(QString path)
{
    answers_.push_back({DialogKind::ChooseFolder, std::move(path)});
    return *this;
}

FakeDialogs& FakeDialogs::answer_yes_no(bool yes)
{
    answers_.push_back({DialogKind::YesNo, yes});
    return *this;
}

FakeDialogs& FakeDialogs::answer_items(QStringList chosen)
{
    answers_.push_back({DialogKind::ChooseItems, std::move(chosen)});
    return *this;
}

std::vector<Box> FakeDialogs::boxes() const
{
    std::vector<Box> result;
    for (const DialogCall& call : calls_) {
        if (is_box(call.kind)) {
            result.push_back({call.kind, call.title, call.text});
        }
    }
    return result;
}

std::vector<DialogCall> FakeDialogs::calls_of(DialogKind kind) const
{
    std::vector<DialogCall> result;
    for (const DialogCall& call : calls_) {
        if (call.kind == kind) {
            result.push_back(call);
        }
    }
    return result;
}

void FakeDialogs::record(const DialogCall& call)
{
    calls_.push_back(call);
    if (!is_box(call.kind)) {
        calls_.back().start_folder = std::exchange(next_start_, QString());
    }
    calls_.back().window = window_;
    if (on_open) {
        on_open(call);
    }
}

std::optional<FakeDialogs::Answer> FakeDialogs::take(DialogKind kind, const QString& title)
{
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted " << kind_name(kind) << " dialog \"" << title.toStdString() << "\"";
        return std::nullopt;
    }
    if (answers_.front().kind != kind) {
        ADD_FAILURE() << "a " << kind_name(kind) << " dialog \"" << title.toStdString()
                      << "\" opened where the script expected a " << kind_name(answers_.front().kind);
        return std::nullopt;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

QStringList FakeDialogs::open_files(const QString& title, const QList<FileType>& types)
{
    record({DialogKind::OpenFiles, title, {}, types, {}, {}, {}});
    const std::optional<Answer> answer = take(DialogKind::OpenFiles, title);
    return answer ? std::get<QStringList>(answer->value) : QStringList{};
}

QString FakeDialogs::open_file(const QString& title, const QList<FileType>& types)
{
    record({DialogKind::OpenFile, title, {}, types, {}, {}, {}});
    const std::optional<Answer> answer = take(DialogKind::OpenFile, title);
    return answer ? std::get<QString>(answer->value) : QString{};
}

QString FakeDialogs::save_file(const QString& title, const QList<FileType>& types,
                               const QString& default_extension, const QString& initial_name)
{
    record({DialogKind::SaveFile, title, {}, types, default_extension, initial_name, {}});
    const std::optional<Answer> answer = take(DialogKind::SaveFile, title);
    return answer ? std::get<QString>(answer->value) : QString{};
}

QString FakeDialogs::choose_folder(const QString& title)
{
    record({DialogKind::ChooseFolder, title, {}, {}, {}, {}, {}});
    const std::optional<Answer> answer = take(DialogKind::ChooseFolder, title);
    return answer ? std::get<QString>(answer->value) : QString{};
}

void FakeDialogs::show_info(const QString& title, const QString& text)
{
    record({DialogKind::Info, title, text, {}, {}, {}, {}});
}

void FakeDialogs::show_warning(const QString& title, const QString& text)
{
    record({DialogKind::Warning, title, text, {}, {}, {}, {}});
}

void FakeDialogs::show_error(const QString& title, const QString& text)
{
    record({DialogKind::Error, title, text, {}, {}, {}, {}});
}

bool FakeDialogs::ask_yes_no(const QString& title, const QString& text)
{
    record({DialogKind::YesNo, title, text, {}, {}, {}, {}});
    const std::optional<Answer> answer = take(DialogKind::YesNo, title);
    return answer ? std::get<bool>(answer->value) : false;
}

bool FakeDialogs::ask_yes_no_default_no(const QString& title, const QString& text)
{
    DialogCall call{DialogKind::YesNo, title, text, {}, {}, {}};
    call.default_no = true;
    record(call);
    const std::optional<Answer> answer = take(DialogKind::YesNo, title);
    return answer ? std::get<bool>(answer->value) : false;
}

QStringList FakeDialogs::choose_items(const QString& title, const QString& text, const QStringList& items,
                                      const QList<bool>& checked)
{
    DialogCall call{DialogKind::ChooseItems, title, text, {}, {}, {}};
    call.items = items;
    call.checked = checked;
    record(call);
    const std::optional<Answer> answer = take(DialogKind::ChooseItems, title);
    return answer ? std::get<QStringList>(answer->value) : QStringList();
}

// The fake's calls, marked with the window they were asked over.
class FakeDialogsOver final : public Dialogs {
public:
    FakeDialogsOver(FakeDialogs& fake, QWidget* window) : fake_(&fake), window_(window) {}

private:
    template <typename Call> auto asked(Call call)
    {
        QWidget* const before = std::exchange(fake_->window_, window_);
        struct Restore {
            FakeDialogs* fake;
            QWidget* before;
            ~Restore() { fake->window_ = before; }
        } restore{fake_, before};
        return call();
    }

public:
    QStringList open_files(const QString& title, const QList<FileType>& types) override
    {
        return asked([&] { return fake_->open_files(title, types); });
    }
    QString open_file(const QString& title, const QList<FileType>& types) override
    {
        return asked([&] { return fake_->open_file(title, types); });
    }
    QString save_file(const QString& title, const QList<FileType>& types, const QString& default_extension,
                      const QString& initial_name) override
    {
        return asked([&] { return fake_->save_file(title, types, default_extension, initial_name); });
    }
    QString choose_folder(const QString& title) override
    {
        return asked([&] { return fake_->choose_folder(title); });
    }
    void show_info(const QString& title, const QString& text) override
    {
        asked([&] { fake_->show_info(title, text); });
    }
    void show_warning(const QString& title, const QString& text) override
    {
        asked([&] { fake_->show_warning(title, text); });
    }
    void show_error(const QString& title, const QString& text) override
    {
        asked([&] { fake_->show_error(title, text); });
    }
    bool ask_yes_no(const QString& title, const QString& text) override
    {
        return asked([&] { return fake_->ask_yes_no(title, text); });
    }
    bool ask_yes_no_default_no(const QString& title, const QString& text) override
    {
        return asked([&] { return fake_->ask_yes_no_default_no(title, text); });
    }
    QStringList choose_items(const QString& title, const QString& text, const QStringList& items,
                             const QList<bool>& checked) override
    {
        return asked([&] { return fake_->choose_items(title, text, items, checked); });
    }
    std::unique_ptr<Dialogs> over(QWidget* window) override { return fake_->over(window); }

private:
    FakeDialogs* fake_;
    QWidget* window_;
};

std::unique_ptr<Dialogs> FakeDialogs::over(QWidget* window)
{
    return std::make_unique<FakeDialogsOver>(*this, window);
}

} // namespace vireloup::app::testing
