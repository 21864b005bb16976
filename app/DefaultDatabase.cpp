#include "app/DefaultDatabase.h"

#include "data/DatabaseError.h"
#include "data/engines/SampleDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

DefaultDatabase defaultDatabase(const QString &executableDir, const QString &dataHome)
{
    const QString databaseName = QStringLiteral("ORDER.db");
    const QFileInfo script(QDir(executableDir).filePath(QStringLiteral("../share/orderquery/order.sql")));
    if (!script.isFile())
        return {QDir(executableDir).filePath(databaseName), {}};

    const QString folder = QDir(dataHome).filePath(QStringLiteral("orderquery"));
    DefaultDatabase database{QDir(folder).filePath(databaseName), {}};
    if (QFileInfo::exists(database.path))
        return database;
    if (!QDir().mkpath(folder)) {
        database.failure = QStringLiteral("無法建立資料夾 %1").arg(folder);
        return database;
    }
    try {
        data::makeSqliteDatabase(data::readSampleScript(QFile::encodeName(script.filePath()).toStdString(), false),
                                 QFile::encodeName(database.path).toStdString());
    } catch (const data::DatabaseError &e) {
        database.failure = QString::fromStdString(e.what());
    }
    return database;
}
