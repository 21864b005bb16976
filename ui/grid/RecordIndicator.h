#pragma once
#include <QHeaderView>

class GridModel;

// The narrow column left of the grid's rows that marks the current record,
// and the row being edited: an I-beam for a changed row, '*' for a new one,
// an 'x' for a row that another connection deleted. A click selects the row.
// Which row is being edited it reads from the result's row editor.
class RecordIndicator : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kWidth = 11;
    enum class Mark { None, Current, Edit, Insert, Gone };

    explicit RecordIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The grid's rows, which may be sorted: the editor's are the source's.
    void setRows(const GridModel *rows) { rows_ = rows; }
    void setCurrentRow(int row); // -1 for none
    Mark markOf(int row) const;
    void setModel(QAbstractItemModel *model) override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateRow(int row);
    void rowsMoved();

    const GridModel *rows_ = nullptr;
    int currentRow_ = -1;
};
