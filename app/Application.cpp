#include "app/Application.h"

#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"

#include <QDir>
#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(applicationTitleFor(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString()));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()));
    } catch (...) {
        ui::showError(QStringLiteral("Unknown error"));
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

int runOrderQuery(Application &app)
{
    // No argument: the order database beside the executable.
    const QStringList args = app.arguments();
    const QString database = args.size() > 1 ? args.at(1)
                                             : QDir(app.applicationDirPath()).filePath(QStringLiteral("ORDER.db"));
    TForm1 form(database);
    form.show();
    form.activateWindow();
    return app.exec();
}
