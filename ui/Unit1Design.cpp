// The window's design: every control with its place, size, text and state.
#include "ui/Unit1.h"

#include "data/work/Connection.h"
#include "data/query/DataSource.h"
#include "data/query/Query.h"
#include "ui/controls/BitBtn.h"
#include "ui/controls/CheckListBox.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/HandGlyph.h"
#include "ui/controls/Label.h"
#include "ui/controls/Memo.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

namespace {

const char *const kHelpLines[] = {
    "說明﹕",
    "",
    "1﹒Order資料庫中共有三個資料表﹐分別是[客戶] [產品] [訂單]",
    "2﹒請在最上方的Memo中輸入SQL查詢指令﹐再點擊右方的查詢鍵﹐即可進行查詢",
    "3﹒查詢結果之所有欄位會在CheckListBox中顯示出來﹐對其選取框進行更改選取狀態再按重新顯示鍵",
    "      DBGrid即可根据選取的內容進行欄位的顯示選擇",
    "4﹒在CheckListBox中任意選取內容﹐按移至首筆鍵﹐即可調整DBGrid中欄位之顯示順序",
};

// The design's font where it exists, else a sans-serif face that has the
// Traditional Chinese glyphs. Fully hinted on whole pixels, as the design's
// platform draws text: a glyph is then rendered once, not once for each
// fraction of a pixel it falls on (a Chinese character of 8 points is 10⅔
// pixels wide): a quarter of the first screen's work went to that.
QFont designFont()
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    const QStringList families = QFontDatabase::families();
    for (const char *name : {"MS Sans Serif", "Noto Sans CJK TC", "Noto Sans TC", "AR PL UMing TW"}) {
        if (families.contains(QString::fromUtf8(name), Qt::CaseInsensitive)) {
            font.setFamily(QString::fromUtf8(name));
            break;
        }
    }
    font.setPointSize(8);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The design is for 96 pixels per inch; other screens scale the controls.
double designScale(const QWidget *w) { return w->logicalDpiY() / 96.0; }

void place(QWidget *control, double scale, int left, int top, int width, int height)
{
    control->setGeometry(qRound(left * scale), qRound(top * scale), qRound(width * scale), qRound(height * scale));
}

} // namespace

void TForm1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // The wait box, the message boxes and the grid's menu are windows of
    // their own and take the application's font, not the window's: in the
    // default face their Chinese would come from another variant of the CJK
    // font, in Japanese glyph forms, loaded beside this one.
    const QFont design = designFont();
    QApplication::setFont(design);
    setFont(design);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    // The client area holds the controls at their designed places; the scroll
    // area shows scroll bars when the window is smaller than they need.
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(true);
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("ClientArea"));
    scrollArea_->setWidget(client_);

    const double s = designScale(this);

    Label1 = new Label(client_);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, s, 448, 8, 54, 13);
    Label1->setCaption(QStringLiteral("欄位名﹕  "));
    Label1->setAutoSize(true);

    Label2 = new Label(client_);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, s, 8, 8, 123, 13);
    Label2->setCaption(QStringLiteral("請輸入SQL查詢語法﹕  "));
    Label2->setAutoSize(true);

    Label3 = new Label(client_);
    Label3->setObjectName(QStringLiteral("Label3"));
    place(Label3, s, 8, 128, 129, 13);
    Label3->setCaption(QStringLiteral("目前開啟之資料表名﹕  "));

    Label4 = new Label(client_);
    Label4->setObjectName(QStringLiteral("Label4"));
    place(Label4, s, 152, 128, 73, 13);

    DBGrid1 = new DBGrid(client_);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    place(DBGrid1, s, 8, 152, 673, 185);
    DBGrid1->horizontalHeader()->setFont(font());

    Memo1 = new Memo(client_);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    place(Memo1, s, 8, 24, 433, 97);
    Memo1->setLineHeight(qRound(13 * s));
    Memo1->drawSqlInColours();

    CheckListBox1 = new CheckListBox(client_);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    place(CheckListBox1, s, 448, 24, 153, 97);
    CheckListBox1->setEntryHeight(qRound(13 * s));

    Button1 = new QPushButton(QStringLiteral("查詢"), client_);
    Button1->setObjectName(QStringLiteral("Button1"));
    place(Button1, s, 608, 24, 75, 25);

    Button2 = new QPushButton(QStringLiteral("重新顯示"), client_);
    Button2->setObjectName(QStringLiteral("Button2"));
    place(Button2, s, 608, 56, 75, 25);

    Memo2 = new Memo(client_);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    place(Memo2, s, 8, 344, 673, 105);
    Memo2->setLineHeight(qRound(13 * s));
    QStringList help;
    for (const char *line : kHelpLines)
        help << QString::fromUtf8(line);
    Memo2->setText(help.join(QStringLiteral("\r\n")));
    Memo2->setReadOnly(true);
    Memo2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo2->setFocusPolicy(Qt::StrongFocus);

    BitBtn1 = new BitBtn(QStringLiteral("移至首筆"), client_);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    place(BitBtn1, s, 608, 88, 75, 25);
    BitBtn1->setGlyph(handGlyph());
    BitBtn1->setEnabled(false);

    // Every button clicks on Enter while it has the focus.
    for (QPushButton *button : {Button1, Button2, static_cast<QPushButton *>(BitBtn1)})
        button->setAutoDefault(true);
    Button1->setDefault(true);

    QRect extent;
    for (QWidget *control : client_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        extent |= control->geometry();
    client_->setMinimumSize(extent.right() + 1, extent.bottom() + 1);

    placeOnScreen(s);
}

// The design's place and outer size, 192,214 and 696 x 480 with a classic
// frame around a client area of 688 x 453, in the screen's device-independent
// pixels. On a screen too small for it there, the window moves and, if need
// be, shrinks (the scroll area then shows scroll bars) so that it opens wholly
// on the screen that shows it.
void TForm1::placeOnScreen(double scale)
{
    const QPoint designPlace(qRound(192 * scale), qRound(214 * scale));
    const QSize designClient(qRound(688 * scale), qRound(453 * scale));
    // Before the window is shown its frame is not known: the design's stands in.
    QMargins frame(qRound(4 * scale), qRound(23 * scale), qRound(4 * scale), qRound(4 * scale));
    if (frameGeometry() != geometry())
        frame = QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    QScreen *shows = QGuiApplication::screenAt(designPlace);
    if (!shows)
        shows = screen();
    const QRect outer = ui::placeWithin(QRect(designPlace, designClient.grownBy(frame)), shows->availableGeometry());
    move(outer.topLeft());
    resize(outer.size().shrunkBy(frame));
}

namespace ui {

QRect placeWithin(const QRect &design, const QRect &available)
{
    QRect placed(design.topLeft(), design.size().boundedTo(available.size()));
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    return placed;
}

} // namespace ui

void TForm1::createDataComponents(const QString &database, bool readOnly)
{
    std::unique_ptr<data::Backend> backend = data::makeBackend(database.toStdString());
    backend->setReadOnly(readOnly);
    ADOConnection1 = new data::Connection(std::move(backend), this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    ADOQuery1 = new data::Query(ADOConnection1, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DataSource1 = new data::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setDataSource(DataSource1);
}

void TForm1::setTabOrder()
{
    const QList<QWidget *> order = {DBGrid1, Memo1, CheckListBox1, Button1, Button2, Memo2, BitBtn1};
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}
