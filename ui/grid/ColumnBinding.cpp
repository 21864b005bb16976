/*
 * Maps each grid column to a source field, or to -1, through fields_. An empty layout takes the
 * source's fields in order; otherwise each definition is looked up by name. Call bind again when
 * the source's fields change, since the stored numbers are not refreshed by themselves.
 */
#include "ui/grid/ColumnBinding.h"

#include <QAbstractItemModel>

namespace {
int fieldNamed(const QAbstractItemModel &source, const QString &name)
{
    const int fields = source.columnCount();
    for (int f = 0; f < fields; ++f)
        if (source.headerData(f, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}
} // namespace

void ColumnBinding::bind(const QAbstractItemModel &source)
{
    fields_.clear();
    if (layout_.isEmpty()) {
        const int fields = source.columnCount();
        for (int i = 0; i < fields; ++i)
            fields_ << i;
        if (fields_.isEmpty())
            fields_ << -1; // the blank column of a grid with nothing to show
        return;
    }
    for (const GridColumn &column : layout_)
        fields_ << fieldNamed(source, column.fieldName);
}

// The column must already exist in both lists, as there is no range check here.
void ColumnBinding::rebind(int column, const QAbstractItemModel &source)
{
    fields_[column] = fieldNamed(source, layout_.at(column).fieldName);
}

void ColumnBinding::append()
{
    layout_ << GridColumn{};
    fields_ << -1;
}

int ColumnBinding::field(int column) const
{
    return column >= 0 && column < fields_.size() ? fields_.at(column) : -1;
}

// Without the guard, -1 would match the first unbound column.
int ColumnBinding::column(int field) const { return field < 0 ? -1 : int(fields_.indexOf(field)); }

QString ColumnBinding::unboundTitle(int column) const
{
    return layout_.isEmpty() || column >= layout_.size() ? QString() : layout_.at(column).fieldName;
}
