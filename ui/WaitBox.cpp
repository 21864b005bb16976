#include "ui/WaitBox.h"

#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {
// Work this short passes without a turn of the event loop. A statement's
// first rows usually come so: the window goes from the old result straight to
// the new one, painted once. Reading on may be Ctrl+End on millions of rows,
// whose first pause this is, with the window's painting on top of it.
constexpr int kQuickStatementMs = 10;
constexpr int kQuickRowsMs = 2;
constexpr qint64 kBoxAfterMs = 500;
constexpr qint64 kRefreshMs = 100;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
} // namespace

WaitBox::WaitBox(QWidget *window)
    : QDialog(window), what_(new QLabel(this)), elapsed_(new QLabel(this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("waitBox"));
    setWindowTitle(applicationTitle());
    // Modal by the waiter's own input filter, not Qt's: a window blocked by
    // Qt's modality would ignore the window manager's close, and closing is
    // how the user may also stop the work.
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    cancel_->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(what_);
    layout->addWidget(elapsed_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    layout->addLayout(buttons);
    what_->setMinimumWidth(280);
    connect(cancel_, &QPushButton::clicked, this, &WaitBox::reject);
}

void WaitBox::follow(data::DatabaseWork *work)
{
    work_ = work;
    cancel_->setEnabled(true);
    refresh();
}

QString WaitBox::text() const { return what_->text() + QLatin1Char('\n') + elapsed_->text(); }

void WaitBox::refresh()
{
    if (!work_)
        return;
    QString what;
    if (work_->isCancelled())
        what = QStringLiteral("正在取消…");
    else if (work_->waitingForLock())
        what = QStringLiteral("另一位資料庫使用者正鎖住這些資料﹐正在等候對方釋放…");
    else if (work_->kind() == data::WorkKind::Rows)
        what = QStringLiteral("正在讀取資料…已讀取 %L1 筆").arg(work_->rowsSoFar());
    else if (work_->kind() == data::WorkKind::Write)
        what = QStringLiteral("正在寫入資料…");
    else if (work_->kind() == data::WorkKind::Connect)
        what = QStringLiteral("正在連線到資料庫…");
    else
        what = QStringLiteral("正在執行SQL指令…");
    what_->setText(what);
    elapsed_->setText(QStringLiteral("已經過 %1 秒").arg(work_->elapsedMs() / 1000));
}

void WaitBox::reject()
{
    if (!work_ || work_->isCancelled() || asking_)
        return;
    if (work_->cancelEndsUserTransaction()) {
        asking_ = true;
        const bool stop = confirmCancelEndingTransaction(this);
        asking_ = false;
        // The work may have finished meanwhile: nothing is left to stop.
        if (!stop || !work_ || work_->isDone())
            return;
    }
    work_->cancel();
    cancel_->setEnabled(false);
    refresh();
}

void WaitBox::closeEvent(QCloseEvent *event)
{
    event->ignore();
    reject();
}

WindowWaiter::WindowWaiter(QWidget *window)
    : QObject(window), box_(new WaitBox(window))
{
}

void WindowWaiter::wait(data::DatabaseWork &work)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    if (work.waitFor(work.kind() == data::WorkKind::Rows ? kQuickRowsMs : kQuickStatementMs))
        return;
    // Nothing typed or clicked meanwhile reaches the window, nor is kept for later.
    qApp->installEventFilter(this);
    const auto unfilter = qScopeGuard([this] { qApp->removeEventFilter(this); });
    box_->follow(&work);
    QEventLoop loop;
    // The worker wakes this thread as it hands rows over and as it ends.
    const auto take = [&] {
        work.deliverProgress();
        if (work.isDone())
            loop.quit();
    };
    connect(&work, &data::DatabaseWork::woke, &loop, take);
    QTimer showBox;
    showBox.setSingleShot(true);
    connect(&showBox, &QTimer::timeout, &loop, [&] {
        // A connection made as the window is built shows the window
        // first: the box stands over it, not alone.
        if (QWidget *window = box_->parentWidget(); window && !window->isVisible())
            window->show();
        QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
        box_->show();
        box_->raise();
        box_->activateWindow(); // its button takes Enter, Space and Esc
    });
    showBox.start(int(std::max<qint64>(0, kBoxAfterMs - work.elapsedMs())));
    // The box's seconds and rows; and, should a wake-up go astray, the end all the same.
    QTimer refresh;
    connect(&refresh, &QTimer::timeout, &loop, [&] {
        if (box_->isVisible())
            box_->refresh();
        take();
    });
    refresh.start(kRefreshMs);
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    take();
    if (!work.isDone())
        loop.exec();
    const bool shown = box_->isVisible();
    box_->hide();
    box_->follow(nullptr);
    // The window the box stood over is active again, its control focused.
    if (shown && active && active != box_) {
        active->activateWindow();
        if (focus)
            focus->setFocus();
    }
}

bool WindowWaiter::eventFilter(QObject *watched, QEvent *event)
{
    if (!isInput(event->type()))
        return false;
    // The box's own question stands over it: its parent is the box.
    const auto ofBox = [this](const QWidget *w) {
        for (; w; w = w->parentWidget())
            if (w == box_)
                return true;
        return false;
    };
    bool forBox = false;
    if (auto *widget = qobject_cast<QWidget *>(watched)) {
        forBox = ofBox(widget);
    } else if (auto *window = qobject_cast<QWindow *>(watched)) {
        for (const QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window && ofBox(top))
                forBox = true;
    }
    if (forBox)
        return false;
    // Esc stops the work from wherever the focus went; the window system
    // hands keys to the window before its widgets, so either may see it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        box_->isVisible())
        box_->reject();
    return true;
}

} // namespace ui
