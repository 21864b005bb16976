#pragma once
#include <QList>
#include <QString>

// One column definition of the grid: the field it shows and whether it shows.
struct GridColumn {
    QString fieldName;
    bool visible = true;
    int draggedWidth = -1; // the user's width, kept until the next rebuild
};

// The grid's column layout: no definitions means the default layout (one
// column per field of the open result); any definition makes it custom.
using ColumnLayout = QList<GridColumn>;
