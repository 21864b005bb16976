// Where the window opens on screens of some sizes at some scale factors: the
// program itself on Qt's offscreen platform, given the screen through
// -platform (a Qt option on its command line) and the scale through
// QT_SCALE_FACTOR; a plugin of the test reports the window's place.
#include "ui/Unit1.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

QRect reported(const QByteArray &output, const char *what)
{
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith(QByteArray(what) + ": "))
            continue;
        const QList<QByteArray> n = line.mid(qstrlen(what) + 2).split(' ');
        if (n.size() == 4)
            return QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    }
    return {};
}

} // namespace

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void windowOpensWhollyOnTheScreen_data();
    void windowOpensWhollyOnTheScreen();
    void placeWithin_data();
    void placeWithin();
};

void PlacementTest::windowOpensWhollyOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen"); // in device pixels
    QTest::addColumn<QString>("scale");
    for (const QSize screen : {QSize(1920, 1080), QSize(1600, 1000), QSize(1366, 768), QSize(1280, 800), QSize(800, 600)})
        for (const char *scale : {"1", "1.25", "1.5", "2"})
            QTest::addRow("%dx%d at %s", screen.width(), screen.height(), scale) << screen << QString::fromLatin1(scale);
}

void PlacementTest::windowOpensWhollyOnTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("t.db"));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE 訂單 (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"logicalDpi\": 96, \"dpr\": 1}]}")
                   .arg(screen.width())
                   .arg(screen.height())
                   .toUtf8());
    file.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ORDERQUERY_TEST_PLUGINS));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("orderqueryplacement"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORDERQUERY_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + config, database});
    QVERIFY(program.waitForFinished(60000));
    const QByteArray output = program.readAllStandardOutput();
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());

    const QRect frame = reported(output, "frame");
    const QRect client = reported(output, "client");
    const QRect available = reported(output, "available");
    QVERIFY2(frame.isValid() && client.isValid(), output.constData());
    // The screen as the window sees it, in device-independent pixels.
    QCOMPARE(available.size(), (QSizeF(screen) / scale.toDouble()).toSize());
    QVERIFY2(available.contains(frame), output.constData());

    const QSize design(688, 453);
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect atDesign(QPoint(192, 214), design.grownBy(margins));
    if (available.contains(atDesign))
        QCOMPARE(frame, atDesign); // the design's place and size
    // The design's size where the screen holds it (its outer size with the
    // design's frame, which stands in for one not known before the window
    // shows); else as large as the screen less that frame.
    if (available.width() >= 696)
        QCOMPARE(client.width(), design.width());
    else
        QVERIFY2(client.width() >= available.width() - 8, output.constData());
    if (available.height() >= 480)
        QCOMPARE(client.height(), design.height());
    else
        QVERIFY2(client.height() >= available.height() - 27, output.constData());
}

void PlacementTest::placeWithin_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    const QRect design(192, 214, 696, 480);
    QTest::newRow("fits") << QRect(0, 0, 1920, 1080) << design;
    QTest::newRow("too low") << QRect(0, 0, 1066, 666) << QRect(192, 186, 696, 480);
    QTest::newRow("too far right and low") << QRect(0, 0, 800, 500) << QRect(104, 20, 696, 480);
    QTest::newRow("panel above") << QRect(0, 300, 1920, 780) << QRect(192, 300, 696, 480);
    QTest::newRow("smaller than the window") << QRect(0, 0, 640, 400) << QRect(0, 0, 640, 400);
    QTest::newRow("second screen's space") << QRect(1920, 0, 1280, 720) << QRect(1920, 214, 696, 480);
}

void PlacementTest::placeWithin()
{
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(ui::placeWithin(QRect(192, 214, 696, 480), available), placed);
}

QTEST_APPLESS_MAIN(PlacementTest)
#include "PlacementTest.moc"
