/*
 * Counts characters since the last blank: 256 in a row keep word wrap, a 257th switches to
 * wrapping anywhere.
 */
#include "ui/controls/TextWrap.h"

bool hasLongRun(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWrappedRun)
            return true;
    }
    return false;
}

QTextOption::WrapMode wrapModeFor(QStringView text)
{
    return hasLongRun(text) ? QTextOption::WrapAnywhere : QTextOption::WordWrap;
}
