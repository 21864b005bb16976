#pragma once
#include <QColor>
#include <QPalette>

// The colours of the SQL editor's words, taken from the palette so that a
// dark theme gets light ones: keywords the link colour, texts the visited
// link's, comments the placeholder text's, numbers and quoted names the
// link colour turned to other hues. Each is made readable on the base
// colour if the theme's own is not.
struct SqlColours {
    QColor keyword;
    QColor text;
    QColor comment;
    QColor number;
    QColor quotedName;

    static SqlColours from(const QPalette &palette);
    bool operator==(const SqlColours &) const = default;
};

// The WCAG contrast ratio of two opaque colours, 1 to 21.
double contrast(const QColor &a, const QColor &b);
