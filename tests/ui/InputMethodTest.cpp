// Chinese typed through an input method (fcitx5 or IBus with 注音): the
// events such a method sends, to whatever has the focus as they come, a
// preedit first and then the committed text. Nothing of it may be lost or
// doubled: not in a cell with no editor open, not after F2, not in Memo1.
#include "app/Application.h"
#include "data/editing/RowEditor.h"
#include "data/query/DataSource.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/controls/Memo.h"
#include "ui/grid/DBGrid.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

using Engine = TestDatabase::Engine;

namespace {

// To the focus object, as the platform's input context sends it, after the
// same question a method asks first: does it take input-method text at all.
void sendInputMethod(const QString &preedit, const QString &commit)
{
    QObject *focus = QGuiApplication::focusObject();
    QVERIFY(focus);
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    QVERIFY2(query.value(Qt::ImEnabled).toBool(), focus->metaObject()->className());
    const QList<QInputMethodEvent::Attribute> cursor{{QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()}};
    QInputMethodEvent event(preedit, commit.isEmpty() ? cursor : QList<QInputMethodEvent::Attribute>{});
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(focus, &event);
}

// 注音 for 訂單 as it is spelt, then chosen, then committed.
void typeDingDan()
{
    sendInputMethod(QStringLiteral("ㄉ"), {});
    sendInputMethod(QStringLiteral("ㄉㄧㄥˋ"), {});
    sendInputMethod(QStringLiteral("訂ㄉㄢ"), {});
    sendInputMethod(QStringLiteral("訂單"), {});
    sendInputMethod({}, QStringLiteral("訂單"));
}

} // namespace

class InputMethodTest : public QObject {
    Q_OBJECT
private slots:
    void intoCell_data();
    void intoCell();
    void intoMemo();
};

void InputMethodTest::intoCell_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("f2");
    QTest::addColumn<QString>("expected");
    addRowsForEngines([](Engine e, const char *name) {
        // Typing replaces the value, as a key does; after F2 it goes at the end.
        QTest::addRow("%s/no editor open", name) << e << false << QStringLiteral("訂單");
        QTest::addRow("%s/after F2", name) << e << true << QStringLiteral("舊的訂單");
    });
}

void InputMethodTest::intoCell()
{
    TEST_ENGINE();
    QFETCH(bool, f2);
    QFETCH(QString, expected);
    TestDatabase db(engine, "CREATE TABLE 表 (編號 {autokey}, 名稱 TEXT); INSERT INTO 表 (編號, 名稱) VALUES (1, '舊的'), (2, '乙');");
    TestWindow w(db);
    ModalWatcher boxes;
    w.run("Select * From 表 Order By 編號");
    w.click(0, 1);
    if (f2) {
        w.key(Qt::Key_F2);
        w.key(Qt::Key_End); // F2 selects the whole text
    }
    typeDingDan();
    auto *editor = qobject_cast<QLineEdit *>(w.grid()->indexWidget(w.grid()->currentIndex()));
    QVERIFY(editor);
    QCOMPARE(editor->text(), expected);
    w.key(Qt::Key_Return);
    w.key(Qt::Key_Down); // leaving the row writes it
    QTRY_VERIFY(!w.source()->editor()->isEditing());
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('\n')));
    QCOMPARE(db.scalar("SELECT 名稱 FROM 表 WHERE 編號 = 1"), expected);
    QCOMPARE(w.cell(0, 1), expected);
}

void InputMethodTest::intoMemo()
{
    TestDatabase db;
    TestWindow w(db);
    w->Memo1->setText(QStringLiteral("Select * From "));
    w->Memo1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Memo1));
    w.key(Qt::Key_End, Qt::ControlModifier);
    typeDingDan();
    QCOMPARE(w->Memo1->text(), QStringLiteral("Select * From 訂單"));
    w.key(Qt::Key_Return); // and it runs as typed
    QTRY_VERIFY(w.rows() > 0);
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    InputMethodTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "InputMethodTest.moc"
