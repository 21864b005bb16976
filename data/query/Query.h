#pragma once
#include "data/query/Result.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace data {

class Connection;

// A query on the connection: SQL lines, open or closed, and while open its
// result. Opening runs the statement; failures throw DatabaseError (or
// NoRowSetError for a statement that ran but gave no rows).
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Connection *connection, QObject *parent = nullptr);
    ~Query() override;

    // Changing the SQL lines closes the query and sets the command text anew.
    void clearSql();
    void addSql(const QString &line);
    QString sqlText() const; // every line followed by CR LF

    void open();
    // Does nothing, and raises nothing, when already closed. Throws
    // DatabaseError, leaving the query open, while a row is being edited:
    // the caller posts or cancels it first.
    void close();
    bool isOpen() const { return result_ != nullptr; }
    // Drops the result without the after-close event, a row being edited
    // with it: the window goes, and its connection after it.
    void discard();
    // Rows the first read brings at the least: a screenful of the largest
    // grid that shows the result. Short rows bring more.
    void setFirstScreenRows(std::size_t rows) { firstScreenRows_ = rows; }
    // Asked, on this thread, whether to keep a statement that swept a
    // table (Backend::execute); without it such a statement is kept.
    using ConfirmSweep = std::function<bool(const std::vector<Sweep> &)>;
    void setConfirmSweep(ConfirmSweep confirm) { confirmSweep_ = std::move(confirm); }

    int fieldCount() const { return result_ ? result_->fieldCount() : 0; }
    QString fieldName(int index) const;
    Result *result() const { return result_.get(); }
    Connection *connection() const { return connection_; }

signals:
    // Around every change of the result, for the data source; before the
    // after-open and after-close events.
    void resultAboutToChange();
    void resultChanged();
    void afterOpen();
    void afterClose();

private:
    void sqlChanged();
    [[noreturn]] void settleSweep(const Execution &execution);

    Connection *connection_;
    QStringList sql_;
    QString commandText_;
    std::size_t firstScreenRows_ = 64;
    ConfirmSweep confirmSweep_;
    std::unique_ptr<Result> result_;
};

} // namespace data
