#include "ui/controls/SqlColours.h"

#include <algorithm>
#include <cmath>

namespace {

// Normal text wants 4.5:1 (WCAG AA); a comment is meant to stand back.
constexpr double kReadable = 4.5;
constexpr double kReadableComment = 3.0;

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor mix(const QColor &a, const QColor &b, double towardB)
{
    const auto m = [towardB](double x, double y) { return x + (y - x) * towardB; };
    return QColor::fromRgbF(float(m(a.redF(), b.redF())), float(m(a.greenF(), b.greenF())),
                            float(m(a.blueF(), b.blueF())));
}

// A colour with some transparency as it shows on the base.
QColor opaqueOn(const QColor &c, const QColor &base) { return mix(base, c.toRgb(), c.alphaF()); }

QColor turned(const QColor &c, int degrees)
{
    const QColor hsl = c.toHsl();
    if (hsl.hslHue() < 0) // grey: no hue to turn
        return c;
    return QColor::fromHsl((hsl.hslHue() + degrees + 360) % 360, hsl.hslSaturation(), hsl.lightness());
}

// Toward the text colour, which the theme made readable, until it reads well.
QColor readable(const QColor &wanted, const QPalette &palette, double ratio)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QColor c = opaqueOn(wanted, base);
    for (int step = 1; step <= 10 && contrast(c, base) < ratio; ++step)
        c = mix(opaqueOn(wanted, base), text, step / 10.0);
    return c;
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

SqlColours SqlColours::from(const QPalette &palette)
{
    const QColor link = palette.color(QPalette::Link);
    SqlColours c;
    c.keyword = readable(link, palette, kReadable);
    c.text = readable(palette.color(QPalette::LinkVisited), palette, kReadable);
    c.comment = readable(palette.color(QPalette::PlaceholderText), palette, kReadableComment);
    c.number = readable(turned(link, 150), palette, kReadable);
    c.quotedName = readable(turned(link, -100), palette, kReadable);
    return c;
}
