/*
 * Finds the default database and the history file, and makes the database from the sample script
 * the first time an installed program needs it. Whether the script is there decides the place, and
 * the path and the making ask the same helper, so they agree on it.
 */
#include "app/DefaultDatabase.h"

#include "data/DatabaseError.h"
#include "data/engines/SampleDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kDatabaseName = QStringLiteral("ORDER.db");

QFileInfo sampleScript(const QString &executableDir)
{
    return QFileInfo(QDir(executableDir).filePath(QStringLiteral("../share/orderquery/order.sql")));
}

QString userFolder(const QString &dataHome) { return QDir(dataHome).filePath(QStringLiteral("orderquery")); }

} // namespace

QString defaultDatabasePath(const QString &executableDir, const QString &dataHome)
{
    if (!sampleScript(executableDir).isFile())
        return QDir(executableDir).filePath(kDatabaseName);
    return QDir(userFolder(dataHome)).filePath(kDatabaseName);
}

QString historyPath(const QString &dataHome)
{
    return QDir(userFolder(dataHome)).filePath(QStringLiteral("history.db"));
}

DefaultDatabase defaultDatabase(const QString &executableDir, const QString &dataHome)
{
    const QFileInfo script = sampleScript(executableDir);
    DefaultDatabase database{defaultDatabasePath(executableDir, dataHome), {}};
    if (!script.isFile())
        return database;

    const QString folder = userFolder(dataHome);
    // An existing file is returned before anything is created, which keeps the user's changes.
    if (QFileInfo::exists(database.path))
        return database;
    if (!QDir().mkpath(folder)) {
        database.failure = QStringLiteral("無法建立資料夾 %1").arg(folder);
        return database;
    }
    // A failure becomes text beside the path, so the caller can report both and still go on with
    // that path.
    try {
        data::makeSqliteDatabase(data::readSampleScript(QFile::encodeName(script.filePath()).toStdString(), false),
                                 QFile::encodeName(database.path).toStdString());
    } catch (const data::DatabaseError &e) {
        database.failure = QString::fromStdString(e.what());
    }
    return database;
}
