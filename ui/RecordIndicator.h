#pragma once
#include <QHeaderView>

// The narrow column left of the grid's rows that marks the current record.
class RecordIndicator : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kWidth = 11;

    explicit RecordIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    void setCurrentRow(int row); // -1 for none

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int currentRow_ = -1;
};
