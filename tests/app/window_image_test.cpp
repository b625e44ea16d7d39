// The title image's pieces: image support, the folder of the program's files,
// loading, fitting and the Lanczos scaler.
#include "app/image_support.hpp"
#include "app/lanczos_scale.hpp"
#include "app/resource_dir.hpp"
#include "app/title_image.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace vireloup::app {
namespace {

using ::testing::HasSubstr;

QString image_data(const char* name)
{
    return QStringLiteral(VIRELOUP_TEST_DATA_DIR "/images/") + QString::fromLatin1(name);
}

struct FitCase {
    QSize size;
    QSize expected;
};

TEST(FitWithin, ScalesDownByOneFactorAndNeverUp)
{
    const FitCase cases[] = {
        {{800, 200}, {600, 150}},  {{300, 400}, {150, 200}},  {{400, 100}, {400, 100}},
        {{600, 200}, {600, 200}},  {{1200, 360}, {600, 180}}, {{10, 10}, {10, 10}},
        {{601, 3}, {600, 3}},      // 2.994 rounds to 3
        {{5000, 1}, {600, 1}},     // 0.12 rounds to 0: one pixel at least
        {{1000, 333}, {600, 200}}, // 199.8 rounds up
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(fit_within(c.size, title_image_bounds), c.expected)
            << c.size.width() << "x" << c.size.height();
    }
}

TEST(LanczosScale, MatchesImageMagickWithinTolerance)
{
    const QImage source(image_data("lanczos_source.png"));
    const QImage reference =
        QImage(image_data("lanczos_25x17_imagemagick.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(source.isNull());
    ASSERT_EQ(reference.size(), QSize(25, 17));

    const QImage scaled = lanczos_scale(source, {25, 17}).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(scaled.size(), reference.size());

    // ImageMagick keeps 16-bit quanta between its two passes and approximates
    // sinc by a polynomial: one level of difference comes from that. Rows
    // before columns already differ by 5 here (the ringing around the bright
    // disc is clipped at another point); a filter without the widened
    // support or with other lobes is far off.
    constexpr int tolerance = 2;
    int worst = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb a = scaled.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(worst, tolerance);
}

TEST(LanczosScale, KeepsAFlatColourExactly)
{
    // The title image's background must stay the window's grey after scaling.
    QImage flat(1200, 360, QImage::Format_RGB32);
    flat.fill(QColor(0x57, 0x57, 0x57));
    const QImage scaled = lanczos_scale(flat, {600, 180});
    ASSERT_EQ(scaled.size(), QSize(600, 180));
    for (int y = 0; y < scaled.height(); ++y) {
        for (int x = 0; x < scaled.width(); ++x) {
            ASSERT_EQ(scaled.pixel(x, y), qRgb(0x57, 0x57, 0x57)) << x << "," << y;
        }
    }
}

TEST(ImageSupport, DecidedFromTheJpegReader)
{
    struct Case {
        QList<QByteArray> formats;
        bool expected;
    };
    const Case cases[] = {
        {{"bmp", "jpeg", "png"}, true},
        {{"jpg"}, true},
        {{"bmp", "gif", "png"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        std::ostringstream console;
        EXPECT_EQ(decide_image_support(c.formats, console), c.expected);
        const std::string text = console.str();
        if (c.expected) {
            EXPECT_EQ(text, "");
        } else {
            // Two French lines: the missing module, then how to install it.
            ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
            EXPECT_EQ(text.back(), '\n');
            EXPECT_THAT(text, HasSubstr("l'image de titre ne sera pas affichée"));
            EXPECT_THAT(text, HasSubstr("Pour l'installer"));
        }
    }
}

TEST(ProgramFilesDir, BesideTheProgramOrInItsShareFolder)
{
    struct Case {
        const char* executable_dir;
        Platform platform;
        const char* expected;
    };
    const Case cases[] = {
        {"/usr/bin", Platform::Linux, "/usr/share/vireloup"},
        {"/opt/vireloup/bin/", Platform::Linux, "/opt/vireloup/share/vireloup"},
        {"/work/build/d/src/app", Platform::Linux, "/work/build/d/src/app"},
        {"/opt/vireloup/bin", Platform::Windows, "/opt/vireloup/bin"},
        {"/Applications/x/bin", Platform::MacOS, "/Applications/x/share/vireloup"},
    };
    for (const Case& c : cases) {
        // The folder is made absolute on the system the test runs on: under
        // Windows, "/usr/bin" is on the current drive.
        const QString expected =
            QDir::cleanPath(QFileInfo(QString::fromLatin1(c.expected)).absoluteFilePath());
        EXPECT_EQ(program_files_dir(QString::fromLatin1(c.executable_dir), c.platform).toStdString(),
                  expected.toStdString());
    }
}

TEST(LoadTitleImage, MissingFileWritesTheFrenchLineAndTheEnglishError)
{
    QTemporaryDir dir;
    const QString path = title_image_path(dir.path());
    std::ostringstream console;
    const auto image = load_title_image(path, console);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(console.str(), "Image non trouvée: " + path.toStdString() + "\n");
    EXPECT_EQ(image.error(), "Image not found: " + path.toStdString());
}

TEST(LoadTitleImage, UndecodableFileIsAnErrorWithoutConsoleLine)
{
    QTemporaryDir dir;
    const QString path = title_image_path(dir.path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF this is not a JPEG image");
    file.close();
    std::ostringstream console;
    const auto image = load_title_image(path, console);
    ASSERT_FALSE(image.has_value());
    EXPECT_FALSE(image.error().empty());
    EXPECT_EQ(console.str(), "");
}

TEST(LoadTitleImage, ScalesTheDecodedImageToFit)
{
    const FitCase cases[] = {{{800, 200}, {600, 150}}, {{300, 400}, {150, 200}}, {{400, 100}, {400, 100}}};
    for (const FitCase& c : cases) {
        QTemporaryDir dir;
        const QString path = title_image_path(dir.path());
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(path, "JPEG"));
        std::ostringstream console;
        const auto image = load_title_image(path, console);
        ASSERT_TRUE(image.has_value()) << image.error();
        EXPECT_EQ(image->size(), c.expected);
        EXPECT_EQ(console.str(), "");
    }
}

} // namespace
} // namespace vireloup::app
