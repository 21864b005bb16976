/*
 * Holds the entries a search found and turns them into the cells, tooltips and titles of a
 * read-only table. setEntries replaces them all at once, and data then formats a cell on each
 * request, leaving the entries unchanged. Negative durations and row counts show as blank cells.
 */
#include "ui/history/HistoryListModel.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

QString durationText(qint64 ms)
{
    // 999 gives "999 ms", 1000 gives "1.0 s" and 90000 gives "90.0 s"; there is no step to
    // minutes.
    if (ms < 0)
        return {};
    if (ms < 1000)
        return QStringLiteral("%1 ms").arg(ms);
    return QStringLiteral("%1 s").arg(double(ms) / 1000, 0, 'f', 1);
}

// One line: the text's line breaks and tabs as blanks.
QString oneLine(const QString &text)
{
    QString line = text;
    // Each character is replaced by one blank, so a CR LF pair becomes two. The entry's own text
    // keeps its breaks, and the tooltip shows them.
    for (QChar &c : line)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar(0))
            c = QLatin1Char(' ');
    return line;
}

} // namespace

void HistoryListModel::setEntries(std::vector<data::HistoryEntry> entries)
{
    // The reset invalidates the views' indexes and selection, so a caller has to select a row
    // again afterwards.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

int HistoryListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Static, so that HistoryBox can measure the longest outcome without an entry.
QString HistoryListModel::outcomeText(data::HistoryOutcome outcome)
{
    switch (outcome) {
    case data::HistoryOutcome::Ran:
        return QStringLiteral("已執行");
    case data::HistoryOutcome::Failed:
        return QStringLiteral("失敗");
    case data::HistoryOutcome::Cancelled:
        return QStringLiteral("已取消");
    case data::HistoryOutcome::Draft:
        return QStringLiteral("未執行的草稿");
    }
    return {};
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    // entry does not check its row, so the range is checked here first.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const data::HistoryEntry &e = entry(index.row());
    if (role == Qt::TextAlignmentRole && (index.column() == Duration || index.column() == Rows))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && (index.column() == Database || index.column() == Text))
        return index.column() == Database ? e.database : e.text;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case When:
        return QDateTime::fromMSecsSinceEpoch(e.atMs).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // "/data/shop.db" shows as "shop.db"; a name without a leading slash is shown unchanged.
    case Database:
        // A file by its name; the tooltip has its path.
        return e.database.startsWith(QLatin1Char('/')) ? QFileInfo(e.database).fileName() : e.database;
    case Outcome:
        return outcomeText(e.outcome);
    case Duration:
        return durationText(e.durationMs);
    case Rows:
        // Zero rows are a real count and show as "0".
        return e.rows < 0 ? QString() : QString::number(e.rows);
    case Text:
        return oneLine(e.text);
    }
    return {};
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles follow the order of the Column enum; a column added there needs its title at the
    // same place here.
    static const char *const titles[ColumnCount] = {"時間", "資料庫", "結果", "耗時", "筆數", "SQL"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
