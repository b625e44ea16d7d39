#pragma once

#include <QFont>
#include <QString>

namespace vireloup::app {

// The window's colours and fonts: every one is set here and nowhere else.
namespace style {

inline constexpr const char* bg_dark = "#575757";
inline constexpr const char* bg_light = "#D4D4D4";
inline constexpr const char* btn_dark = "#3A3A3A";
inline constexpr const char* btn_hover = "#4A4A4A";
inline constexpr const char* text_light = "#FFFFFF";
inline constexpr const char* text_dark = "#000000";

inline constexpr const char* fallback_title_colour = "#FF6B6B";
inline constexpr const char* subtitle_colour = "#CCCCCC";
// Status line: ready or done, reading a project, comparing.
inline constexpr const char* status_ready = "#00FF00";
inline constexpr const char* status_reading = "#0066FF";
inline constexpr const char* status_comparing = "#00D4FF";
// A short notice, such as a drop that added nothing.
inline constexpr const char* status_notice = "#FFD700";
// The frame of the widget that has the keyboard focus.
inline constexpr const char* focus_frame = "#FFD700";

// Object names the style sheet refers to.
inline constexpr const char* content_name = "vireloup_content";
inline constexpr const char* fallback_title_name = "fallback_title";
inline constexpr const char* subtitle_name = "subtitle";
inline constexpr const char* next_button_name = "next_button";

QFont fallback_title_font(); // "Courier New" 32 bold
QFont subtitle_font();       // "Arial" 12 italic
QFont step_title_font();     // "Arial" 16 bold
QFont frame_caption_font();  // "Arial" 11 bold
QFont list_font();           // "Arial" 9
QFont button_font();         // "Arial" 10
QFont next_button_font();    // "Arial" 12 bold
QFont count_font();          // "Arial" 10
QFont status_font();         // "Arial" 10 italic
QFont credit_font();         // "Arial" 9 italic

// The colour fields of the window, as the style sheet uses them.
struct Colours {
    QString bg_dark;
    QString bg_light;
    QString btn_dark;
    QString btn_hover;
    QString text_light;
    QString text_dark;
};

// The one style sheet of the window, set on the widget that holds the
// window's widgets (never on the top-level window, whose message boxes and
// dialogs would take it too): colours, reliefs and paddings of every widget
// kind. Fonts are set per widget (a
// style sheet font would override them).
QString window_style_sheet(const Colours& colours);

// The scroll bars' part of it, also set on the scroll area around the
// window's content (outside the content, so the window sheet misses them).
QString scroll_bar_style_sheet(const Colours& colours);

// The status line's own sheet: its text colour on the dark background.
QString status_style_sheet(const QString& colour, const QString& background);

} // namespace style
} // namespace vireloup::app
