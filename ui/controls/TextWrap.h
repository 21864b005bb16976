#pragma once
#include <QStringView>
#include <QTextOption>

// How an editor wraps a long text. Qt's word wrap looks for a word's end anew
// on every line it breaks a long word into, so a run without a blank costs
// the square of its length. Runs longer than kLongestWrappedRun, several
// lines of an editor already, are broken anywhere.
inline constexpr qsizetype kLongestWrappedRun = 256;

bool hasLongRun(QStringView text);
QTextOption::WrapMode wrapModeFor(QStringView text);
