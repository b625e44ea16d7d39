#pragma once
// Drives Qt's own (non-native) dialogs and message boxes in a test: each
// scripted step answers the next modal window that opens, checked by title.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace vireloup::app::testing {

// Answers the modal dialogs as they open, one scripted step each, in order.
// Each action runs from the event loop after the poll that found its dialog
// has returned, so a dialog that the action opens in turn is found too.
class ModalScript {
public:
    using Action = std::function<void(QWidget*)>;

    ModalScript()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    void then(const QString& title, Action action) { steps_.push_back({title, std::move(action)}); }
    [[nodiscard]] std::size_t steps_left() const { return steps_.size(); }

private:
    struct Step {
        QString title;
        Action action;
    };

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->property("scripted").toBool()) {
            return;
        }
        modal->setProperty("scripted", true);
        if (steps_.empty() || steps_.front().title != modal->windowTitle()) {
            ADD_FAILURE() << "unexpected dialog \"" << modal->windowTitle().toStdString() << "\"";
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, modal, [target, action = std::move(step.action)] {
            if (target) {
                action(target);
            }
        });
    }

    QTimer timer_;
    std::deque<Step> steps_;
};

// Types into the file dialog's name field, in folder, and presses Return.
inline ModalScript::Action type_file_name(const QString& folder, const QString& text)
{
    return [folder, text](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (!folder.isEmpty()) {
            dialog->setDirectory(folder);
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(text);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// Notes the box's text and presses one of its buttons.
inline ModalScript::Action read_box(QString& text, QMessageBox::StandardButton press)
{
    return [&text, press](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        text = box->text();
        box->button(press)->click();
    };
}

} // namespace vireloup::app::testing
