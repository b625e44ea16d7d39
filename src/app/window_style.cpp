#include "app/window_style.hpp"

namespace vireloup::app::style {

namespace {

QFont make_font(const char* family, int points, bool bold, bool italic)
{
    QFont font(QString::fromLatin1(family), points, bold ? QFont::Bold : QFont::Normal, italic);
    return font;
}

} // namespace

QFont fallback_title_font()
{
    return make_font("Courier New", 32, true, false);
}
QFont subtitle_font()
{
    return make_font("Arial", 12, false, true);
}
QFont step_title_font()
{
    return make_font("Arial", 16, true, false);
}
QFont frame_caption_font()
{
    return make_font("Arial", 11, true, false);
}
QFont list_font()
{
    return make_font("Arial", 9, false, false);
}
QFont button_font()
{
    return make_font("Arial", 10, false, false);
}
QFont next_button_font()
{
    return make_font("Arial", 12, true, false);
}
QFont count_font()
{
    return make_font("Arial", 10, false, false);
}
QFont status_font()
{
    return make_font("Arial", 10, false, true);
}
QFont credit_font()
{
    return make_font("Arial", 9, false, true);
}

QString window_style_sheet(const Colours& c)
{
    QString sheet = QStringLiteral(R"(
#%ROOT% { background-color: %BG_DARK%; }
QLabel { color: %TEXT_LIGHT%; background-color: %BG_DARK%; }
QLabel#%FALLBACK% { color: %FALLBACK_COLOUR%; }
QLabel#%SUBTITLE% { color: %SUBTITLE_COLOUR%; }
QGroupBox {
    background-color: %BG_DARK%;
    color: %TEXT_LIGHT%;
    border: 2px groove %BG_DARK%;
    margin-top: 1.2em;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 2px;
    color: %TEXT_LIGHT%;
    background-color: %BG_DARK%;
}
QPushButton {
    background-color: %BTN_DARK%;
    color: %TEXT_LIGHT%;
    border: 2px outset %BTN_DARK%;
    padding: 5px 10px;
}
QPushButton:hover { background-color: %BTN_HOVER%; border-color: %BTN_HOVER%; }
QPushButton:pressed { background-color: %BTN_HOVER%; border-color: %BTN_HOVER%; border-style: inset; }
QPushButton:disabled { color: #A3A3A3; }
QPushButton#%NEXT% { border-width: 3px; padding: 10px 20px; }
QListWidget {
    background-color: %BG_LIGHT%;
    color: %TEXT_DARK%;
    border: 1px solid %BTN_DARK%;
}
QListWidget::item:selected { background-color: %BTN_HOVER%; color: %TEXT_LIGHT%; }
QScrollBar:vertical {
    background-color: %BG_DARK%;
    border: 1px solid %BTN_DARK%;
    width: 16px;
    margin: 16px 0 16px 0;
}
QScrollBar::handle:vertical {
    background-color: %BTN_DARK%;
    border: 1px solid %BTN_HOVER%;
    min-height: 24px;
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    background-color: %BTN_DARK%;
    border: 1px solid %BTN_HOVER%;
    height: 14px;
    subcontrol-origin: margin;
}
QScrollBar::add-line:vertical { subcontrol-position: bottom; }
QScrollBar::sub-line:vertical { subcontrol-position: top; }
QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {
    width: 6px; height: 6px; background-color: %TEXT_LIGHT%;
}
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)");
    sheet.replace(QStringLiteral("%ROOT%"), QString::fromLatin1(root_name))
        .replace(QStringLiteral("%FALLBACK%"), QString::fromLatin1(fallback_title_name))
        .replace(QStringLiteral("%SUBTITLE%"), QString::fromLatin1(subtitle_name))
        .replace(QStringLiteral("%NEXT%"), QString::fromLatin1(next_button_name))
        .replace(QStringLiteral("%FALLBACK_COLOUR%"), QString::fromLatin1(fallback_title_colour))
        .replace(QStringLiteral("%SUBTITLE_COLOUR%"), QString::fromLatin1(subtitle_colour))
        .replace(QStringLiteral("%BG_DARK%"), c.bg_dark)
        .replace(QStringLiteral("%BG_LIGHT%"), c.bg_light)
        .replace(QStringLiteral("%BTN_DARK%"), c.btn_dark)
        .replace(QStringLiteral("%BTN_HOVER%"), c.btn_hover)
        .replace(QStringLiteral("%TEXT_LIGHT%"), c.text_light)
        .replace(QStringLiteral("%TEXT_DARK%"), c.text_dark);
    return sheet;
}

QString status_style_sheet(const QString& colour, const QString& background)
{
    return QStringLiteral("QLabel { color: %1; background-color: %2; }").arg(colour, background);
}

} // namespace vireloup::app::style
