#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class DBGrid;

// Taking cells out of the grid: the selected block to the clipboard as
// tab-separated text and an HTML table, the whole result to a CSV file.
// Visible columns go in the grid's order; rows beyond the grid's row range
// come along as any other.
class GridClipboard {
public:
    explicit GridClipboard(DBGrid *grid) : grid_(grid) {}

    void copySelection(bool withTitles) const;
    // The whole result, the rest read meanwhile, as CSV with the titles,
    // written as the rows come. An empty text when written; else why not,
    // and no file is left half written.
    QString exportCsv(const QString &path) const;
    // Asks for a file and exports to it; a failure goes to the error report.
    void exportCsvAsked() const;

private:
    struct Block {
        int top = 0; // grid rows
        int bottom = -1;
        QList<int> columns; // grid columns, visible ones, in the grid's order
    };
    Block selectedBlock() const;
    Block wholeResult() const;
    QList<int> inGridOrder(QList<int> columns) const;

    DBGrid *grid_;
};
