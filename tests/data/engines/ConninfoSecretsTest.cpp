#include "data/engines/ConninfoSecrets.h"
#include "data/DatabaseError.h"
#include "data/engines/Backend.h"
#include "tests/support/QuerySession.h"

#include <QTest>

using namespace data;

namespace {

// The string with each password byte as '*'.
QString masked(const std::string &conninfo)
{
    std::string text = conninfo;
    for (const TextSpan &span : passwordSpans(conninfo))
        text.replace(span.begin, span.length, std::string(span.length, '*'));
    return QString::fromStdString(text);
}

} // namespace

class ConninfoSecretsTest : public QObject {
    Q_OBJECT
private slots:
    void passwordAsWritten_data();
    void passwordAsWritten();
    void messagesLoseThePassword_data();
    void messagesLoseThePassword();
    void badConnectionStringIsReportedWithoutItsPassword_data();
    void badConnectionStringIsReportedWithoutItsPassword();
};

void ConninfoSecretsTest::passwordAsWritten_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("masked");
    QTest::addColumn<QString>("named"); // the passwords taken out with their keywords
    const auto row = [](const char *name, const char *conninfo, const char *masked, const char *named) {
        QTest::newRow(name) << QString(conninfo) << QString(masked) << QString(named);
    };
    row("uri", "postgresql://u:sek@host/db", "postgresql://u:***@host/db", "postgresql://u@host/db");
    row("short scheme", "postgres://u:sek@host", "postgres://u:***@host", "postgres://u@host");
    row("uri, user only", "postgresql://u@host/db", "postgresql://u@host/db", "postgresql://u@host/db");
    row("uri, host and port", "postgres://host:5432/db", "postgres://host:5432/db", "postgres://host:5432/db");
    row("uri, ipv6 host", "postgresql://[::1]:5432/db", "postgresql://[::1]:5432/db", "postgresql://[::1]:5432/db");
    row("unencoded @", "postgresql://u:s@k@host/db?user=a@b", "postgresql://u:***@host/db?user=a@b",
        "postgresql://u@host/db?user=a@b");
    row("unencoded /", "postgresql://u:s/k@host/db", "postgresql://u:***@host/db", "postgresql://u@host/db");
    row("unencoded ?", "postgresql://u:s?k@host/db", "postgresql://u:***@host/db", "postgresql://u@host/db");
    row("unclosed bracket", "postgresql://u:pw@[db.example", "postgresql://u:**@[db.example",
        "postgresql://u@[db.example");
    row("uri parameter", "postgresql:///db?host=/tmp&password=sek&sslmode=disable",
        "postgresql:///db?host=/tmp&password=***&sslmode=disable", "postgresql:///db?host=/tmp&sslmode=disable");
    row("uri parameter first", "postgresql://h/db?password=sek&sslmode=disable",
        "postgresql://h/db?password=***&sslmode=disable", "postgresql://h/db?sslmode=disable");
    row("uri parameter alone", "postgresql://h/db?password=sek", "postgresql://h/db?password=***", "postgresql://h/db");
    row("keyword", "host=h password=sek dbname=d", "host=h password=*** dbname=d", "host=h dbname=d");
    row("keyword first", "password=sek host=h", "password=*** host=h", "host=h");
    row("keyword, blanks around =", "host=h password = sek", "host=h password = ***", "host=h");
    row("keyword, quoted", R"(host=h password='s e\'k' dbname=d)", "host=h password=******** dbname=d",
        "host=h dbname=d");
    row("keyword, unclosed quote", "host=h password='sek dbname=d", "host=h password=*************", "host=h");
    row("keyword, unquoted blank", "host=h password=se k dbname=d", "host=h password=*************", "host=h");
    row("no password", "host=h dbname=d", "host=h dbname=d", "host=h dbname=d");
    row("sqlite file", "/home/u/ORDER.db", "/home/u/ORDER.db", "/home/u/ORDER.db");
}

void ConninfoSecretsTest::passwordAsWritten()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, masked);
    QFETCH(QString, named);
    QCOMPARE(::masked(conninfo.toStdString()), masked);
    QCOMPARE(QString::fromStdString(conninfoWithoutPasswords(conninfo.toStdString())), named);
}

void ConninfoSecretsTest::messagesLoseThePassword_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as written") << "postgresql://u:QQ7%40ZZ9@h/db" << "bad QQ7%40ZZ9 here" << "bad *** here";
    QTest::newRow("as libpq reads it") << "postgresql://u:QQ7%40ZZ9@h/db" << "bad QQ7@ZZ9 here" << "bad *** here";
    QTest::newRow("quoted keyword") << "password='QQ7 ZZ9'" << "x QQ7 ZZ9 'QQ7 ZZ9'" << "x *** ***";
    QTest::newRow("no password") << "host=h" << "host h" << "host h";
}

void ConninfoSecretsTest::messagesLoseThePassword()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(withoutPasswords(message.toStdString(), conninfo.toStdString())), shown);
}

// libpq quotes a string it cannot read, password and all; a misread URI puts
// pieces of the password where host or port go. The password here is QQ7…ZZ9.
void ConninfoSecretsTest::badConnectionStringIsReportedWithoutItsPassword_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::newRow("unclosed bracket") << "postgresql://u:QQ7ZZ9@[db.example";
    QTest::newRow("bad %-escape") << "postgresql://u:QQ7%zzZZ9@localhost/db";
    QTest::newRow("bad %-escape in parameter") << "postgresql:///db?host=/nonexistent-oq&password=QQ7%zZZ9";
    QTest::newRow("unencoded @") << "postgresql://u:QQ7@ZZ9@localhost/db";
    QTest::newRow("unencoded /") << "postgresql://u:QQ7/ZZ9@localhost/db";
    QTest::newRow("unclosed quote") << "host=/nonexistent-oq password='QQ7 ZZ9";
    QTest::newRow("unquoted blank") << "host=/nonexistent-oq password=QQ7 ZZ9";
    QTest::newRow("well formed, no server") << "host=/nonexistent-oq port=1 password=QQ7ZZ9";
}

void ConninfoSecretsTest::badConnectionStringIsReportedWithoutItsPassword()
{
    QFETCH(QString, conninfo);
    const QString message = failureOf([&] { makeBackend(conninfo.toStdString())->open(); });
    QVERIFY(!message.isEmpty());
    QVERIFY2(!message.contains("QQ7") && !message.contains("ZZ9"), qPrintable(message));
}

QTEST_GUILESS_MAIN(ConninfoSecretsTest)
#include "ConninfoSecretsTest.moc"
