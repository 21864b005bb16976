#pragma once
#include "ui/ColumnLayout.h"

#include <QTableView>

#include <functional>
#include <vector>

namespace data {
class DataSource;
class RowEditor;
} // namespace data
class ArrivalPacer;
class GridModel;
class QMenu;
class QScrollBar;
class RecordIndicator;

// The result grid: the data source's rows under the column layout, with a
// title row, the record indicator and lines between cells. Rows are read as
// the view needs them; a result without rows shows one empty row.
//
// Cells are edited in place, one row at a time, through the result's row
// editor: the row being edited is posted before the current cell leaves it,
// whatever moves it. A post that fails is reported and keeps the current
// cell where it was. The grid's rows are the data source's rows, or those
// rows sorted in memory by a click on a column's title (GridModel): rows keep
// their identity, and every call to the row editor maps the grid's row.
//
// Of millions of rows the view holds a window, which the grid moves as it
// scrolls; a scroll bar of the whole result lies over the view's own
// (DBGridWindow.cpp).
//
// Cells are selected as one block (Shift with the arrows or a click, a drag,
// the record indicator for whole rows, Ctrl+A); Ctrl+C copies it, Ctrl+Shift+C
// with the titles; the context menu also exports the whole result as CSV and
// sets a cell to NULL (GridClipboard.cpp, GridMenu.cpp).
class DBGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kBlankColumnWidth = 64;

    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(data::DataSource *source);
    RecordIndicator *recordIndicator() const { return indicator_; }
    // How the rows' paint keeps pace with rows arriving by the million.
    ArrivalPacer *arrivalPacer() const { return pacer_; }
    // How the grid asks before deleting a row, and reports a failure.
    void setConfirmDelete(std::function<bool()> confirm) { confirmDelete_ = std::move(confirm); }
    // Loads the fonts the cells, their NULLs and the titles are drawn in, so
    // that the first result does not wait for them.
    void loadFonts() const;
    void setReportError(std::function<void(const QString &)> report) { reportError_ = std::move(report); }

    // Writes the row being edited, with the text of an open cell editor.
    // False when the write failed: it has been reported and the row stays in
    // editing as the user left it.
    bool postEditing();
    // True while the result has no rows and the grid draws its empty row.
    bool showsPlaceholderRow() const;
    // Rows the grid shows when it fills its screen's height.
    int rowsOnScreen() const;

    // The column definitions (DBGridColumns.cpp). Clearing them gives the
    // default layout back.
    const ColumnLayout &columnDefinitions() const;
    void clearColumns();
    int addColumn(); // returns its index
    void setColumnFieldName(int column, const QString &fieldName);
    void setColumnVisible(int column, bool visible);

    // The selected block as tab-separated text and an HTML table, to the
    // clipboard (GridClipboard.cpp): visible columns in the grid's order.
    void copySelection(bool withTitles);
    // The whole result, every row read first, as CSV with the titles. An
    // empty text when written; else why not, and no file is left half written.
    QString exportCsv(const QString &path);
    // Asks for a file and exports to it; a failure goes to the error report.
    void exportCsvAsked();
    // The current cell set to NULL, when its column takes changes and NULL.
    bool setCurrentNull();
    bool currentCellTakesNull() const;
    // The grid's context menu, for the cell under the mouse (GridMenu.cpp).
    QMenu *makeContextMenu(QWidget *parent);

    void doItemsLayout() override; // held while millions of rows arrive (ArrivalPacer)
    void selectAll() override;     // in a window: every row of the result

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyboardSearch(const QString &) override {} // typing edits; it never jumps to another row
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Selection;
    class CellDelegate;

    // What a key does in the grid, from the table in keyPressEvent.
    enum class KeyAction { OpenEditor, CancelRow, InsertRow, DeleteRow, DownOrAppend, TabForward, TabBackward,
                           FirstRow, LastRow, Copy, CopyWithTitles, SetNull };
    enum class Handled { Yes, No, PassOn }; // PassOn: to the parent, so that Tab leaves the grid
    Handled perform(KeyAction action);

    data::RowEditor *editor() const;
    // The grid row being edited, or -1.
    int editingRow() const;
    void titleClicked(int column);
    void showSortMark();
    void readWholeResult();
    struct Block; // the cells to copy (GridClipboard.cpp)
    Block selectedBlock() const;
    Block wholeResult() const;
    QList<QStringList> textOf(const Block &block, bool withTitles) const;
    // Why typing (or a NULL) cannot change the cell, shown at the cell.
    void explainReadOnly(const QModelIndex &cell, bool forNull = false);
    bool hasRows() const;
    void report(const QString &message) const;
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
    void updateIndicator();

    // The window over millions of rows (DBGridWindow.cpp); rows given are
    // the whole result's.
    void setUpWholeBar();
    void placeWholeBar();
    void syncWholeBar();
    void followWindowScroll();
    bool windowMustMove(int top) const;
    void scrollWholeTo(int top);
    void moveWindowTo(int start, int takeCurrentTo);
    bool goToWholeRow(int row, int column);
    bool isLastRow(int row) const; // of the whole result; row is the model's

    template <typename F> void changeLayout(F &&change);
    void layoutApplied(bool newResult);
    void applyColumn(int column);
    void keepCurrent(int row, int column);
    int visibleColumnNear(int column) const;
    int defaultWidth(int column) const;
    int titleWidth(int column) const;
    void sizeShownColumns();
    void columnResized(int column, int oldSize, int newSize);
    void columnMoved(int logical, int oldVisual, int newVisual);

    GridModel *model_ = nullptr;
    RecordIndicator *indicator_;
    ArrivalPacer *pacer_;
    std::function<bool()> confirmDelete_;
    std::function<void(const QString &)> reportError_;
    // The grid itself sizes or moves columns: not the user's drag.
    bool sizingColumns_ = false;
    // Columns out of sight keep their title's width until they show: the
    // width from their rows is measured then (DBGridColumns.cpp).
    std::vector<bool> widthFromTitle_;
    // A post is under way, and perhaps its error box: the current cell stays.
    bool posting_ = false;
    // The mouse went down on the current cell: a click there opens the editor.
    bool pressedOnCurrent_ = false;
    // Ctrl+End waits for the rest of the result, then goes to its last row.
    bool goingToEnd_ = false;
    int endColumn_ = 0;
    QScrollBar *wholeBar_ = nullptr;
    // The grid moves the window: the view's scrolling and selecting meanwhile are its own.
    bool movingWindow_ = false;
    // Ctrl+A in a window: the selection stands for every row.
    bool wholeSelected_ = false;
};
