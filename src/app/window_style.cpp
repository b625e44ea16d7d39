#include "app/window_style.hpp"

#include <tuple>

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
#%CONTENT% { background-color: %BG_DARK%; }
QLabel { color: %TEXT_LIGHT%; background-color: %BG_DARK%; }
QLabel#%FALLBACK% { color: %FALLBACK_COLOUR%; }
QLabel#%SUBTITLE% { color: %SUBTITLE_COLOUR%; }
QGroupBox {
    background-color: %BG_DARK%;
    color: %TEXT_LIGHT%;
    border: 2px groove %BG_DARK%;
    margin-top: 0.6em;
    padding-top: 0.4em;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 3px;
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
QPushButton:focus { border-style: solid; border-color: %FOCUS%; }
QPushButton:pressed { background-color: %BTN_HOVER%; border-color: %BTN_HOVER%; border-style: inset; }
QPushButton:disabled { color: #A3A3A3; }
QPushButton#%NEXT% { border-width: 3px; padding: 10px 20px; }
QListWidget {
    background-color: %BG_LIGHT%;
    color: %TEXT_DARK%;
    border: 1px solid %BTN_DARK%;
}
QListWidget:focus { border-color: %FOCUS%; }
QListWidget::item:selected { background-color: %BTN_HOVER%; color: %TEXT_LIGHT%; }
)");
    sheet += scroll_bar_style_sheet(c);
    sheet.replace(QStringLiteral("%CONTENT%"), QString::fromLatin1(content_name))
        .replace(QStringLiteral("%FALLBACK%"), QString::fromLatin1(fallback_title_name))
        .replace(QStringLiteral("%SUBTITLE%"), QString::fromLatin1(subtitle_name))
        .replace(QStringLiteral("%NEXT%"), QString::fromLatin1(next_button_name))
        .replace(QStringLiteral("%FOCUS%"), QString::fromLatin1(focus_frame))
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

QString scroll_bar_style_sheet(const Colours& c)
{
    QString sheet = QStringLiteral(R"(
QScrollBar:%ORIENTATION% {
    background-color: %BTN_DARK%;
    border: 1px solid %BG_DARK%;
    %THICKNESS%: 14px;
    margin: 0;
}
QScrollBar::handle:%ORIENTATION% {
    background-color: %BG_DARK%;
    border: 1px solid %BTN_HOVER%;
    border-radius: 3px;
    min-%LENGTH%: 24px;
    margin: 1px;
}
QScrollBar::handle:%ORIENTATION%:hover { background-color: #6A6A6A; }
QScrollBar::add-line:%ORIENTATION%, QScrollBar::sub-line:%ORIENTATION% { %LENGTH%: 0; border: none; }
QScrollBar::add-page:%ORIENTATION%, QScrollBar::sub-page:%ORIENTATION% { background: none; }
)");
    QString both;
    for (const auto& [orientation, length, thickness] :
         {std::tuple{"vertical", "height", "width"}, std::tuple{"horizontal", "width", "height"}}) {
        both += QString(sheet)
                    .replace(QStringLiteral("%ORIENTATION%"), QString::fromLatin1(orientation))
                    .replace(QStringLiteral("%LENGTH%"), QString::fromLatin1(length))
                    .replace(QStringLiteral("%THICKNESS%"), QString::fromLatin1(thickness));
    }
    return both.replace(QStringLiteral("%BG_DARK%"), c.bg_dark)
        .replace(QStringLiteral("%BTN_DARK%"), c.btn_dark)
        .replace(QStringLiteral("%BTN_HOVER%"), c.btn_hover);
}

QString status_style_sheet(const QString& colour, const QString& background)
{
    return QStringLiteral("QLabel { color: %1; background-color: %2; }").arg(colour, background);
}

} // namespace vireloup::app::style
