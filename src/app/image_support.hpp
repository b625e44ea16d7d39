#pragma once

#include <QByteArray>
#include <QList>

#include <ostream>

namespace vireloup::app {

// Whether the title image can be decoded (the JPEG reader is present).
// Decided once by main, after Qt has started and before the window exists.
extern bool IMAGE_SUPPORT_AVAILABLE;

// Decides from the reader formats Qt offers (QImageReader::
// supportedImageFormats()): true when "jpeg" or "jpg" is among them.
// Otherwise writes the two French notices to `console`: the image module is
// missing so the title image will not be shown, and how to install it.
bool decide_image_support(const QList<QByteArray>& reader_formats, std::ostream& console);

} // namespace vireloup::app
