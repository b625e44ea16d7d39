#include "app/system_fonts.hpp"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#if defined(_WIN32)
#include <QDirIterator>

#include <algorithm>

#include <windows.h>
#endif

namespace vireloup::app {

namespace {

struct Substitutes {
    const char* family;
    std::vector<const char*> stand_ins;
};

// Metric-compatible families first (Liberation, Croscore), then common ones of the same look.
const std::vector<Substitutes>& substitute_table()
{
    static const std::vector<Substitutes> table = {
        {"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans", "Tahoma", "Verdana"}},
        {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "Noto Sans Mono", "Courier"}},
        // Qt's default font on Windows (message boxes, lists) comes from the
        // system's dialog font.
        {"MS Shell Dlg 2", {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans"}},
        {"MS Shell Dlg", {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans"}},
        {"Tahoma", {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans"}},
        {"Segoe UI", {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans"}},
    };
    return table;
}

#if defined(_WIN32)
bool under_wine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Wine leaves a colour emoji font that holds bitmaps only (Noto Color Emoji)
// out of the fonts it lists, or lists it as a font of one fixed size (about
// 120 pixels, at which Qt then draws every emoji). Added from its file, Qt's
// FreeType engine takes it as scalable and draws it at the text's size. The
// files are looked for where Wine finds the fonts of the system it runs on.
bool has_emoji_family()
{
    const QStringList families = QFontDatabase::families();
    return std::ranges::any_of(families, [](const QString& family) {
        return family.contains(QStringLiteral("Emoji"), Qt::CaseInsensitive) &&
               QFontDatabase::isSmoothlyScalable(family);
    });
}

void add_emoji_fonts_from_host()
{
    if (has_emoji_family()) {
        return;
    }
    constexpr int entry_limit = 20'000; // a font folder holds a few thousand
    int entries = 0;
    for (const QString& folder :
         {QStringLiteral("Z:/usr/share/fonts"), QStringLiteral("Z:/usr/local/share/fonts")}) {
        QDirIterator files(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext() && ++entries < entry_limit) {
            const QString path = files.next();
            const QString name = files.fileName();
            if (name.contains(QStringLiteral("Emoji"), Qt::CaseInsensitive) &&
                (name.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive) ||
                 name.endsWith(QStringLiteral(".otf"), Qt::CaseInsensitive))) {
                QFontDatabase::addApplicationFont(path);
            }
        }
    }
}
#endif

} // namespace

QStringList substitutes_for(const QString& family, const QStringList& installed)
{
    QStringList found;
    if (installed.contains(family, Qt::CaseInsensitive)) {
        return found;
    }
    for (const Substitutes& entry : substitute_table()) {
        if (family.compare(QLatin1String(entry.family), Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const char* stand_in : entry.stand_ins) {
            if (installed.contains(QLatin1String(stand_in), Qt::CaseInsensitive)) {
                found.append(QLatin1String(stand_in));
            }
        }
    }
    return found;
}

std::vector<const char*> platform_arguments()
{
#if defined(_WIN32)
    if (under_wine()) {
        return {"-platform", "windows:fontengine=freetype"};
    }
#endif
    return {};
}

void fill_in_missing_fonts()
{
#if defined(_WIN32)
    if (under_wine()) {
        add_emoji_fonts_from_host();
    }
    // A family counts as there when a font of it is drawn: Qt lists the
    // system's dialog font ("MS Shell Dlg") even where no font file stands
    // behind it, and then draws its texts with the first family it has,
    // whatever its look (under Wine "DejaVu Math TeX Gyre", a serif face).
    QStringList installed;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) == 0) {
            installed.append(family);
        }
    }
    for (const Substitutes& entry : substitute_table()) {
        const QString family = QLatin1String(entry.family);
        const QStringList stand_ins = substitutes_for(family, installed);
        if (!stand_ins.isEmpty()) {
            QFont::insertSubstitutions(family, stand_ins);
        }
    }
#endif
}

} // namespace vireloup::app
