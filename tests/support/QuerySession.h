#pragma once
#include "data/work/Connection.h"
#include "data/query/DataSource.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/query/Query.h"
#include "data/editing/RowEditor.h"
#include "tests/support/TestDatabase.h"
#include "ui/grid/CellLook.h"

#include <functional>

// A connection, a query and its data source on a test database, as the
// window wires them, for tests of the data layer without the window.
struct QuerySession {
    data::Connection connection;
    data::Query query;
    data::DataSource source;

    enum class Mode { ReadWrite, ReadOnly };

    // ReadOnly is the session as the window makes it with --read-only.
    explicit QuerySession(const TestDatabase &db, Mode mode = Mode::ReadWrite)
        : connection(data::makeBackend(db.name().toStdString())), query(&connection), source(&query)
    {
        connection.backend().setReadOnly(mode == Mode::ReadOnly);
        connection.open();
    }
    void run(const QString &text)
    {
        query.close();
        query.clearSql();
        query.addSql(text);
        query.open();
    }
    bool type(int row, int column, const QString &text) { return source.setData(source.index(row, column), text); }
    // The open result's row editor.
    data::RowEditor &editor()
    {
        if (!source.editor())
            throw data::DatabaseError(data::messages::kQueryNotOpen);
        return *source.editor();
    }
    // The cell as the grid shows it.
    QString cell(int row, int column) const { return cellLook::shownText(source.index(row, column)); }
};

// The message of what the call throws; empty when it succeeds.
inline QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const data::DatabaseError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
