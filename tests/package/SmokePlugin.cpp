// Loaded into the installed program through QT_QPA_GENERIC_PLUGINS for the
// package's smoke test; the program itself knows nothing of it. Once the
// window has put its default query into the editor, it presses 查詢, prints
// "rows: N" for the rows the grid then shows, and ends the program. A message
// box or a window that never gets that far ends it with a failure.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QListWidget>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

class Driver : public QObject {
public:
    Driver()
    {
        clock_.start();
        connect(&timer_, &QTimer::timeout, this, &Driver::step);
        timer_.start(50);
    }

private:
    template <typename T> static T *control(const char *name)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("Form1"))
                return top->findChild<T *>(QLatin1String(name));
        return nullptr;
    }

    void fail(const QString &why)
    {
        std::fprintf(stderr, "smoke test: %s\n", qPrintable(why));
        timer_.stop();
        QCoreApplication::exit(3);
    }

    void step()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            return fail(QStringLiteral("message box: ") + box->text());
        if (clock_.hasExpired(30000))
            return fail(pressed_ ? QStringLiteral("the query never opened")
                                 : QStringLiteral("the window never put in its default query"));
        auto *editor = control<QTextEdit>("Memo1");
        auto *query = control<QAbstractButton>("Button1");
        auto *fields = control<QListWidget>("CheckListBox1");
        auto *grid = control<QAbstractItemView>("DBGrid1");
        if (!editor || !query || !fields || !grid)
            return;
        if (!pressed_) {
            if (editor->toPlainText().isEmpty())
                return;
            std::printf("query: %s\n", qPrintable(editor->toPlainText()));
            pressed_ = true;
            query->click();
            return;
        }
        // The field list is filled when the query has opened.
        if (fields->count() == 0)
            return;
        QAbstractItemModel *rows = grid->model();
        while (rows->canFetchMore({}))
            rows->fetchMore({});
        std::printf("rows: %d\n", rows->rowCount());
        std::fflush(stdout);
        timer_.stop();
        QCoreApplication::exit(0);
    }

    QTimer timer_;
    QElapsedTimer clock_;
    bool pressed_ = false;
};

} // namespace

class SmokePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "SmokePlugin.json")
public:
    QObject *create(const QString &, const QString &) override { return new Driver; }
};

#include "SmokePlugin.moc"
