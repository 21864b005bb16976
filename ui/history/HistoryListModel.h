#pragma once
#include "data/history/HistoryEntry.h"

#include <QAbstractTableModel>

#include <vector>

// The history box's list: one row an entry, newest first, telling when,
// where, how it ended and the start of its text.
class HistoryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { When, Database, Outcome, Duration, Rows, Text, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(std::vector<data::HistoryEntry> entries);
    const data::HistoryEntry &entry(int row) const { return entries_[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString outcomeText(data::HistoryOutcome outcome);

private:
    std::vector<data::HistoryEntry> entries_;
};
