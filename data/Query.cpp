#include "data/Query.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/FieldNames.h"

namespace data {

namespace {
// Enough rows for the first screen of a maximised grid.
constexpr std::size_t kFirstBatch = 256;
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
        throw DatabaseError("The SQL text holds a NUL character");
    connection_->ensureOpen();
    Execution execution = connection_->backend().execute(commandText_.toStdString());
    if (!execution.cursor)
        throw NoRowSetError(execution.rowsAffected);
    std::vector<std::string> names;
    for (const ColumnInfo &c : execution.cursor->columns())
        names.push_back(c.name);
    auto result = std::make_unique<Result>(std::move(execution.cursor), uniqueFieldNames(names), *connection_);
    result->fetch(kFirstBatch);

    emit resultAboutToChange();
    result_ = std::move(result);
    emit resultChanged();
    emit afterOpen();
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
