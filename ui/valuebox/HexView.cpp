/*
 * Paints a byte array as a hex dump, building a line's text only when it is drawn or measured.
 * setBytes and a resize both go through updateScrollBars, and paintEvent then takes its position
 * from the bars. The vertical bar counts lines, the horizontal one pixels.
 */
#include "ui/valuebox/HexView.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

HexView::HexView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void HexView::setBytes(const QByteArray &bytes)
{
    bytes_ = bytes;
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

// 00000010  48 65 6c 6c 6f 00 ff 41  ...  |Hello..A........|
QString HexView::line(qsizetype index) const
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    const qsizetype start = index * kBytesPerLine;
    if (index < 0 || start >= bytes_.size())
        return {};
    const qsizetype count = qMin<qsizetype>(kBytesPerLine, bytes_.size() - start);
    QString text = QStringLiteral("%1  ").arg(start, 8, 16, QLatin1Char('0'));
    QString ascii;
    for (int i = 0; i < kBytesPerLine; ++i) {
        if (i == kBytesPerLine / 2)
            text += u' ';
        if (i >= count) {
            // Three blanks, the width of one byte, keep the ASCII column in place on a short line.
            text += QStringLiteral("   ");
            continue;
        }
        const auto b = static_cast<unsigned char>(bytes_[start + i]);
        text += QChar(digits[b >> 4]);
        text += QChar(digits[b & 15]);
        text += u' ';
        ascii += b >= 0x20 && b < 0x7f ? QChar(b) : QChar(u'.');
    }
    return text + QStringLiteral(" |") + ascii + u'|';
}

int HexView::linesInSight() const { return qMax(1, viewport()->height() / qMax(1, fontMetrics().lineSpacing())); }

void HexView::updateScrollBars()
{
    const int sight = linesInSight();
    // With 100 lines and 20 in sight the bar ends at 80.
    verticalScrollBar()->setRange(0, int(qMax<qsizetype>(0, lineCount() - sight)));
    verticalScrollBar()->setPageStep(sight);
    // The first line is as long as any other, so it gives the width. With no bytes a full line is
    // assumed: 8 + 2 + 48 + 1 + 2 + 16 + 1 = 78 characters.
    const int width = fontMetrics().horizontalAdvance(line(0).isEmpty() ? QString(78, u'0') : line(0));
    horizontalScrollBar()->setRange(0, qMax(0, width + 8 - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void HexView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void HexView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics = fontMetrics();
    const int first = verticalScrollBar()->value();
    const int x = 4 - horizontalScrollBar()->value();
    // One more than fits, for a line cut off at the bottom edge.
    const int lines = linesInSight() + 1;
    for (int i = 0; i < lines && first + i < lineCount(); ++i)
        painter.drawText(QPoint(x, i * metrics.lineSpacing() + metrics.ascent()), line(first + i));
}
