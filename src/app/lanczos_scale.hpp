#pragma once

#include <QImage>
#include <QSize>

namespace vireloup::app {

// The size that fits `size` within `bounds`: one factor for both sides, the
// sides rounded to the nearest whole pixel (at least 1). Never enlarges: a
// size that already fits is returned as it is.
// 800x200 in 600x200 -> 600x150; 300x400 -> 150x200; 400x100 -> 400x100.
QSize fit_within(QSize size, QSize bounds);

// Resamples `image` to `target` with a Lanczos filter (a = 3), separably:
// columns first, then rows, the intermediate kept within the byte range. When shrinking, the filter's support
// is widened by the factor, so every source pixel contributes. Channels are filtered independently (straight,
// not premultiplied, alpha). A null image or an empty target gives a null image.
QImage lanczos_scale(const QImage& image, QSize target);

} // namespace vireloup::app
