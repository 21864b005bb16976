#pragma once
#include <QWidget>

class BitBtn;
class CheckListBox;
class DBGrid;
class EditorHistory;
class Label;
class Memo;
class QPushButton;
class QScrollArea;
namespace ui {
class WindowWaiter;
// `design` (a window's outer rectangle) where it is wholly inside
// `available`: moved as little as it must be, smaller only where the space is.
QRect placeWithin(const QRect &design, const QRect &available);
}
namespace data {
class Connection;
class DataSource;
class History;
class Query;
} // namespace data

// The query browser window. Its controls and data components carry the names
// of the design; each handler is named after its component and event.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // database names the database to open while the window is created;
    // readOnly opens it so that nothing of it changes through the window.
    explicit TForm1(const QString &database, bool readOnly = false, QWidget *parent = nullptr);
    ~TForm1() override;

    Label *Label1;
    Label *Label2;
    Label *Label3;
    Label *Label4;
    DBGrid *DBGrid1;
    Memo *Memo1;
    CheckListBox *CheckListBox1;
    QPushButton *Button1;
    QPushButton *Button2;
    Memo *Memo2;
    BitBtn *BitBtn1;

    data::Connection *ADOConnection1;
    data::Query *ADOQuery1;
    data::DataSource *DataSource1;

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void BitBtn1Click();
    void CheckListBox1Click();
    void ADOQuery1AfterOpen();
    void ADOQuery1AfterClose();
    // Ctrl+Shift+Enter in the editor: as 查詢, the selected text or, with
    // none, the one statement at the caret (sql/Statements).
    void runStatementAtCaret();

    // What the editor runs and holds goes into the history, which is recalled into it.
    void useHistory(data::History *history);

    // Cancels any work on the database and, once it has stopped, writes the
    // row being edited as closing does but shows nothing (a failed write is
    // dropped), rolls back a transaction of the user's and ends the event
    // loop: the database closes cleanly.
    void endWithoutQuestions();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // From the design (Unit1Design.cpp).
    void createControls();
    void createDataComponents(const QString &database, bool readOnly);
    void setTabOrder();
    void placeOnScreen(double scale);
    void connectHandlers();

    void runSql(const QString &text);
    void rebuildColumns();
    void focusChanged(QWidget *now);
    bool endUserTransaction();

    QScrollArea *scrollArea_;
    QWidget *client_;
    bool activated_ = false;
    bool endingWithoutQuestions_ = false;
    ui::WindowWaiter *waiter_;
    EditorHistory *history_ = nullptr;
};
