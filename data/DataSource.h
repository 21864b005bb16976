#pragma once
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

namespace data {

class Query;
class Result;
class RowEditor;

// Links a query to the grid: the open result as a table model, rows read in
// batches as the view asks (canFetchMore / fetchMore). When an unfinished
// read keeps other writers off the database, the rest is read in short
// slices between events right after opening.
//
// Edits go to the result's editor, which holds the edit state; this model
// shows its typed texts and follows the rows it adds, removes and rewrites.
// The model's rows are the result's rows.
class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    // True for a cell that holds NULL (as stored, or as set by the user):
    // its display text is empty, so the grid draws it apart.
    static constexpr int IsNullRole = Qt::UserRole + 1;

    explicit DataSource(Query *query, QObject *parent = nullptr);

    Query *query() const { return query_; }
    // The open result's editor; null while the query is closed.
    RowEditor *editor() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The typed text goes to the editor (RowEditor::setText).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Reads the rest in slices between events; fullyRead() when done.
    void readToEnd();
    bool isFullyRead() const;

signals:
    void fullyRead();
    // A read after opening failed; the result ends where it stopped.
    void readFailed(const QString &message);
    // The row at that place started or ended editing, for the record indicator.
    void rowStateChanged(int row);

private:
    void resultAboutToChange();
    void resultChanged();
    void followEditor(RowEditor &editor);
    void readSlice();
    enum class Announce { Now, Periodically };
    void readRows(void (*read)(Result &), Announce when = Announce::Now);
    void announceRows();

    Query *query_;
    int shownRows_ = 0; // rows announced to views; the store runs ahead only while reading in slices
    QTimer sliceTimer_;
    QElapsedTimer announced_; // since views last learnt of new rows
};

} // namespace data
