#pragma once
#include <QHeaderView>

// The narrow column left of the grid's rows that marks the current record,
// and the row being edited: an I-beam for a changed row, '*' for a new one.
class RecordIndicator : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kWidth = 11;
    enum class Mark { None, Current, Edit, Insert };

    explicit RecordIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    void setCurrentRow(int row); // -1 for none
    void setEditRow(int row, bool inserted); // -1 for none
    Mark markOf(int row) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void updateRow(int row);

    int currentRow_ = -1;
    int editRow_ = -1;
    bool inserted_ = false;
};
