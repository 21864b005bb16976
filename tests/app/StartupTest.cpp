/*
 * Tests how the program starts and ends: reading its arguments, finding or making the default
 * database, telling whether the desktop offers a file chooser, and closing the database on a
 * signal. Most tests call one function directly and compare what it returns. Those that need files
 * lay out a temporary folder tree first and pass its paths in, so they work on that tree and not
 * on the user's own folders. Only the signal test starts the real program, as a separate process.
 */
#include "app/CommandLine.h"
#include "app/DefaultDatabase.h"
#include "app/DesktopDialogs.h"
#include "tests/support/SqliteScalar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// A folder laid out as an installed program: usr/bin and usr/share/orderquery
// with the given sample script; the user's data folder beside it.
struct Installed {
    // Takes the script as bytes so that a test can install a broken one. A failure here is fatal
    // because a check macro would only leave this constructor, and the test would go on with a
    // half-made tree.
    explicit Installed(const QByteArray &script)
    {
        QDir(dir.path()).mkpath(QStringLiteral("usr/bin"));
        QDir(dir.path()).mkpath(QStringLiteral("usr/share/orderquery"));
        QFile file(dir.filePath(QStringLiteral("usr/share/orderquery/order.sql")));
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
            qFatal("cannot write the sample script");
    }
    QString bin() const { return dir.filePath(QStringLiteral("usr/bin")); }
    // Only the path is given: the constructor does not make this folder, so a test that expects a
    // database here also tests that the missing folders are made.
    QString dataHome() const { return dir.filePath(QStringLiteral("home/.local/share")); }
    QString database() const { return dataHome() + QStringLiteral("/orderquery/ORDER.db"); }

    // Removes the whole tree when the struct goes, so an Installed must outlive each use of the
    // paths it gave out.
    QTemporaryDir dir;
};

QByteArray sampleScript()
{
    QFile file(QStringLiteral(ORDERQUERY_SAMPLE_SCRIPT));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the sample script");
    return file.readAll();
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot with the _data ending first, then the slot of the same name once for
    // each row.
    void commandLine_data();
    void commandLine();
    void readOnlyOption_data();
    void readOnlyOption();
    void helpNamesTheDefaultDatabase();
    void buildFolderKeepsItsOwnDatabase();
    void installedProgramMakesTheUsersDatabase();
    void existingDatabaseIsNeverReplaced();
    void failedScriptLeavesNoFile();
    void unwritableDataFolderIsReported();
    void terminationSignalClosesTheDatabaseCleanly();
    void desktopFileChooser_data();
    void desktopFileChooser();
};

void StartupTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An absent database cannot be a QString, so "-" stands for it; the test maps the empty
    // optional to the same text.
    QTest::addColumn<QString>("database"); // "-" for none
    QTest::addColumn<QStringList>("qtArguments");
    QTest::addColumn<int>("exitStatus");   // -1: the program goes on
    QTest::addColumn<QString>("message");  // what the message starts with

    const QString usage = QStringLiteral("用法：orderquery [選項] [--] [資料庫]\n");
    const QString none = QStringLiteral("-");
    const QStringList noQt;
    QTest::newRow("nothing") << QStringList{} << none << noQt << -1 << QString();
    QTest::newRow("file") << QStringList{"shop.db"} << "shop.db" << noQt << -1 << QString();
    QTest::newRow("uri") << QStringList{"postgresql://me@db/orders"} << "postgresql://me@db/orders" << noQt << -1 << QString();
    QTest::newRow("keywords") << QStringList{"host=db dbname=orders"} << "host=db dbname=orders" << noQt << -1 << QString();
    // After -- each argument is a database name, even one spelled like an option of the program or
    // of Qt, as the next two rows show.
    QTest::newRow("dash file after --") << QStringList{"--", "-old.db"} << "-old.db" << noQt << -1 << QString();
    QTest::newRow("option name after --") << QStringList{"--", "--help"} << "--help" << noQt << -1 << QString();
    QTest::newRow("Qt option name after --") << QStringList{"--", "-style"} << "-style" << noQt << -1 << QString();
    QTest::newRow("--help") << QStringList{"--help"} << none << noQt << 0 << usage;
    QTest::newRow("-h") << QStringList{"-h"} << none << noQt << 0 << usage;
    QTest::newRow("--version") << QStringList{"--version"} << none << noQt << 0
                               << QStringLiteral("orderquery " ORDERQUERY_VERSION "\n");
    // A mistake gives status 2 and a message of two parts, the complaint first and then the usage
    // line. Asking for help gives status 0 and begins with the usage line itself.
    QTest::newRow("unknown long") << QStringList{"--bogus"} << none << noQt << 2 << QStringLiteral("orderquery: 無此選項 --bogus\n" ) + usage;
    QTest::newRow("unknown short") << QStringList{"-x", "shop.db"} << none << noQt << 2 << QStringLiteral("orderquery: 無此選項 -x\n") + usage;
    QTest::newRow("dash file without --") << QStringList{"-old.db"} << none << noQt << 2 << QStringLiteral("orderquery: 無此選項 -old.db\n") + usage;
    QTest::newRow("two databases") << QStringList{"a.db", "b.db"} << none << noQt << 2
                                   << QStringLiteral("orderquery: 只能指定一個資料庫，多出了 b.db\n") + usage;
    // Qt's own options go to Qt, the database stays the program's.
    QTest::newRow("-platform") << QStringList{"-platform", "offscreen", "shop.db"} << "shop.db"
                               << QStringList{"-platform", "offscreen"} << -1 << QString();
    // Qt's options come out in one form whatever was typed: --platform loses a dash here, and
    // -style=fusion below becomes the two arguments -style and fusion.
    QTest::newRow("--platform") << QStringList{"--platform", "offscreen"} << none
                                << QStringList{"-platform", "offscreen"} << -1 << QString();
    QTest::newRow("-style=") << QStringList{"shop.db", "-style=fusion"} << "shop.db"
                             << QStringList{"-style", "fusion"} << -1 << QString();
    QTest::newRow("-reverse and a file") << QStringList{"-reverse", "--", "-old.db"} << "-old.db"
                                         << QStringList{"-reverse"} << -1 << QString();
    // The value is missing because the arguments end here. The program must report this itself and
    // pass nothing on to Qt.
    QTest::newRow("Qt option without its value") << QStringList{"-platform"} << none << noQt << 2
                                                 << QStringLiteral("orderquery: 選項 -platform 少了它的值\n") + usage;
}

void StartupTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, database);
    QFETCH(QStringList, qtArguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, message);

    // The first element is the program's own path, as in argv, and is not taken for a database.
    // The second parameter is the default database's path, which must not turn up in line.database
    // when no database was named.
    const CommandLine line =
        parseCommandLine(QStringList{QStringLiteral("/usr/bin/orderquery")} + arguments, QStringLiteral("/home/u/ORDER.db"));
    QCOMPARE(line.exitStatus.value_or(-1), exitStatus);
    QCOMPARE(line.database.value_or(QStringLiteral("-")), database);
    QCOMPARE(line.qtArguments, qtArguments);
    QVERIFY2(line.message.startsWith(message), qPrintable(line.message));
    // Every text starts with the empty string, so the check above would let an unexpected message
    // through in rows that expect none. Comparing the emptiness of both closes that gap.
    QCOMPARE(line.message.isEmpty(), message.isEmpty());
}

void StartupTest::readOnlyOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("none") << QStringList{"shop.db"} << false;
    QTest::newRow("-r") << QStringList{"-r", "shop.db"} << true;
    QTest::newRow("--read-only after the file") << QStringList{"shop.db", "--read-only"} << true;
    // The same word as in the row above, but after -- it names a file, so the option stays off.
    QTest::newRow("after --, a file") << QStringList{"--", "--read-only"} << false;
}

void StartupTest::readOnlyOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, readOnly);
    const CommandLine line =
        parseCommandLine(QStringList{QStringLiteral("/usr/bin/orderquery")} + arguments, QStringLiteral("/home/u/ORDER.db"));
    QVERIFY(!line.exitStatus);
    QCOMPARE(line.readOnly, readOnly);
    // Shows that the option did not swallow the file name, on whichever side of it the name stood.
    QVERIFY(line.database);
}

// The help is the program's language throughout and says where the default
// database lies; the usage line is the one the man page gives.
void StartupTest::helpNamesTheDefaultDatabase()
{
    const CommandLine line = parseCommandLine({QStringLiteral("orderquery"), QStringLiteral("--help")},
                                              QStringLiteral("/home/u/.local/share/orderquery/ORDER.db"));
    QVERIFY2(line.message.contains(QStringLiteral("未指定時開啟 /home/u/.local/share/orderquery/ORDER.db\n")),
             qPrintable(line.message));
    // Words from the English help that Qt's own command line parser writes; finding one would mean
    // that its text got into the message.
    for (const char *english : {"Usage", "Options", "Arguments", "Displays"})
        QVERIFY2(!line.message.contains(QLatin1String(english)), english);
    QVERIFY(line.message.contains(QStringLiteral("\n選項：\n")));

    QFile manPage(QStringLiteral(ORDERQUERY_MAN_PAGE));
    QVERIFY(manPage.open(QIODevice::ReadOnly));
    // The synopsis in roff: .B orderquery, .RI [ 選項 ] …
    const QString roff = QString::fromUtf8(manPage.readAll());
    // The man page's synopsis and usageLine() are two separate texts, each compared with its own
    // literal here. A change to the usage must be made in both, and in both literals.
    QVERIFY(roff.contains(QStringLiteral(".SH SYNOPSIS\n.B orderquery\n.RI [ 選項 ]\n.RB [ \\-\\- ]\n.RI [ 資料庫 ]\n")));
    QCOMPARE(usageLine(), QStringLiteral("用法：orderquery [選項] [--] [資料庫]"));
}

void StartupTest::buildFolderKeepsItsOwnDatabase()
{
    QTemporaryDir build;
    const QString dataHome = build.filePath(QStringLiteral("home"));
    // The first argument stands for the folder the program lies in. Here it is an empty folder
    // with no installed layout around it, so the database belongs right inside it.
    const DefaultDatabase database = defaultDatabase(build.path(), dataHome);
    QCOMPARE(database.path, build.filePath(QStringLiteral("ORDER.db")));
    QCOMPARE(database.failure, QString());
    // The data folder did not exist before the call, so its absence shows that nothing was made
    // there.
    QVERIFY(!QFileInfo::exists(dataHome));
}

void StartupTest::installedProgramMakesTheUsersDatabase()
{
    const Installed installed(sampleScript());
    const DefaultDatabase database = defaultDatabase(installed.bin(), installed.dataHome());
    QCOMPARE(database.failure, QString());
    QCOMPARE(database.path, installed.database());
    // Nothing but the file itself: no partial copy, no journal.
    QCOMPARE(QDir(installed.dataHome() + QStringLiteral("/orderquery")).entryList(QDir::Files), QStringList{"ORDER.db"});
    // Counts the INSERT statements that begin a line. This equals the number of rows only while
    // the script puts each one on a line of its own and gives it a single row.
    const int orders = int(sampleScript().count("\nINSERT INTO 訂單 "));
    // Without this, a script whose INSERT lines are spelled otherwise would count as 0 and could
    // match an empty table.
    QVERIFY(orders > 0);
    QCOMPARE(sqliteScalar(database.path, "SELECT count(*) FROM 訂單"), QString::number(orders));
    // Written for SQLite: the keys are the engine's own.
    QCOMPARE(sqliteScalar(database.path, "SELECT type FROM pragma_table_info('訂單') WHERE pk = 1"), QStringLiteral("INTEGER"));
}

void StartupTest::existingDatabaseIsNeverReplaced()
{
    const Installed installed(sampleScript());
    QDir().mkpath(installed.dataHome() + QStringLiteral("/orderquery"));
    QFile mine(installed.database());
    QVERIFY(mine.open(QIODevice::WriteOnly));
    // Not an SQLite database on purpose: opening it as one and running the script would fail, and
    // writing a new file over it would change the bytes compared below.
    mine.write("the user's own");
    mine.close();

    const DefaultDatabase database = defaultDatabase(installed.bin(), installed.dataHome());
    QCOMPARE(database.failure, QString());
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("the user's own"));
}

void StartupTest::failedScriptLeavesNoFile()
{
    // The first two statements succeed and the third fails, so the failure comes when there is
    // already a table with a row to throw away.
    const Installed installed("CREATE TABLE 訂單 (x INTEGER); INSERT INTO 訂單 VALUES (1); INSERT INTO nowhere VALUES (2);");
    const DefaultDatabase database = defaultDatabase(installed.bin(), installed.dataHome());
    // The path is given even on failure, so the caller can name the file that could not be made.
    QCOMPARE(database.path, installed.database());
    QVERIFY2(database.failure.contains(QStringLiteral("no such table: nowhere")), qPrintable(database.failure));
    // Listing a folder that does not exist also gives an empty list, so this holds whether or not
    // the folder itself was left behind.
    QCOMPARE(QDir(installed.dataHome() + QStringLiteral("/orderquery")).entryList(QDir::Files), QStringList());
}

void StartupTest::unwritableDataFolderIsReported()
{
    const Installed installed(sampleScript());
    // A file where the data folder should be: no folder can be made there.
    QDir().mkpath(QFileInfo(installed.dataHome()).path());
    QFile blocker(installed.dataHome());
    // Opening for writing creates the empty file. Taking away write permission instead would not
    // stop a test run as root, while a file in the folder's place stops everyone.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const DefaultDatabase database = defaultDatabase(installed.bin(), installed.dataHome());
    QCOMPARE(database.path, installed.database());
    QVERIFY2(database.failure.contains(installed.dataHome()), qPrintable(database.failure));
}

// kill, a logout: the program ends as when its window closes, and SQLite's
// last connection folds its write-ahead log back and removes it.
void StartupTest::terminationSignalClosesTheDatabaseCleanly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // WAL mode is stored in the database file, so the program gets it on opening without asking
    // for it.
    QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE 訂單 (x); INSERT INTO 訂單 VALUES (1);", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    // As the last connection, this one removes its -wal and -shm files on closing. A -shm file
    // seen later therefore comes from the program.
    sqlite3_close(db);
    QProcess program;
    program.start(QStringLiteral(ORDERQUERY_PROGRAM), {path});
    QVERIFY(program.waitForStarted());
    // Waits until the program really has the database in use. A signal sent right after the start
    // could arrive before there is anything to close, and the test would show nothing.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + QStringLiteral("-shm")), 20000);
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    // QProcess reports a process killed by a signal's default action as CrashExit, so this shows
    // that the program caught the signal and ended by itself. The exit code means something only
    // after that.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
}

void StartupTest::desktopFileChooser_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("service");  // the portal's D-Bus service is installed
    QTest::addColumn<QString>("backend"); // a backend's Interfaces= line, empty for none
    QTest::addColumn<bool>("chooser");

    const QString files = QStringLiteral("org.freedesktop.impl.portal.FileChooser;org.freedesktop.impl.portal.AppChooser;");
    QTest::newRow("GNOME with its portal") << "GNOME" << true << files << true;
    // The backend file written by the test says UseIn=gnome, yet KDE is expected to have a chooser
    // too: that line does not decide.
    QTest::newRow("KDE with its portal") << "KDE" << true << files << true;
    QTest::newRow("no desktop session") << QString() << true << files << false;
    QTest::newRow("no portal service") << "GNOME" << false << files << false;
    QTest::newRow("no backend") << "XFCE" << true << QString() << false;
    // A backend is installed, but its Interfaces= line lacks FileChooser, so finding some .portal
    // file is not enough.
    QTest::newRow("a backend without a file chooser")
        << "XFCE" << true << "org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.Settings;" << false;
}

void StartupTest::desktopFileChooser()
{
    QFETCH(QString, desktop);
    QFETCH(bool, service);
    QFETCH(QString, backend);
    QFETCH(bool, chooser);

    QTemporaryDir data;
    const QDir root(data.path());
    // Returns its result instead of checking it, because QVERIFY leaves the function with a plain
    // return, which a lambda returning bool cannot have. The file is flushed and closed when it
    // goes out of scope.
    const auto write = [&root](const QString &path, const QByteArray &text) {
        root.mkpath(QFileInfo(root.filePath(path)).path());
        QFile file(root.filePath(path));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    if (service)
        QVERIFY(write(QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service"),
                      "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\n"));
    if (!backend.isEmpty())
        QVERIFY(write(QStringLiteral("xdg-desktop-portal/portals/some.portal"),
                      "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.some\nInterfaces=" + backend.toUtf8() +
                          "\nUseIn=gnome\n"));
    // Another data folder holds nothing of it.
    QTemporaryDir other;
    // The empty folder comes first in the list, so the search has to go on to the next one to find
    // the service and the backend.
    QCOMPARE(desktopHasFileChooser(desktop, {other.path(), data.path()}), chooser);
}

// No application object is made here: the functions are called directly, and the window belongs to
// the process that QProcess starts.
QTEST_APPLESS_MAIN(StartupTest)
#include "StartupTest.moc"
