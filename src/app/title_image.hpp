#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <expected>
#include <ostream>
#include <string>

namespace vireloup::app {

inline constexpr const char* title_image_file_name = "Vireloup.jpg";
// The title image is scaled down to fit this box.
inline constexpr QSize title_image_bounds{600, 200};

// The absolute path of the title image in the folder of the program's files.
QString title_image_path(const QString& resource_dir);

// Reads and decodes the title image and scales it down (Lanczos) to fit
// title_image_bounds. A missing file first writes "Image non trouvée: {path}"
// to `console`. The error is the description that follows "Erreur lors du
// chargement de l'image: " ("Image not found: {path}" for a missing file).
std::expected<QImage, std::string> load_title_image(const QString& path, std::ostream& console);

} // namespace vireloup::app
