#include "app/image_support.hpp"

namespace vireloup::app {

bool IMAGE_SUPPORT_AVAILABLE = false;

bool decide_image_support(const QList<QByteArray>& reader_formats, std::ostream& console)
{
    for (const QByteArray& format : reader_formats) {
        if (format.compare("jpeg", Qt::CaseInsensitive) == 0 ||
            format.compare("jpg", Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    console << "Le module de lecture des images JPEG (greffon qjpeg de Qt) n'est pas installé : "
               "l'image de titre ne sera pas affichée.\n";
    console << "Pour l'installer : sudo apt-get install --reinstall libqt6gui6 (Debian, Ubuntu), "
               "ou réinstallez Vireloup avec ses greffons Qt (Windows).\n";
    console.flush();
    return false;
}

} // namespace vireloup::app
