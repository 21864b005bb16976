/*
 * Checks that hideCommandLinePasswords overwrites password bytes where the system reads a
 * process's arguments, while the program still gets the full text through argv. One test passes a
 * hand-made argv and looks at both sides. The other needs a real process, so it starts this same
 * executable with --show-cmdline; main sees that flag, hides, prints both views and returns before
 * any test runs.
 */
#include "app/CommandLineSecrets.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

class CommandLineSecretsTest : public QObject {
    Q_OBJECT
private slots:
    void passwordBytesAreOverwritten_data();
    void passwordBytesAreOverwritten();
    void processCommandLineNoLongerShowsIt();
};

void CommandLineSecretsTest::passwordBytesAreOverwritten_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("shown"); // what the system shows afterwards
    QTest::newRow("uri") << "postgresql://u:sekrit@db/orders" << "postgresql://u:xxxxxx@db/orders";
    QTest::newRow("uri parameter") << "postgres://db/o?password=sekrit" << "postgres://db/o?password=xxxxxx";
    QTest::newRow("keyword") << "host=db password=sekrit dbname=o" << "host=db password=xxxxxx dbname=o";
    // The quotes count as part of the value: 'se krit' is 7 characters and 2 quotes, so nine x.
    QTest::newRow("quoted keyword") << "host=db password='se krit'" << "host=db password=xxxxxxxxx";
    QTest::newRow("option value") << "--database=postgresql://u:sekrit@db/o" << "--database=postgresql://u:xxxxxx@db/o";
    QTest::newRow("no password") << "postgresql://u@db/o" << "postgresql://u@db/o";
    QTest::newRow("sqlite file") << "/home/u/ORDER.db" << "/home/u/ORDER.db";
    // The argument begins as a path, so password= in it belongs to a file name and stays.
    QTest::newRow("file named like a keyword") << "/tmp/password=x.db" << "/tmp/password=x.db";
}

void CommandLineSecretsTest::passwordBytesAreOverwritten()
{
    QFETCH(QString, argument);
    QFETCH(QString, shown);
    QByteArray bytes = argument.toUtf8();
    char program[] = "orderquery";
    char *argv[] = {program, bytes.data(), nullptr};
    // argv[1] starts out pointing into bytes. Where there is a password, both checks below can
    // hold only if the call masks that buffer and leaves argv[1] pointing at a copy.
    hideCommandLinePasswords(2, argv);
    QCOMPARE(QString::fromUtf8(bytes), shown);
    QCOMPARE(QString::fromUtf8(argv[1]), argument); // the program's own copy
}

// The child (this program with --show-cmdline) hides, then prints what the
// system shows and what Qt's arguments() give.
void CommandLineSecretsTest::processCommandLineNoLongerShowsIt()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--show-cmdline", "postgresql://u:sekrit@db/orders"});
    QVERIFY(child.waitForFinished());
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    // Each argument in /proc/self/cmdline ends with a zero byte, which the child turns into a
    // space, hence the one at the end.
    QCOMPARE(lines.value(0), QString("--show-cmdline postgresql://u:xxxxxx@db/orders "));
    QCOMPARE(lines.value(1), QString("postgresql://u:sekrit@db/orders"));
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--show-cmdline") == 0) {
        QCoreApplication app(argc, argv);
        hideCommandLinePasswords(argc, argv);
        std::ifstream in("/proc/self/cmdline");
        std::string shown((std::istreambuf_iterator<char>(in)), {});
        shown = shown.substr(shown.find('\0') + 1); // past the program's path
        for (char &c : shown)
            if (c == '\0')
                c = ' ';
        std::cout << shown << "\n" << app.arguments().at(2).toStdString() << "\n";
        return 0;
    }
    QCoreApplication app(argc, argv);
    CommandLineSecretsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommandLineSecretsTest.moc"
