/*
 * Finds the title image and turns it into a picture that fits its box, returning failures as text
 * instead of throwing them.
 */
#include "app/title_image.hpp"

#include "app/lanczos_scale.hpp"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace vireloup::app {

QString title_image_path(const QString& resource_dir)
{
    return QDir::toNativeSeparators(
        QDir(resource_dir).absoluteFilePath(QString::fromLatin1(title_image_file_name)));
}

std::expected<QImage, std::string> load_title_image(const QString& path, std::ostream& console)
{
    if (!QFileInfo::exists(path)) {
        console << "Image non trouvée: " << path.toStdString() << '\n' << std::flush;
        return std::unexpected("Image not found: " + path.toStdString());
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the size measured below is that of the
    // upright picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return std::unexpected(reader.errorString().toStdString());
    }
    const QSize size = fit_within(image.size(), title_image_bounds);
    // An image that already fits is returned without resampling.
    if (size != image.size()) {
        image = lanczos_scale(image, size);
    }
    return image;
}

} // namespace vireloup::app
