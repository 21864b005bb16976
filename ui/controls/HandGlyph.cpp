/*
 * Builds the hand strip from a character map and cuts single pictures out of such strips.
 * handGlyph() yields an indexed image with an opaque background; glyphPicture() later makes that
 * background transparent, taking its colour from the picture's own corner.
 */
#include "ui/controls/HandGlyph.h"

#include <array>

namespace {

// The classic 16-colour palette, in its usual order.
const std::array<QRgb, 16> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

int paletteIndex(char c)
{
    switch (c) {
    case '#': return 0;  // black
    case '.': return 3;  // olive: the transparent background
    case 'g': return 8;  // dark grey
    case 'y': return 11; // yellow
    case 'a': return 14; // aqua
    case 'w': return 15; // white
    }
    // An unlisted character counts as background.
    return 3;
}

// Left: the hand for the enabled button. Right: the same hand for the disabled one,
// where only the dark grey pixels end up drawn (embossed).
const char *const kPixels[16] = {
    "....##..............gg..........",
    "...#wy#............gwwg.........",
    "...#yw#............gwwg.........",
    "...#wy#............gwwg.........",
    "...#yw###..........gwwggg.......",
    "...#wy#yw###.......gwwgwwggg....",
    "...#yw#wy#yw##.....gwwgwwgwwgg..",
    ".###wy#yw#wy#y#..gggwwgwwgwwgwg.",
    "#wy#yw#wy#yw#w#.gwwgwwgwwgwwgwg.",
    "#ywy#ywywywywy#.gwwwgwwwwwwwwwg.",
    ".#ywy#ywywywy#...gwwwgwwwwwwwg..",
    "..#ywywywywy#.....gwwwwwwwwwg...",
    ".#aaaaaaaaaaa#...gwwwwwwwwwwwg..",
    ".#############...ggggggggggggg..",
    ".###y#########...gggwggggggggg..",
    ".#############...ggggggggggggg..",
};

} // namespace

QImage handGlyph()
{
    QImage image(32, 16, QImage::Format_Indexed8);
    // The table must be set before the loop, as setPixel() refuses an index that has no colour.
    // The loop then fills every pixel, which the constructor leaves uninitialised.
    image.setColorTable(QList<QRgb>(kPalette.begin(), kPalette.end()));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, uint(paletteIndex(kPixels[y][x])));
    return image;
}

QPixmap glyphPicture(const QImage &pictures, int index)
{
    const int side = pictures.height();
    // In a strip of 32 x 16, index 1 ends at 32 and fits, while index 2 would end at 48 and gives
    // a null pixmap.
    if (side <= 0 || index < 0 || (index + 1) * side > pictures.width())
        return {};
    QImage picture = pictures.copy(index * side, 0, side, side)
                         .convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel names the background colour. Every pixel of that colour is cleared,
    // even inside the drawing, so a picture must keep this corner free and not use the colour
    // elsewhere.
    const QRgb transparent = picture.pixel(0, side - 1);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < side; ++x)
            if (line[x] == transparent)
                line[x] = 0;
    }
    return QPixmap::fromImage(picture);
}
