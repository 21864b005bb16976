#include "app/Application.h"

#include "app/DefaultDatabase.h"
#include "app/TerminationSignals.h"
#include "data/Messages.h"
#include "data/history/History.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(applicationTitleFor(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString()));
    setApplicationVersion(QStringLiteral(ORDERQUERY_VERSION));
    // The desktop entry and the icon of an installed program (none in the build folder).
    setDesktopFileName(QStringLiteral("orderquery"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("orderquery"));
    if (!icon.isNull())
        setWindowIcon(icon);
    // Qt's own texts (the editor's menu, the file dialog) in Traditional
    // Chinese, as the window's; without the translations they stay English.
    auto *qtTexts = new QTranslator(this);
    if (qtTexts->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    else
        delete qtTexts;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()));
    } catch (...) {
        ui::showError(QString::fromUtf8(data::messages::kUnknownError));
    }
    return false;
}

QString applicationTitleFor(const QString &executablePath)
{
    QString name = executablePath.section(QLatin1Char('/'), -1);
    name = name.section(QLatin1Char('\\'), -1);
    name = name.section(QLatin1Char('.'), 0, 0);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

int runOrderQuery(Application &app, const std::optional<QString> &database, bool readOnly)
{
    // Not AppDataLocation: that folder is named after the title, "Orderquery".
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString name;
    if (database) {
        name = *database;
    } else {
        const DefaultDatabase fallback = defaultDatabase(app.applicationDirPath(), dataHome);
        if (!fallback.failure.isEmpty())
            ui::showError(QStringLiteral("無法建立資料庫 %1：%2").arg(fallback.path, fallback.failure));
        name = fallback.path;
    }
    // Ended from outside, the program ends as it does when the window
    // closes, its database closed cleanly, but asks nothing. Set up before
    // the window opens its database, so that no signal meets the default
    // action with a database open. One that comes while the window is still
    // being built (behind a slow server's wait box) is acted on once it is;
    // a second one then ends the process at once.
    QPointer<TForm1> window;
    bool signalledEarly = false;
    reactToTerminationSignals(&app, [&window, &signalledEarly] {
        if (window)
            window->endWithoutQuestions();
        else if (!signalledEarly)
            signalledEarly = true;
        else
            std::_Exit(0);
    });
    // Made before the window and released after it: what the window asked
    // of it is written before the program ends.
    data::History history(historyPath(dataHome));
    history.setDatabase(name);
    TForm1 form(name, readOnly);
    form.useHistory(&history);
    window = &form;
    if (signalledEarly)
        QTimer::singleShot(0, &form, &TForm1::endWithoutQuestions);
    form.show();
    form.activateWindow();
    return app.exec();
}
