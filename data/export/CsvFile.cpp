/*
 * Turns cell texts into quoted CSV in a memory buffer and passes it to the save stream in blocks.
 * Fields are added left to right, then endRow closes the row and writes the buffer out once it is
 * large enough. A write error stays in the stream, so rows may still be added after it; finish
 * writes the rest and reports it.
 */
#include "data/export/CsvFile.h"

#include "data/export/ValueText.h"
#include "data/store/RowStore.h"

namespace data {

namespace {
constexpr qsizetype kWriteBytes = 1 << 20;

bool needsQuotes(std::string_view utf8)
{
    for (const char c : utf8)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}
} // namespace

CsvFile::CsvFile(const QString &path) : file_(path)
{
    buffer_.reserve(kWriteBytes + (64 << 10));
    buffer_.append("\xEF\xBB\xBF");
}

void CsvFile::addField(std::string_view utf8)
{
    // The flag, not the buffer, tells a row's first field, so an empty first field still gets its
    // comma.
    if (rowBegun_)
        buffer_.append(',');
    rowBegun_ = true;
    if (!needsQuotes(utf8)) {
        buffer_.append(utf8.data(), qsizetype(utf8.size()));
        return;
    }
    buffer_.append('"');
    for (std::size_t from = 0;;) {
        const std::size_t quote = utf8.find('"', from);
        // Each piece runs through its quote and a second quote follows: a"b goes out as a", then
        // ", then b.
        buffer_.append(utf8.data() + from, qsizetype((quote == std::string_view::npos ? utf8.size() : quote + 1) - from));
        if (quote == std::string_view::npos)
            break;
        buffer_.append('"');
        from = quote + 1;
    }
    buffer_.append('"');
}

void CsvFile::addText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    addField(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void CsvFile::addCell(const CellView &cell)
{
    cell_.clear();
    appendExactUtf8(cell, cell_);
    addField(std::string_view(cell_.constData(), std::size_t(cell_.size())));
}

void CsvFile::endRow()
{
    buffer_.append("\r\n");
    rowBegun_ = false;
    // Tested only between rows, so a longer row is held whole until it ends.
    if (buffer_.size() >= kWriteBytes) {
        file_.write(buffer_);
        buffer_.clear();
    }
}

QString CsvFile::finish()
{
    if (!buffer_.isEmpty())
        file_.write(buffer_);
    buffer_.clear();
    return file_.finish();
}

} // namespace data
