#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QAbstractItemModel;
class QTableView;

// Paints a table of hundreds of thousands of rows and more as rows arrive,
// without long pauses of the window. After rows arrive, Qt's vertical header
// places every row anew on the next paint, layout, or whatever asks where a
// row is: some 9 ms at 10 million rows, on top of taking the rows and
// painting them. While many rows arrive, the cells and the record indicator
// hold their paint and the view its layout; the rows are placed in a turn of
// the event loop of their own, laid out and painted in the next, a few times
// a second (data/query/HugeResults.h). A single row (the editor's) is shown
// at once.
class ArrivalPacer : public QObject {
public:
    explicit ArrivalPacer(QTableView *view);
    // The view's model, after each setModel.
    void follow(QAbstractItemModel *model);
    void setManyRows(int rows) { manyRows_ = rows; }
    bool isHolding() const { return holding_; }
    // The view's layout (doItemsLayout, updateGeometries) asks first: true
    // while holding, and the layout is done when the paint goes on.
    bool defersLayout();
    // Once the rows are placed and the paint goes on: at once when it does.
    // A later call replaces an earlier one still waiting.
    void whenSettled(std::function<void()> settled);

private:
    void rowsArrive(int first, int last);
    void place();
    void resume();
    void hold(bool held);

    QTableView *view_;
    int manyRows_;
    bool holding_ = false;
    bool layoutOwed_ = false;
    QTimer place_;
    QTimer resume_;
    QElapsedTimer sincePaint_;
    std::function<void()> settled_;
};
