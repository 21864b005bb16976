#include "ui/grid/CellToolTip.h"

#include "ui/grid/CellPainter.h"
#include "ui/grid/CellText.h"

#include <QFontInfo>
#include <QRect>
#include <QStyleOptionViewItem>

bool cellIsCut(const QStyleOptionViewItem &option, const QString &wholeText, const QWidget *widget)
{
    if (option.text != wholeText)
        return true; // more lines, or more characters than could ever show
    int width = 0;
    const QString line =
        elidedLine(QFontMetrics(option.font), option.text, cellTextRoom(option, widget).width(), option.textElideMode, &width);
    return line != option.text;
}

QString cutCellToolTip(const QString &wholeText, const QFont &font)
{
    QString start = wholeText.left(kToolTipCharacters);
    if (start.size() < wholeText.size()) {
        if (start.back().isHighSurrogate())
            start.chop(1);
        start += QChar(0x2026);
    }
    // Rich text, so that the tip wraps a long line and takes the cell's font.
    return QStringLiteral("<p style=\"white-space:pre-wrap; font-family:'%1'; font-size:%2px\">%3</p>")
        .arg(font.family(), QString::number(QFontInfo(font).pixelSize()), start.toHtmlEscaped());
}
