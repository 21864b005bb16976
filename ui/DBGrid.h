#pragma once
#include "ui/ColumnLayout.h"

#include <QTableView>

namespace data { class DataSource; }
class GridModel;
class RecordIndicator;

// The result grid: the data source's rows under the column layout, with a
// title row, the record indicator and lines between cells. Rows are read as
// the view needs them.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kBlankColumnWidth = 64;

    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(data::DataSource *source);
    GridModel *gridModel() const { return model_; }

    // The column definitions. Clearing them gives the default layout back.
    const ColumnLayout &columnDefinitions() const;
    void clearColumns();
    int addColumn(); // returns its index
    void setColumnFieldName(int column, const QString &fieldName);
    void setColumnVisible(int column, bool visible);

private:
    template <typename F> void changeLayout(F &&change);
    void layoutApplied();
    void applyColumn(int column);
    void keepCurrent(int row, int column);
    int visibleColumnNear(int column) const;
    void updateIndicator();
    int defaultWidth(int column) const;
    void columnResized(int column, int oldSize, int newSize);
    void columnMoved(int logical, int oldVisual, int newVisual);

    GridModel *model_ = nullptr;
    RecordIndicator *indicator_;
    bool sizingColumns_ = false;
    bool changingLayout_ = false;
};
