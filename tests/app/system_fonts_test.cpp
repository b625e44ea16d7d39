// The stand-ins for the fonts the window asks for: only where a family is
// missing, metric-compatible ones first, of the same look.
#include "app/system_fonts.hpp"

#include <gtest/gtest.h>

namespace vireloup::app {
namespace {

TEST(SystemFonts, StandInsOnlyForMissingFamilies)
{
    struct Case {
        const char* family;
        QStringList installed;
        QStringList expected;
    };
    const QStringList wine = {"DejaVu Math TeX Gyre", "DejaVu Sans",     "DejaVu Sans Mono", "DejaVu Serif",
                              "Liberation Mono",      "Liberation Sans", "Liberation Serif"};
    for (const Case& c : {
             Case{"Arial", {"Arial", "Liberation Sans"}, {}}, // Windows: installed, never replaced
             Case{"arial", {"Arial"}, {}}, Case{"Arial", wine, {"Liberation Sans", "DejaVu Sans"}},
             Case{"Courier New", wine, {"Liberation Mono", "DejaVu Sans Mono"}},
             Case{"MS Shell Dlg", wine, {"Liberation Sans", "DejaVu Sans"}},
             Case{"Arial", {"DejaVu Serif", "DejaVu Sans Mono"}, {}}, // nothing of the same look
             Case{"Comic Sans MS", wine, {}},                         // no stand-ins known
         }) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(substitutes_for(QString::fromLatin1(c.family), c.installed), c.expected);
    }
}

} // namespace
} // namespace vireloup::app
