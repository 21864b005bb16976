#pragma once
#include "ui/grid/ColumnLayout.h"
#include "ui/grid/GridClipboard.h"
#include "ui/grid/GridEditing.h"
#include "ui/grid/GridFind.h"
#include "ui/grid/GridValueBox.h"

#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

namespace data { class DataSource; }
class GridModel;
class QMenu;
class QScrollBar;
class RecordIndicator;

// The result grid: the data source's rows under the column layout, with a
// title row, the record indicator and lines between cells. Rows are read as
// the view needs them; a result without rows shows one empty row.
//
// Cells are edited in place, one row at a time (GridEditing). The grid's rows
// are the data source's rows, or those rows sorted in memory by a click on a
// column's title (GridModel): rows keep their identity.
//
// Of millions of rows the view holds a row range, which the grid moves as it
// scrolls; a scroll bar of the whole result lies over the view's own.
//
// Cells are selected as one block (Shift with the arrows or a click, a drag,
// the record indicator for whole rows, Ctrl+A); Ctrl+C copies it, Ctrl+Shift+C
// with the titles; the context menu also exports the whole result as CSV and
// sets a cell to NULL (GridClipboard).
//
// Shift+Enter shows the current cell's value whole, to read or change
// (GridValueBox); Ctrl+F, F3 and Shift+F3 find a text in the whole result
// (GridFind).
class DBGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kBlankColumnWidth = 64;

    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(data::DataSource *source);
    RecordIndicator *recordIndicator() const { return indicator_; }
    // How the grid asks before deleting a row, and reports a failure.
    void setConfirmDelete(std::function<bool()> confirm) { editing_.setConfirmDelete(std::move(confirm)); }
    void setReportError(std::function<void(const QString &)> report) { reportError_ = std::move(report); }
    // Loads the fonts the cells, their NULLs and the titles are drawn in, so
    // that the first result does not wait for them.
    void loadFonts() const;

    // Writes the row being edited (GridEditing::post).
    bool postEditing() { return editing_.post(); }
    // True while the result has no rows and the grid draws its empty row.
    bool showsPlaceholderRow() const { return !hasRows(); }
    // Rows the grid shows when it fills its screen's height.
    int rowsOnScreen() const;

    // The column definitions. Clearing them gives the default layout back.
    const ColumnLayout &columnDefinitions() const;
    void clearColumns();
    int addColumn(); // returns its index
    void setColumnFieldName(int column, const QString &fieldName);
    void setColumnVisible(int column, bool visible);

    void copySelection(bool withTitles) { clipboard_.copySelection(withTitles); }
    QString exportCsv(const QString &path) { return clipboard_.exportCsv(path); }
    void exportCsvAsked() { clipboard_.exportCsvAsked(); }
    bool setCurrentNull() { return editing_.setCurrentNull(); }
    bool currentCellTakesNull() const { return editing_.currentCellTakesNull(); }
    void showValueBox() { values_.open(); }
    void openFindBox() { finder_.openBox(); }
    // The grid's context menu, for the cell under the mouse.
    QMenu *makeContextMenu(QWidget *parent);

    void selectAll() override; // in a row range: every row of the result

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
    void inputMethodEvent(QInputMethodEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The grid's parts that edit its rows and take cells out of it.
    friend class GridEditing;
    friend class GridClipboard;
    friend class GridFind;
    friend class GridValueBox;
    class Selection;
    class CellDelegate;

    // What a key does in the grid, from the table in keyPressEvent.
    enum class KeyAction { OpenEditor, CancelRow, InsertRow, DeleteRow, DownOrAppend, TabForward, TabBackward,
                           FirstRow, LastRow, Copy, CopyWithTitles, SetNull, Undo, ShowValue, Find,
                           FindNext, FindPrevious };
    enum class Handled { Yes, No, PassOn }; // PassOn: to the parent, so that Tab leaves the grid
    Handled perform(KeyAction action);
    Handled openEditor();
    Handled downOrAppend();

    bool hasRows() const;
    void report(const QString &message) const;
    void commitEditor(); // the open cell editor's text to its row
    int currentColumn() const;
    // The current cell to that model row, or to that row of the whole grid.
    bool goTo(int row, int column);
    bool goToGridRow(int row, int column);
    bool isLastRow(int row) const; // of the whole grid; row is the model's
    bool tabMove(bool forward);
    void goToEnd();
    void sourceFullyRead();
    void sourceLastRowsRead();
    void sourceLastRowsDropped();
    void titleClicked(int column);
    void showSortMark();
    void readWholeResult();
    void focusMoved(QWidget *old, QWidget *now);
    void updateIndicator();

    // The row range over millions of rows; rows given are the whole grid's.
    void setUpWholeBar();
    void placeWholeBar();
    void syncWholeBar();
    void followScroll();
    bool rangeMustMove(int top) const;
    void scrollWholeTo(int top);
    void moveRangeTo(int start, int takeCurrentTo);

    // The column layout applied to the view's sections.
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
    GridEditing editing_{this};
    GridClipboard clipboard_{this};
    GridValueBox values_{this};
    GridFind finder_{this};
    std::function<void(const QString &)> reportError_;
    QScrollBar *wholeBar_ = nullptr;
    // Columns out of sight keep their title's width until they show: the
    // width from their rows is measured then.
    std::vector<bool> widthFromTitle_;
    // Ctrl+End waits for the rest of the result: then to its last row, in this column.
    std::optional<int> endColumn_;
    // The grid sizes or moves columns itself: not the user's drag.
    bool sizingColumns_ = false;
    // The mouse went down on the current cell: a click there opens the editor.
    bool pressedOnCurrent_ = false;
    // The grid moves the range: the view's scrolling and selecting meanwhile are its own.
    bool movingRange_ = false;
    // Ctrl+A over a row range: the selection stands for every row.
    bool wholeSelected_ = false;
};
