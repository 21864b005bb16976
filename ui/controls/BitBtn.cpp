/*
 * Paints a button by hand over the style's own bevel, so that picture and caption can be centred
 * as one group. setGlyph() cuts the strip into two pixmaps once, and every paint picks one by the
 * enabled state. An enabled button draws its picture as it is, a disabled one as two flat
 * silhouettes in palette colours.
 */
#include "ui/controls/BitBtn.h"

#include "ui/controls/HandGlyph.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

namespace {

// The dark pixels of a picture in one colour, everything else transparent:
// the classic disabled look is this shape twice, light below-right, dark on top.
QImage silhouette(const QPixmap &picture, const QColor &colour)
{
    // In ARGB32 each pixel is one QRgb, which the cast of the scan line below relies on.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb ink = colour.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Alpha is tested first because a cleared pixel is 0, whose grey value would count as
            // dark. A dark grey of 128 becomes ink, a white of 255 becomes transparent.
            line[x] = (qAlpha(p) > 0 && qGray(p) < 192) ? ink : 0;
        }
    }
    return image;
}

} // namespace

BitBtn::BitBtn(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
}

void BitBtn::setGlyph(const QImage &pictures)
{
    // A strip of one square leaves the second pixmap null, and paintEvent() then falls back to the
    // first.
    m_upPicture = glyphPicture(pictures, 0);
    m_disabledPicture = glyphPicture(pictures, 1);
    update();
}

void BitBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the option's copy is emptied, so that the style draws no content of its own; the
    // caption is still read from text() below.
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    const bool enabled = option.state & QStyle::State_Enabled;
    // Without a picture of its own, the disabled button embosses the first one.
    const QPixmap &picture = (!enabled && !m_disabledPicture.isNull()) ? m_disabledPicture
                                                                        : m_upPicture;
    const QString caption = text();
    // The same flag measures and draws the caption, so the width reserved matches the text
    // painted.
    const int mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)
                             ? Qt::TextShowMnemonic
                             : Qt::TextHideMnemonic;

    const QSize pictureSize = picture.isNull() ? QSize() : picture.size();
    const QSize textSize = caption.isEmpty() ? QSize()
                                             : fontMetrics().size(mnemonic, caption);
    const int gap = (!picture.isNull() && !caption.isEmpty()) ? kSpacing : 0;
    const int total = pictureSize.width() + gap + textSize.width();

    // On a button 75 wide, a picture of 16, the gap of 4 and a caption of 40 make 60: the picture
    // starts at 7, the caption at 27.
    QPoint origin((width() - total) / 2, 0);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        origin += QPoint(1, 1);

    const QPoint picturePos(origin.x(), origin.y() + (height() - pictureSize.height()) / 2);
    const QRect textRect(origin.x() + pictureSize.width() + gap,
                         origin.y() + (height() - textSize.height()) / 2, textSize.width(),
                         textSize.height());
    const int textFlags = Qt::AlignLeft | Qt::AlignVCenter | mnemonic;

    if (enabled) {
        if (!picture.isNull())
            painter.drawPixmap(picturePos, picture);
        painter.setPen(option.palette.color(QPalette::Active, QPalette::ButtonText));
        painter.drawText(textRect, textFlags, caption);
    } else {
        // The system's highlight and shadow, which do not fade with the state.
        const QColor light = option.palette.color(QPalette::Active, QPalette::Light);
        const QColor shadow = option.palette.color(QPalette::Active, QPalette::Dark);
        if (!picture.isNull()) {
            // The light copy goes first, since drawn second it would cover part of the shadow.
            painter.drawImage(picturePos + QPoint(1, 1), silhouette(picture, light));
            painter.drawImage(picturePos, silhouette(picture, shadow));
        }
        painter.setPen(light);
        painter.drawText(textRect.translated(1, 1), textFlags, caption);
        painter.setPen(shadow);
        painter.drawText(textRect, textFlags, caption);
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the base part, such as state and palette; it also overwrites rect, so the
        // focus rectangle must be set afterwards.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
