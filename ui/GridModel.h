#pragma once
#include "ui/ColumnLayout.h"

#include <QAbstractTableModel>
#include <QList>

namespace data { class DataSource; }

// What the grid shows: the data source seen through the column layout; its
// rows are the source's rows. With no fields and the default layout it has
// one blank untitled column. A custom column binds by name, ignoring case, to
// the first field of that name; an unbound one keeps its title and empty cells.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(data::DataSource *source, QObject *parent = nullptr);

    data::DataSource *source() const { return source_; }
    const ColumnLayout &layout() const { return layout_; }
    void setLayout(const ColumnLayout &layout); // a reset
    // The first column appended replaces the default columns (a reset); the
    // others are inserted, and naming re-binds one column: a rebuild of many
    // columns is not a reset per call.
    int appendColumn();
    void setColumnFieldName(int column, const QString &fieldName);
    void setColumnVisible(int column, bool visible); // the view hides it
    void setDraggedWidth(int column, int width);     // no reset: nothing shown changes
    // The source column that a grid column shows, or -1.
    int sourceColumn(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Cells of bound columns are edited through the data source; blank
    // columns take nothing.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    // After every reset: the grid re-applies widths and hidden columns.
    void layoutApplied();

private:
    void bind();
    int fieldNamed(const QString &name) const;
    void connectSource();

    data::DataSource *source_;
    ColumnLayout layout_;
    QList<int> binding_; // grid column -> source column or -1
};
