/*
 * Builds each message box on the stack, runs it in exec() and turns the button pressed into a bool
 * or an OpenTransactionAnswer, so callers wait for the answer while events go on being handled.
 * Button labels are fixed before the box runs. Boxes shown through runModal give the focus back
 * afterwards and use one button for both Enter and Esc; confirmDelete and
 * confirmCancelEndingTransaction call exec() themselves. The yes-or-no questions take any result
 * but the agreeing button as a refusal.
 */
#include "ui/MessageBoxes.h"

#include "data/Messages.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

namespace ui {

namespace {

// Shows a box modally; afterwards the window that was active is active again,
// with the focus on the control that had it.
int runModal(QMessageBox &box, QMessageBox::StandardButton defaultAndEscape = QMessageBox::Ok)
{
    // exec() runs a nested event loop in which either widget may be destroyed; its QPointer then
    // turns null and the step that needs it is skipped. With no active window to begin with,
    // nothing is restored.
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(defaultAndEscape);
    // Esc and the box's close button both yield this button, so exec() returns a defined answer
    // without a click.
    box.setEscapeButton(defaultAndEscape);
    const int answer = box.exec();
    if (window) {
        window->activateWindow();
        if (focus)
            focus->setFocus();
    }
    return answer;
}

// The buttons' texts are fixed: Qt's translations would rename them.
void keepFixedText(QMessageBox &box, QMessageBox::StandardButton which, const char *text)
{
    // button() gives null for a button the box was not built with, and the call then changes
    // nothing.
    if (QAbstractButton *button = box.button(which))
        button->setText(QString::fromLatin1(text));
}

} // namespace

QString applicationTitle() { return QApplication::applicationName(); }

void showInformation(const QString &text, const QString &details)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("InformationBox"));
    // Empty details add no button for them.
    box.setDetailedText(details);
    keepFixedText(box, QMessageBox::Ok, "OK");
    runModal(box);
}

void showError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    keepFixedText(box, QMessageBox::Ok, "OK");
    runModal(box);
}

void showErrorWithDetails(const QString &text, const QString &details)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setDetailedText(details);
    keepFixedText(box, QMessageBox::Ok, "OK");
    runModal(box);
}

bool confirmDelete(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    keepFixedText(box, QMessageBox::Ok, "OK");
    keepFixedText(box, QMessageBox::Cancel, "Cancel");
    // Enter agrees and Esc refuses here; runModal takes a single button for both, so the two are
    // set apart.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool confirmReplaceFile(QWidget *parent, const QString &path)
{
    QMessageBox box(QMessageBox::Warning, applicationTitle(),
                    QString::fromStdString(data::messages::replaceFileQuestion(path.toStdString())),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("ReplaceFileBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("取代"));
    box.button(QMessageBox::No)->setText(QStringLiteral("返回"));
    // Going back loses nothing, so it is what Enter and Esc do.
    return runModal(box, QMessageBox::No) == QMessageBox::Yes;
}

OpenTransactionAnswer askAboutOpenTransaction()
{
    QMessageBox box(QMessageBox::Question, applicationTitle(),
                    QStringLiteral("您以 BEGIN 開始的交易還沒有結束。\n"
                                   "要提交 (COMMIT) 其中的變更﹐還是復原 (ROLLBACK) 它們﹖"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("OpenTransactionBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("提交"));
    box.button(QMessageBox::No)->setText(QStringLiteral("復原"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("返回"));
    // Going back loses nothing, so it is what Enter and Esc do.
    switch (runModal(box, QMessageBox::Cancel)) {
    case QMessageBox::Yes: return OpenTransactionAnswer::Commit;
    case QMessageBox::No: return OpenTransactionAnswer::RollBack;
    // Cancel, and with it Esc, lands here: an answer that is neither of the two above must not
    // choose an end for the transaction.
    default: return OpenTransactionAnswer::Stay;
    }
}

bool confirmCancelEndingTransaction(QWidget *waitBox)
{
    QMessageBox box(QMessageBox::Warning, applicationTitle(),
                    QStringLiteral("資料庫停止這項寫入時﹐會復原您以 BEGIN 開始的整個交易﹐"
                                   "交易中先前的變更也都不會保存。\n仍要取消嗎﹖"),
                    QMessageBox::Yes | QMessageBox::No, waitBox);
    box.setObjectName(QStringLiteral("CancelEndsTransactionBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("取消整個交易"));
    box.button(QMessageBox::No)->setText(QStringLiteral("繼續等候"));
    // Waiting on loses nothing.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

namespace {
QString sweepSentence(const data::Sweep &sweep)
{
    const QString table = QString::fromStdString(sweep.table);
    // Grouped in English style whatever the user's locale: 1234567 rows read 1,234,567.
    const QString rows = QLocale(QLocale::English).toString(qlonglong(sweep.rows));
    switch (sweep.kind) {
    case data::Sweep::Kind::ChangedEveryRow:
        // Both values go into one arg() call: with chained calls a table named "a%2" would have
        // its own "%2" replaced by the row count.
        return QStringLiteral("這個指令變更了資料表 %1 的全部 %2 筆資料。").arg(table, rows);
    case data::Sweep::Kind::DeletedEveryRow:
        return QStringLiteral("這個指令刪除了資料表 %1 的全部 %2 筆資料。").arg(table, rows);
    case data::Sweep::Kind::EmptiedTable:
        return QStringLiteral("這個指令清空了資料表 %1 的全部 %2 筆資料。").arg(table, rows);
    case data::Sweep::Kind::DroppedTable:
        return QStringLiteral("這個指令移除了資料表 %1﹐其中有 %2 筆資料。").arg(table, rows);
    case data::Sweep::Kind::DroppedColumns:
        return QStringLiteral("這個指令移除了資料表 %1 的欄位﹐表中有 %2 筆資料。").arg(table, rows);
    }
    // Reached only by a value outside the cases above; confirmKeepSweep would then show a blank
    // line for it.
    return {};
}
} // namespace

bool confirmKeepSweep(const std::vector<data::Sweep> &sweeps)
{
    QString text;
    for (const data::Sweep &sweep : sweeps)
        text += sweepSentence(sweep) + QLatin1Char('\n');
    // The question follows one line per sweep; an empty list leaves the question alone.
    text += QStringLiteral("要保留這個變更嗎﹖");
    QMessageBox box(QMessageBox::Warning, applicationTitle(), text, QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("KeepSweepBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("保留"));
    box.button(QMessageBox::No)->setText(QStringLiteral("復原"));
    // Undoing loses nothing that was there before.
    return runModal(box, QMessageBox::No) == QMessageBox::Yes;
}

QString errorBoxText(const QString &raw)
{
    // An engine's message may hold tabs (PostgreSQL's detail lines), which a
    // message box draws as nothing.
    QString message = raw;
    // A tab at the end counts as the blank it becomes, and gets no '.'.
    message.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (message.isEmpty())
        return message;
    // Compared as the first byte of the character in the Traditional Chinese
    // code page: every non-ASCII character starts with a byte above '.'.
    const char16_t last = message.back().unicode();
    // 't' (116) is above '.' (46), so "no such table: t" gains a full stop; a message ending in
    // ')' (41) stays as it is. UTF-16 units from 128 up are all above 46 too, which agrees with
    // the byte comparison.
    if (last > u'.')
        return message + QLatin1Char('.');
    return message;
}

} // namespace ui
