#include "data/query/Query.h"

#include "data/work/Connection.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/query/FieldNames.h"

#include <algorithm>

namespace data {

namespace {
// The first read is a screenful, and more up to so many rows, or up to so
// many bytes: wide or long rows the screen does not show cost the first
// screen their reading, and so do rows beyond a few screens.
constexpr std::size_t kFirstBatchRows = 64;
constexpr std::size_t kFirstBatchBytes = 64 << 10;
constexpr std::size_t kFirstBatchStep = 16;
} // namespace

Query::Query(Connection *connection, QObject *parent)
    : QObject(parent), connection_(connection)
{
}

// Released with the window: the result goes without the after-close event.
Query::~Query() = default;

void Query::clearSql()
{
    sql_.clear();
    sqlChanged();
}

void Query::addSql(const QString &line)
{
    sql_ << line;
    sqlChanged();
}

void Query::sqlChanged()
{
    close();
    commandText_ = QString::fromStdString(connection_->backend().commandText(sqlText().toStdString()));
}

QString Query::sqlText() const
{
    QString text;
    for (const QString &line : sql_)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString Query::fieldName(int index) const
{
    if (!result_ || index < 0 || index >= result_->fieldCount())
        return {};
    return result_->fieldNames().at(index);
}

void Query::open()
{
    if (result_)
        return;
    // An engine reads the text only up to a NUL: what follows would be
    // dropped without a word, a WHERE clause with it.
    if (commandText_.contains(QChar(0)))
        throw DatabaseError(messages::kNulInSql);
    Execution execution;
    std::unique_ptr<RowStore> firstRows;
    const auto statement = [&] {
        connection_->ensureOpen();
        execution = connection_->backend().execute(commandText_.toStdString());
        if (!execution.cursor && execution.sweeps.empty())
            throw NoRowSetError(execution.rowsAffected);
        if (!execution.cursor)
            return;
        // Long values of the first rows stay as they are: few, and painted first.
        firstRows = std::make_unique<RowStore>(execution.cursor->columns().size());
        Cursor &cursor = *execution.cursor;
        const std::size_t most = std::max(firstScreenRows_, kFirstBatchRows);
        cursor.fetch(*firstRows, firstScreenRows_);
        while (firstRows->rowCount() < most && firstRows->byteCount() < kFirstBatchBytes && !cursor.atEnd())
            cursor.fetch(*firstRows, kFirstBatchStep);
    };
    try {
        connection_->run(WorkKind::Statement, statement);
    } catch (const CancelledError &) {
        // Cancelled as it ended: what waits in its guard is undone.
        if (!execution.sweeps.empty())
            connection_->run(WorkKind::Write, [this] { connection_->backend().endGuarded(false); });
        throw;
    }
    if (!execution.cursor)
        settleSweep(execution);
    std::vector<std::string> names;
    for (const ColumnInfo &c : execution.cursor->columns())
        names.push_back(c.name);
    auto result = std::make_unique<Result>(std::move(execution.cursor), uniqueFieldNames(names), *connection_,
                                           std::move(*firstRows));

    emit resultAboutToChange();
    result_ = std::move(result);
    emit resultChanged();
    emit afterOpen();
}

void Query::discard()
{
    if (!result_)
        return;
    emit resultAboutToChange();
    result_.reset();
    emit resultChanged();
}

// The statement has run and waits in its guard: the user keeps or undoes
// it. Either way it ends as a statement without rows does.
void Query::settleSweep(const Execution &execution)
{
    bool keep = true;
    try {
        keep = !confirmSweep_ || confirmSweep_(execution.sweeps);
    } catch (...) {
        keep = false;
    }
    connection_->run(WorkKind::Write, [&] { connection_->backend().endGuarded(keep); });
    if (!keep)
        throw StatementUndoneError();
    throw NoRowSetError(execution.rowsAffected);
}

void Query::close()
{
    if (!result_)
        return;
    if (!result_->editor().mayClose())
        throw DatabaseError(messages::kRowBeingEditedAtClose);
    emit resultAboutToChange();
    result_.reset();
    emit resultChanged();
    emit afterClose();
}

} // namespace data
