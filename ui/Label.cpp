/*
 * Keeps a caption and paints it on one line in the palette's text colour; with auto-sizing on,
 * each change of caption also refits the width.
 */
#include "ui/Label.h"

#include <QPainter>

Label::Label(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Label::setCaption(const QString &caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    fitToCaption();
    update();
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    fitToCaption();
}

void Label::fitToCaption()
{
    if (!autoSize_)
        return;
    // Measured with the mnemonic flag that painting uses, so an '&' that is not drawn adds no
    // width.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, 10000, 1000), Qt::TextShowMnemonic, caption_);
    resize(r.width(), height());
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setClipRect(rect());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, caption_);
}
