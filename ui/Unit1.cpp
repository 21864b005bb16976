#include "ui/Unit1.h"

#include "data/work/Connection.h"
#include "data/query/DataSource.h"
#include "data/DatabaseError.h"
#include "data/engines/PgBackend.h"
#include "data/Messages.h"
#include "data/query/Query.h"
#include "sql/Statements.h"
#include "sql/TableName.h"
#include "ui/controls/BitBtn.h"
#include "ui/controls/CheckListBox.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Label.h"
#include "ui/controls/Memo.h"
#include "ui/history/EditorHistory.h"
#include "ui/MessageBoxes.h"
#include "ui/WaitBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TForm1::TForm1(const QString &database, bool readOnly, QWidget *parent)
    : QWidget(parent)
{
    createControls();
    DBGrid1->loadFonts();
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scrollArea_);
    createDataComponents(database, readOnly);
    setTabOrder();
    connectHandlers();
    waiter_ = new ui::WindowWaiter(this);
    ADOConnection1->setWaiter(waiter_);

    // The connection opens as the window finishes loading; a failure is
    // reported before the window shows, and later queries try again.
    try {
        ADOConnection1->open();
    } catch (const data::CancelledError &) {
        ui::showError(QString::fromUtf8(data::messages::kConnectCancelled));
    } catch (const data::DatabaseError &e) {
        // A file is never made, so a missing one is the likely slip: said in
        // our words, the engine's text behind them.
        if (!data::isPostgresConninfo(database.toStdString()) && !QFileInfo::exists(database))
            ui::showErrorWithDetails(
                QStringLiteral("資料庫檔案不存在﹕%1").arg(QDir::toNativeSeparators(QFileInfo(database).absoluteFilePath())),
                QString::fromUtf8(e.what()));
        else
            ui::showError(QString::fromUtf8(e.what()));
    }
}

TForm1::~TForm1()
{
    // The controls go before the query, so nothing reacts to its release.
    disconnect(ADOQuery1, nullptr, this, nullptr);
    // ~QWidget hides the window, which moves the focus: by then this is no
    // longer a TForm1.
    disconnect(qApp, nullptr, this, nullptr);
    ADOConnection1->setWaiter(nullptr);
    // The result goes while its connection is there: the connection is
    // released first, as the design made it first.
    ADOQuery1->discard();
}

void TForm1::connectHandlers()
{
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(CheckListBox1, &CheckListBox::entryClicked, this, &TForm1::CheckListBox1Click);
    connect(ADOQuery1, &data::Query::afterOpen, this, &TForm1::ADOQuery1AfterOpen);
    connect(ADOQuery1, &data::Query::afterClose, this, &TForm1::ADOQuery1AfterClose);
    // Ending without questions, there is nobody to tell either.
    connect(DataSource1, &data::DataSource::readFailed, this, [this](const QString &message) {
        if (!endingWithoutQuestions_)
            ui::showError(message);
    });
    DBGrid1->setReportError([this](const QString &message) {
        if (!endingWithoutQuestions_)
            ui::showError(message);
    });
    DBGrid1->setConfirmDelete([this] { return ui::confirmDelete(this); });
    // A statement that swept a table is kept only when the user says so.
    ADOQuery1->setConfirmSweep([](const std::vector<data::Sweep> &sweeps) { return ui::confirmKeepSweep(sweeps); });

    // Enter in the editor or the field list runs the query.
    connect(Memo1, &Memo::returnPressed, Button1, &QPushButton::click);
    connect(Memo1, &Memo::controlShiftReturnPressed, this, &TForm1::runStatementAtCaret);
    connect(CheckListBox1, &CheckListBox::returnPressed, Button1, &QPushButton::click);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
}

bool TForm1::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        FormActivate();
    }
    return QWidget::event(e);
}

// Closing posts the row being edited; a failed write keeps the window open.
void TForm1::closeEvent(QCloseEvent *event)
{
    // Work in progress is cancelled first; the window closes once it has stopped.
    if (data::DatabaseWork *work = ADOConnection1->currentWork()) {
        work->cancel();
        event->ignore();
        connect(ADOConnection1, &data::Connection::idle, this, &QWidget::close, Qt::SingleShotConnection);
        return;
    }
    if (!DBGrid1->postEditing() || !endUserTransaction()) {
        event->ignore();
        return;
    }
    if (history_)
        history_->saveDraft();
    QWidget::closeEvent(event);
}

void TForm1::endWithoutQuestions()
{
    if (data::DatabaseWork *work = ADOConnection1->currentWork()) {
        work->cancel();
        connect(ADOConnection1, &data::Connection::idle, this, &TForm1::endWithoutQuestions, Qt::SingleShotConnection);
        return;
    }
    // A second signal while the row below is written cancels that write
    // (above) and leaves the rest to the first.
    if (endingWithoutQuestions_)
        return;
    endingWithoutQuestions_ = true;
    // The row being edited is written as on close; a write that fails is dropped.
    DBGrid1->postEditing();
    // A transaction of the user's is rolled back, not left to the engine's
    // closing or the server's noticing.
    if (ADOConnection1->connected() && ADOConnection1->backend().userTransactionOpen()) {
        try {
            ADOQuery1->close();
            ADOConnection1->run(data::WorkKind::Write, [this] { ADOConnection1->backend().endUserTransaction(false); });
        } catch (const std::exception &) {
            // The connection closes all the same, which ends it too.
        }
    }
    if (history_)
        history_->saveDraft();
    // Every loop ends, a message box's too: quit() would ask the windows.
    QCoreApplication::exit(0);
}

// A transaction the user opened is neither committed nor dropped without
// their word; false keeps the window open.
bool TForm1::endUserTransaction()
{
    if (!ADOConnection1->connected() || !ADOConnection1->backend().userTransactionOpen())
        return true;
    const ui::OpenTransactionAnswer answer = ui::askAboutOpenTransaction();
    if (answer == ui::OpenTransactionAnswer::Stay)
        return false;
    try {
        // An unfinished read would keep the connection busy.
        ADOQuery1->close();
        const bool commit = answer == ui::OpenTransactionAnswer::Commit;
        ADOConnection1->run(data::WorkKind::Write, [this, commit] { ADOConnection1->backend().endUserTransaction(commit); });
    } catch (const data::DatabaseError &e) {
        ui::showError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Button1 is drawn as the default button unless another button has the focus.
void TForm1::focusChanged(QWidget *now)
{
    if (!now || now->window() != this)
        return;
    auto *button = qobject_cast<QPushButton *>(now);
    Button1->setDefault(!button || button == Button1);
}

void TForm1::FormActivate()
{
    Memo1->setFocus();
    Memo1->setText(QStringLiteral("Select * From 訂單"));
    Memo1->selectAll();
    if (history_)
        history_->editorReady();
}

void TForm1::useHistory(data::History *history)
{
    history_ = new EditorHistory(history, Memo1, ADOQuery1, this);
    if (activated_)
        history_->editorReady();
}

void TForm1::Button1Click() { runSql(Memo1->text()); }

void TForm1::runStatementAtCaret()
{
    QString text = Memo1->selectedText();
    if (text.isEmpty()) {
        const QString all = Memo1->text();
        const sql::StatementSpan statement = sql::statementAt(
            std::u16string_view(reinterpret_cast<const char16_t *>(all.utf16()), std::size_t(all.size())),
            std::size_t(Memo1->caretInText()));
        text = all.mid(qsizetype(statement.begin), qsizetype(statement.end - statement.begin));
    }
    runSql(text);
}

// 查詢's way with any text: the query's SQL lines hold it, the database runs
// it, and the history keeps it with its outcome.
void TForm1::runSql(const QString &text)
{
    // A row being edited is written first, as when the user leaves it; if
    // that fails the error box has said why and the query stays open.
    if (!DBGrid1->postEditing())
        return;
    ADOQuery1->close();
    ADOQuery1->clearSql();
    if (text.isEmpty()) {
        Memo1->setFocus();
        ui::showInformation(QStringLiteral("無SQL查詢語法!"));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    data::HistoryOutcome outcome = data::HistoryOutcome::Failed;
    qint64 rows = -1;
    // Each message with its details, said once the statement is recorded.
    QList<std::pair<QString, QString>> said;
    try {
        ADOQuery1->addSql(text);
        ADOQuery1->setFirstScreenRows(std::size_t(DBGrid1->rowsOnScreen()));
        ADOQuery1->open();
        outcome = data::HistoryOutcome::Ran;
        rows = qint64(ADOQuery1->result()->rows().rowCount());
    } catch (const data::ReadOnlyError &e) {
        // Refused, not wrong: the user is told why, in words of our own first.
        said.append({QString::fromUtf8(e.what()), {}});
    } catch (const data::StatementUndoneError &) {
        // The user chose it: the statement left nothing, in their transaction neither.
        outcome = data::HistoryOutcome::Cancelled;
        if (ADOConnection1->backend().userTransactionOpen())
            said.append({QStringLiteral("SQL指令已復原﹐這個指令沒有留下任何變更﹔您以 BEGIN 開始的交易仍在進行中"), {}});
        else
            said.append({QString::fromUtf8(data::messages::kStatementUndone), {}});
    } catch (const data::TransactionEndedError &e) {
        // Whatever the statement's fate, the user's transaction went with it.
        outcome = e.cancelled() ? data::HistoryOutcome::Cancelled : data::HistoryOutcome::Failed;
        if (e.cancelled())
            said.append({QStringLiteral("SQL指令已取消"), {}});
        else
            said.append({QStringLiteral("SQL語法錯誤!"), QString::fromUtf8(e.what())});
        said.append({QString::fromUtf8(data::messages::kUserTransactionEnded), {}});
    } catch (const data::CancelledError &e) {
        // The user chose it: a query simply stays closed; a statement that
        // would have changed data is said to have changed nothing, and a
        // transaction of the user's to go on without it.
        outcome = data::HistoryOutcome::Cancelled;
        if (e.noRowSet() && ADOConnection1->backend().userTransactionOpen())
            said.append({QStringLiteral("SQL指令已取消﹐這個指令沒有留下任何變更﹔您以 BEGIN 開始的交易仍在進行中"), {}});
        else if (e.noRowSet())
            said.append({QStringLiteral("SQL指令已取消﹐資料庫沒有任何變更"), {}});
    } catch (const data::NoRowSetError &e) {
        // The statement has taken effect: say so, so that it is not run twice.
        outcome = data::HistoryOutcome::Ran;
        rows = e.rowsAffected();
        said.append({QStringLiteral("SQL指令已執行﹐影響 %1 筆資料").arg(e.rowsAffected()), {}});
    } catch (const std::exception &e) {
        // The fixed text, and the database's own words as its details.
        said.append({QStringLiteral("SQL語法錯誤!"), QString::fromUtf8(e.what())});
    } catch (...) {
        said.append({QStringLiteral("SQL語法錯誤!"), {}});
    }
    if (history_)
        history_->ran(text, outcome, clock.elapsed(), rows);
    for (const auto &[message, details] : said)
        ui::showInformation(message, details);
}

void TForm1::Button2Click() { rebuildColumns(); }

void TForm1::BitBtn1Click()
{
    const int k = CheckListBox1->selectedIndex();
    // With no entry selected the exchange fails before anything changes,
    // and its list-index error goes to the error box as it is.
    try {
        CheckListBox1->exchange(k, 0);
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()));
        return;
    }
    CheckListBox1->setSelectedIndex(0);
    rebuildColumns();
}

void TForm1::CheckListBox1Click() { BitBtn1->setEnabled(true); }

void TForm1::rebuildColumns()
{
    DBGrid1->clearColumns();
    for (int i = 0; i < CheckListBox1->entryCount(); ++i) {
        DBGrid1->addColumn();
        DBGrid1->setColumnFieldName(i, CheckListBox1->entryText(i));
        DBGrid1->setColumnVisible(i, CheckListBox1->isChecked(i));
    }
}

void TForm1::ADOQuery1AfterOpen()
{
    CheckListBox1->clearEntries();
    for (int i = 0; i < ADOQuery1->fieldCount(); ++i)
        CheckListBox1->addEntry(ADOQuery1->fieldName(i));
    for (int i = 0; i < CheckListBox1->entryCount(); ++i)
        CheckListBox1->setChecked(i, true);
    Label4->setCaption(QString::fromStdString(sql::tableName(ADOQuery1->sqlText().toStdString())));
}

void TForm1::ADOQuery1AfterClose()
{
    Label4->setCaption(QString());
    CheckListBox1->clearEntries();
}
