#pragma once
#include <QDialog>

class HistoryListModel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace data {
class History;
}

// Ctrl+R's box: the history, newest first, narrowed as a part of the text is
// typed into its search field (Chinese as any other). Enter or a double
// click chooses the entry, which goes into the editor without running;
// Esc closes it.
class HistoryBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMostShown = 10000;
    static constexpr int kPreviewLength = 300;

    HistoryBox(data::History *history, QWidget *parent);

signals:
    void chosen(qint64 id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void choose();

    data::History *history_;
    QLineEdit *search_;
    QTableView *list_;
    HistoryListModel *model_;
    QPushButton *put_;
    bool searching_ = false; // one search at a time; a change meanwhile asks again
    bool searchAgain_ = false;
};
