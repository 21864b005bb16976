#pragma once
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace data {

class Query;
class Result;

// Links a query to the grid: the open result as a table model, rows read in
// batches as the view asks (canFetchMore / fetchMore). When an unfinished
// read keeps other writers off the database, the rest is read in short
// slices between events right after opening.
class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSource(Query *query, QObject *parent = nullptr);

    Query *query() const { return query_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    // Reads the rest in slices between events; fullyRead() when done.
    void readToEnd();
    bool isFullyRead() const;

signals:
    void fullyRead();
    // A read after opening failed; the result ends where it stopped.
    void readFailed(const QString &message);

private:
    void resultAboutToChange();
    void resultChanged();
    void readSlice();
    void readRows(const std::function<void(Result &)> &read);

    Query *query_;
    int shownRows_ = 0; // rows announced to views; the store runs ahead only inside readRows
    QTimer sliceTimer_;
};

} // namespace data
