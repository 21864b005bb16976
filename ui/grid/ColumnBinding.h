#pragma once
#include "ui/grid/ColumnLayout.h"

#include <QList>

class QAbstractItemModel;

// Which field of the source each grid column shows. With no definitions the
// grid shows every field, or one blank untitled column when there are none.
// A defined column binds by name, ignoring case, to the first field of that
// name; an unbound one keeps its title and empty cells.
class ColumnBinding {
public:
    const ColumnLayout &layout() const { return layout_; }
    ColumnLayout &layout() { return layout_; }
    // Binds every column anew to the source's fields.
    void bind(const QAbstractItemModel &source);
    // One column, renamed or appended, on its own.
    void rebind(int column, const QAbstractItemModel &source);
    void append();

    int count() const { return int(fields_.size()); }
    // The field a grid column shows, or -1; and the first column showing a field.
    int field(int column) const;
    int column(int field) const;
    // The title of a column bound to no field.
    QString unboundTitle(int column) const;

private:
    ColumnLayout layout_;
    QList<int> fields_; // grid column -> source field or -1
};
