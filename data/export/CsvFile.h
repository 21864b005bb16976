#pragma once
#include "data/export/SaveFile.h"

#include <QByteArray>
#include <QString>

#include <string_view>

namespace data {

struct CellView;

// A CSV file written as its rows come, a megabyte at a time, never the whole
// text in memory: the bytes tabletext::csvFileBytes gives for the same cell
// texts (a byte-order mark, RFC 4180 quoting, each value as exactText).
class CsvFile {
public:
    explicit CsvFile(const QString &path);

    void addText(const QString &text); // a title, or what was typed over a value
    void addCell(const CellView &cell);
    void endRow();
    bool failed() const { return file_.failed(); }
    // Empty when all is written and in place; else the message for the user.
    QString finish();

private:
    void addField(std::string_view utf8);

    SaveFileStream file_;
    QByteArray buffer_;
    QByteArray cell_;
    bool rowBegun_ = false;
};

} // namespace data
