#pragma once
#include <QHeaderView>

namespace data { class DataSource; }

// The narrow column left of the grid's rows that marks the current record,
// and the row being edited: an I-beam for a changed row, '*' for a new one.
// Which row is being edited it reads from the result's row editor.
class RecordIndicator : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kWidth = 11;
    enum class Mark { None, Current, Edit, Insert };

    explicit RecordIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    void setDataSource(const data::DataSource *source) { source_ = source; }
    void setCurrentRow(int row); // -1 for none
    Mark markOf(int row) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateRow(int row);

    const data::DataSource *source_ = nullptr;
    int currentRow_ = -1;
};
