// Qt's side of what the holding actions ask: boxes over the window that
// asked, No as the default where Yes risks something, a list of check boxes.
#include "modal_script.hpp"

#include "app/qt_dialogs.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vireloup::app::testing {
namespace {

TEST(HoldingQtDialogs, BoxesOverTheWindowThatAskedNoByDefaultAndAListOfCheckBoxes)
{
    QWidget steps;
    QWidget results;
    steps.show();
    results.show();
    QtDialogs dialogs(&steps, QtDialogs::FileDialogStyle::QtOwn);
    const std::unique_ptr<Dialogs> over_results = dialogs.over(&results);
    ASSERT_NE(over_results, nullptr);

    QWidget* parent_seen = nullptr;
    QPushButton* default_seen = nullptr;
    QPushButton* no_button = nullptr;
    QStringList shown_items;
    QList<bool> shown_checks;
    {
        ModalScript script;
        script.then(QStringLiteral("Info"), [&](QWidget* modal) {
            parent_seen = modal->parentWidget();
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        script.then(QStringLiteral("Used"), [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            default_seen = box->defaultButton();
            no_button = qobject_cast<QPushButton*>(box->button(QMessageBox::No));
            QTest::keyClick(box, Qt::Key_Return); // the default: No
        });
        script.then(QStringLiteral("Restore"), [&](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i) {
                shown_items.push_back(list->item(i)->text());
                shown_checks.push_back(list->item(i)->checkState() == Qt::Checked);
            }
            list->item(0)->setCheckState(Qt::Unchecked);
            list->item(2)->setCheckState(Qt::Checked);
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        script.then(QStringLiteral("Restore"), [](QWidget* modal) {
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });

        over_results->show_info(QStringLiteral("Info"), QStringLiteral("Moved 1 plug-in."));
        EXPECT_FALSE(
            over_results->ask_yes_no_default_no(QStringLiteral("Used"), QStringLiteral("Move them too?")));
        const QStringList items{QStringLiteral("/p/a.clap"), QStringLiteral("/p/b.vst3"),
                                QStringLiteral("/p/c.lv2")};
        EXPECT_EQ(over_results->choose_items(QStringLiteral("Restore"), QStringLiteral("Put back?"), items,
                                             {true, true, false}),
                  (QStringList{QStringLiteral("/p/b.vst3"), QStringLiteral("/p/c.lv2")}));
        EXPECT_TRUE(over_results
                        ->choose_items(QStringLiteral("Restore"), QStringLiteral("Put back?"), items,
                                       {true, true, true})
                        .isEmpty())
            << "cancelled";
        EXPECT_EQ(script.steps_left(), 0U);
    }
    EXPECT_EQ(parent_seen, &results) << "the box belongs to the window that asked";
    ASSERT_NE(no_button, nullptr);
    EXPECT_EQ(default_seen, no_button);
    EXPECT_EQ(shown_items, (QStringList{QStringLiteral("/p/a.clap"), QStringLiteral("/p/b.vst3"),
                                        QStringLiteral("/p/c.lv2")}));
    EXPECT_EQ(shown_checks, (QList<bool>{true, true, false}));
}

} // namespace
} // namespace vireloup::app::testing
