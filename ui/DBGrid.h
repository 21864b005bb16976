#pragma once
#include "ui/ColumnLayout.h"

#include <QTableView>

namespace data { class DataSource; }
class GridModel;
class RecordIndicator;

// The result grid: the data source's rows under the column layout, with a
// title row, the record indicator and lines between cells. Rows are read as
// the view needs them.
//
// Cells are edited in place, one row at a time: the row being edited is
// posted before the current cell leaves it, whatever moves it. A post that
// fails is reported in the error box and keeps the current cell where it was.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kBlankColumnWidth = 64;

    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(data::DataSource *source);
    GridModel *gridModel() const { return model_; }
    RecordIndicator *recordIndicator() const { return indicator_; }

    // Writes the row being edited, with the text of an open cell editor.
    // False when the write failed: the error box has said why and the row
    // stays in editing as the user left it.
    bool postEditing();

    // The column definitions. Clearing them gives the default layout back.
    const ColumnLayout &columnDefinitions() const;
    void clearColumns();
    int addColumn(); // returns its index
    void setColumnFieldName(int column, const QString &fieldName);
    void setColumnVisible(int column, bool visible);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyboardSearch(const QString &) override {} // typing edits; it never jumps to another row
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class Selection;
    class CellDelegate;

    data::DataSource *source() const;
    // Whether the current cell may go to that row: posts the row being
    // edited first when it is another one.
    bool mayLeaveFor(const QModelIndex &target);
    bool staysInEditRow(const QItemSelection &selection) const;
    void commitEditor();
    void rowTyped(int row);
    bool isUntouchedNewRow(int row) const;
    int currentColumn() const;
    bool goTo(int row, int column);
    bool tabMove(bool forward);
    void insertRow();
    void appendRow(int column);
    void deleteRow();
    void goToEnd();
    void sourceFullyRead();
    void focusMoved(QWidget *old, QWidget *now);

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
    bool posting_ = false;
    bool pressedOnCurrent_ = false;
    bool goingToEnd_ = false; // Ctrl+End waits for the rest of the result
    int endColumn_ = 0;
};
