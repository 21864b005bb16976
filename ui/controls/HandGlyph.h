#pragma once

#include <QImage>
#include <QPixmap>

// The picture of the "move to first" button: two 16 x 16 pictures side by side
// in one 32 x 16, 16-colour image; the first for the enabled button, the second
// (dark grey and white only) for the disabled one.
QImage handGlyph();

// Picture `index` of a strip of square pictures, with every pixel of the colour
// of its bottom-left pixel made transparent. Null if the index is out of range.
QPixmap glyphPicture(const QImage &pictures, int index);
