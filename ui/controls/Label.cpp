/*
 * Keeps a caption, its tooltip and, with auto size on, the widget's width in step. A new caption
 * may resize the label first, and the tooltip then follows from comparing the needed width with
 * the real one. Resizing and font changes repeat that comparison.
 */
#include "ui/controls/Label.h"

#include <QEvent>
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
    // Needed even after fitToCaption: with auto size off, or a caption of the same width, no
    // resize happens to replace the old tooltip.
    updateToolTip();
    update();
}

void Label::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void Label::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateToolTip();
}

void Label::updateToolTip()
{
    const int needed = fontMetrics().boundingRect(QRect(0, 0, 100000, 1000), Qt::TextShowMnemonic, caption_).width();
    if (needed <= width()) {
        setToolTip({});
        return;
    }
    // The text as drawn: "&&" is one '&', a single '&' only underlines.
    QString shown;
    for (qsizetype i = 0; i < caption_.size(); ++i) {
        // "A && &B" gives "A & B"; an '&' at the very end has nothing after it and is kept.
        if (caption_.at(i) == QLatin1Char('&') && i + 1 < caption_.size())
            ++i;
        shown += caption_.at(i);
    }
    setToolTip(shown);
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
