#include "app/lanczos_scale.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vireloup::app {

namespace {

constexpr double lobes = 3.0;

double sinc(double x)
{
    if (x == 0.0) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos(double x)
{
    return std::abs(x) < lobes ? sinc(x) * sinc(x / lobes) : 0.0;
}

// The source pixels that make one target pixel, and their weights (summing to 1).
struct Contribution {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Contribution> contributions(int source_size, int target_size)
{
    const double factor = static_cast<double>(target_size) / source_size;
    const double stretch = std::max(1.0 / factor, 1.0);
    const double support = lobes * stretch;
    std::vector<Contribution> result(static_cast<std::size_t>(target_size));
    for (int t = 0; t < target_size; ++t) {
        const double centre = (t + 0.5) / factor;
        const int first = std::max(static_cast<int>(centre - support + 0.5), 0);
        const int last = std::min(static_cast<int>(centre + support + 0.5), source_size);
        Contribution& c = result[static_cast<std::size_t>(t)];
        c.first = first;
        double total = 0.0;
        for (int s = first; s < last; ++s) {
            const double w = lanczos((s + 0.5 - centre) / stretch);
            c.weights.push_back(w);
            total += w;
        }
        if (total != 0.0) {
            for (double& w : c.weights) {
                w /= total;
            }
        } else {
            // Cannot happen for a = 3, but keep the nearest pixel rather than black.
            c.first = std::clamp(static_cast<int>(centre), 0, source_size - 1);
            c.weights.assign(1, 1.0);
        }
    }
    return result;
}

std::uint8_t to_byte(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

QSize fit_within(QSize size, QSize bounds)
{
    if (size.width() <= bounds.width() && size.height() <= bounds.height()) {
        return size;
    }
    const double factor = std::min(static_cast<double>(bounds.width()) / size.width(),
                                   static_cast<double>(bounds.height()) / size.height());
    const auto side = [factor](int length) {
        return std::max(1, static_cast<int>(std::lround(length * factor)));
    };
    return {side(size.width()), side(size.height())};
}

QImage lanczos_scale(const QImage& image, QSize target)
{
    if (image.isNull() || target.isEmpty()) {
        return {};
    }
    constexpr int channels = 4;
    const QImage source = image.convertToFormat(QImage::Format_RGBA8888);
    const int source_width = source.width();
    const int source_height = source.height();
    const int width = target.width();
    const int height = target.height();
    const auto index = [](int x, int y, int row_width) {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(row_width) +
                static_cast<std::size_t>(x)) *
               channels;
    };

    // Columns first: `height` rows of source_width pixels, each value kept
    // within the byte range (the intermediate is an image too).
    const std::vector<Contribution> down = contributions(source_height, height);
    std::vector<double> columns(index(0, height, source_width));
    for (int y = 0; y < height; ++y) {
        const Contribution& c = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < source_width; ++x) {
            double* out = &columns[index(x, y, source_width)];
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const uchar* in = source.constScanLine(c.first + static_cast<int>(k)) +
                                  static_cast<std::size_t>(x) * channels;
                for (int ch = 0; ch < channels; ++ch) {
                    out[ch] += c.weights[k] * in[ch];
                }
            }
            for (int ch = 0; ch < channels; ++ch) {
                out[ch] = std::clamp(out[ch], 0.0, 255.0);
            }
        }
    }

    // Then rows.
    const std::vector<Contribution> across = contributions(source_width, width);
    QImage result(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar* line = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const Contribution& c = across[static_cast<std::size_t>(x)];
            double sum[channels] = {};
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const double* in = &columns[index(c.first + static_cast<int>(k), y, source_width)];
                for (int ch = 0; ch < channels; ++ch) {
                    sum[ch] += c.weights[k] * in[ch];
                }
            }
            for (int ch = 0; ch < channels; ++ch) {
                line[static_cast<std::size_t>(x) * channels + static_cast<std::size_t>(ch)] =
                    to_byte(sum[ch]);
            }
        }
    }
    return image.hasAlphaChannel() ? result : result.convertToFormat(QImage::Format_RGB32);
}

} // namespace vireloup::app
