#include "app/rpp_plugin_extractor_app.hpp"

#include "app/eliding_label.hpp"
#include "app/path_row_delegate.hpp"
#include "app/title_image.hpp"
#include "app/window_style.hpp"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>

#include <ostream>

namespace vireloup::app {

namespace {

// Rows of text the list box asks room for.
constexpr int list_rows = 15;
constexpr int progress_length = 400;

// A list box whose requested height is a number of rows of its font.
class RowListBox final : public QListWidget {
public:
    RowListBox(int rows, QWidget* parent) : QListWidget(parent), rows_(rows) {}

    QSize sizeHint() const override
    {
        const QSize base = QListWidget::sizeHint();
        const int frame = 2 * frameWidth();
        return {base.width(), rows_ * fontMetrics().lineSpacing() + frame};
    }

private:
    int rows_;
};

QLabel* make_label(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

// A frame whose buttons sit side by side from the left, 5 px of outer
// padding left and right of each.
QFrame* make_button_row(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(10);
    return frame;
}

QString credit_text()
{
    return QStringLiteral("Vireloup %1 \u00B7 free and open source, made for Reaper users")
        .arg(QString::fromLatin1(VIRELOUP_VERSION));
}

} // namespace

void RPPPluginExtractorApp::create_widgets()
{
    grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // Row 0: title image (or fallback title) and subtitle.
    auto* title_container = new QWidget(content);
    build_title_area(title_container);
    place_in_grid(title_container, 0, {0, 20, 0, 10}, Qt::AlignTop | Qt::AlignHCenter);

    // Row 1: step title.
    title_label = make_label(QStringLiteral("Step 1: Select RPP files"), style::step_title_font(), content);
    place_in_grid(title_label, 1, {0, 10, 0, 10}, Qt::AlignCenter);

    // Row 2: session and help buttons.
    auto* session_row = make_button_row(content);
    session_buttons = {
        make_command_button(session_row, QStringLiteral("\U0001F4BE Save session"),
                            &RPPPluginExtractorApp::save_current_session),
        make_command_button(session_row, QStringLiteral("\U0001F4C2 Load session"),
                            &RPPPluginExtractorApp::load_saved_session),
        make_command_button(session_row, QStringLiteral("\u2753 Help"), &RPPPluginExtractorApp::show_help),
    };
    place_in_grid(session_row, 2, {0, 5, 0, 5}, Qt::AlignCenter);

    // Row 3: the captioned list with its scroll bar.
    list_frame = new QGroupBox(QStringLiteral("Selected RPP files"), content);
    list_frame->setFont(style::frame_caption_font());
    auto* frame_layout = new QHBoxLayout(list_frame);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    frame_layout->setSpacing(0);
    file_listbox = new RowListBox(list_rows, list_frame);
    file_listbox->setFont(style::list_font());
    file_listbox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    file_listbox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    file_listbox->setAccessibleName(QStringLiteral("Selected files"));
    // Each row shows where its entry lies beside its name.
    file_listbox->setItemDelegate(new PathRowDelegate(services.platform, file_listbox));
    auto* delete_key =
        new QShortcut(QKeySequence::Delete, file_listbox, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(delete_key, &QShortcut::activated, root,
                     [this] { run_command("remove_with_key", [this] { remove_with_key(); }); });
    auto* list_cell = new QVBoxLayout;
    list_cell->setContentsMargins(5, 5, 5, 5);
    list_cell->addWidget(file_listbox);
    list_column = list_cell;
    frame_layout->addLayout(list_cell, 1);
    auto* scroll_bar = new QScrollBar(Qt::Vertical, list_frame);
    frame_layout->addWidget(scroll_bar);
    QScrollBar* list_bar = file_listbox->verticalScrollBar();
    QObject::connect(list_bar, &QScrollBar::rangeChanged, scroll_bar,
                     [scroll_bar, list_bar](int low, int high) {
                         scroll_bar->setRange(low, high);
                         scroll_bar->setPageStep(list_bar->pageStep());
                         scroll_bar->setSingleStep(list_bar->singleStep());
                     });
    QObject::connect(list_bar, &QScrollBar::valueChanged, scroll_bar, &QScrollBar::setValue);
    QObject::connect(scroll_bar, &QScrollBar::valueChanged, list_bar, &QScrollBar::setValue);
    scroll_bar->setRange(list_bar->minimum(), list_bar->maximum());
    place_in_grid(list_frame, 3, {20, 10, 20, 10}, {});

    // Row 4: the step buttons.
    button_frame = make_button_row(content);
    rebuild_step_buttons(1);
    place_in_grid(button_frame, 4, {0, 10, 0, 10}, Qt::AlignCenter);

    // Row 5: count.
    count_label = make_label(QStringLiteral("0 RPP file(s) selected"), style::count_font(), content);
    place_in_grid(count_label, 5, {0, 5, 0, 5}, Qt::AlignCenter);

    // Row 6: progress.
    progress = new QProgressBar(content);
    progress->setOrientation(Qt::Horizontal);
    progress->setFixedWidth(progress_length);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    place_in_grid(progress, 6, {0, 10, 0, 10}, Qt::AlignCenter);

    // Row 7: status line.
    // A long project name is shortened in its middle rather than widen the
    // window.
    status_label = new ElidingLabel(Qt::ElideMiddle, content);
    status_label->setFont(style::status_font());
    set_status(QStringLiteral("Ready"), QString::fromLatin1(style::status_ready));
    place_in_grid(status_label, 7, {0, 5, 0, 5}, Qt::AlignCenter);

    // Row 8: Next, between Back and Show results at step 2 (hidden at step
    // 1, so Next alone is centred there). All three are children of the
    // content, in one centred row.
    next_button = new QPushButton(QStringLiteral("Next"), content);
    next_button->setObjectName(QString::fromLatin1(style::next_button_name));
    next_button->setFont(style::next_button_font());
    next_button->setEnabled(false);
    QObject::connect(next_button, &QPushButton::clicked, root,
                     [this] { run_command("next_step", [this] { next_step(); }); });
    back_button = make_side_button(content, QStringLiteral("\u2190 Back"), &RPPPluginExtractorApp::go_back);
    show_results_button =
        make_side_button(content, QStringLiteral("Show results"), &RPPPluginExtractorApp::open_results_view);
    show_results_button->setToolTip(
        QStringLiteral("The last run's plug-ins in a table to sort, filter and act on"));
    back_button->setToolTip(QStringLiteral("Back to the RPP files (both lists are kept)"));
    auto* next_row = new QHBoxLayout;
    next_row->setContentsMargins(0, 20, 0, 20);
    next_row->setSpacing(10);
    next_row->addStretch(1);
    next_row->addWidget(back_button, 0, Qt::AlignVCenter);
    next_row->addWidget(next_button, 0, Qt::AlignVCenter);
    next_row->addWidget(show_results_button, 0, Qt::AlignVCenter);
    next_row->addStretch(1);
    grid->addLayout(next_row, 8, 0);

    // Row 9: credit.
    auto* credit = make_label(credit_text(), style::credit_font(), content);
    place_in_grid(credit, 9, {0, 10, 0, 20}, Qt::AlignBottom | Qt::AlignHCenter);

    for (int row = 0; row <= 9; ++row) {
        grid->setRowStretch(row, row == 3 ? 1 : 0);
    }
    grid->setColumnStretch(0, 1);
    update_tab_order();
}

void RPPPluginExtractorApp::update_tab_order()
{
    if (next_button == nullptr) {
        return; // still being built
    }
    // Tab goes as the eye reads: top to bottom, left to right in a row.
    std::vector<QWidget*> chain(session_buttons.begin(), session_buttons.end());
    chain.push_back(file_listbox);
    if (resource_folder_button != nullptr) {
        chain.push_back(resource_folder_button);
    }
    for (int i = 0; i < button_frame->layout()->count(); ++i) {
        if (QWidget* widget = button_frame->layout()->itemAt(i)->widget(); widget != nullptr) {
            chain.push_back(widget);
        }
    }
    chain.insert(chain.end(), {back_button, next_button, show_results_button});
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

void RPPPluginExtractorApp::build_title_area(QWidget* container)
{
    auto* stack = new QVBoxLayout(container);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    std::ostream& console = *services.console;
    title_image_label = nullptr;
    if (services.image_support_available) {
        const QString path = title_image_path(services.resource_dir);
        std::expected<QImage, std::string> image = load_title_image(path, console);
        std::string error;
        if (image) {
            const QPixmap picture = QPixmap::fromImage(*image);
            if (picture.isNull()) {
                error = "the picture could not be made from " + path.toStdString();
            } else {
                title_image_label = new QLabel(container);
                title_image_label->setPixmap(picture);
                stack->addWidget(title_image_label, 0, Qt::AlignTop | Qt::AlignHCenter);
                console << "Image chargée avec succès!\n" << std::flush;
            }
        } else {
            error = image.error();
        }
        if (!error.empty()) {
            console << "Erreur lors du chargement de l'image: " << error << '\n' << std::flush;
        }
    }
    if (title_image_label == nullptr) {
        title_image_label = make_label(QStringLiteral("Vireloup"), style::fallback_title_font(), container);
        title_image_label->setObjectName(QString::fromLatin1(style::fallback_title_name));
        stack->addWidget(title_image_label, 0, Qt::AlignTop | Qt::AlignHCenter);
    }

    auto* subtitle =
        make_label(QStringLiteral("Which plugins are unused?"), style::subtitle_font(), container);
    subtitle->setObjectName(QString::fromLatin1(style::subtitle_name));
    stack->addSpacing(5);
    stack->addWidget(subtitle, 0, Qt::AlignHCenter);
}

QPushButton* RPPPluginExtractorApp::make_command_button(QWidget* row, const QString& text,
                                                        void (RPPPluginExtractorApp::*command)())
{
    auto* button = new QPushButton(text, row);
    button->setFont(style::button_font());
    button->setEnabled(!busy());
    row->layout()->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, root, [this, command, name = text.toStdString()] {
        run_command(name.c_str(), [this, command] { (this->*command)(); });
    });
    return button;
}

QPushButton* RPPPluginExtractorApp::make_side_button(QWidget* row, const QString& text,
                                                     void (RPPPluginExtractorApp::*command)())
{
    auto* button = new QPushButton(text, row);
    button->setFont(style::button_font());
    button->setAccessibleName(text);
    button->hide();
    QObject::connect(button, &QPushButton::clicked, root, [this, command, name = text.toStdString()] {
        run_command(name.c_str(), [this, command] { (this->*command)(); });
    });
    return button;
}

void RPPPluginExtractorApp::rebuild_step_buttons(int for_step)
{
    for (QWidget* old : button_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    match_checkbox = nullptr;
    if (for_step == 1) {
        make_command_button(button_frame, QStringLiteral("Add RPP files"),
                            &RPPPluginExtractorApp::add_rpp_files);
    } else {
        make_command_button(button_frame, QStringLiteral("Add plugin folder(s)"),
                            &RPPPluginExtractorApp::add_plugin_folder);
    }
    make_command_button(button_frame, QStringLiteral("Remove selection"),
                        &RPPPluginExtractorApp::remove_items);
    make_command_button(button_frame, QStringLiteral("Remove all"), &RPPPluginExtractorApp::clear_all);
    if (for_step == 2) {
        add_match_checkbox();
    }
    update_tab_order();
}

} // namespace vireloup::app
