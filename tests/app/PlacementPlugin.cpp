// Loaded into the program through QT_QPA_GENERIC_PLUGINS by the placement
// test: once the window is shown it prints where it is, on which screen at
// which scale, and ends the program.
#include <QApplication>
#include <QGenericPlugin>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void print(const char *what, const QRect &r)
{
    std::printf("%s: %d %d %d %d\n", what, r.x(), r.y(), r.width(), r.height());
}

class Reporter : public QObject {
public:
    Reporter()
    {
        connect(&timer_, &QTimer::timeout, this, &Reporter::step);
        timer_.start(20);
    }

private:
    void step()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() != QLatin1String("Form1") || !top->isVisible())
                continue;
            print("frame", top->frameGeometry());
            print("client", top->geometry());
            print("available", top->screen()->availableGeometry());
            std::printf("ratio: %g\n", top->devicePixelRatioF());
            std::fflush(stdout);
            timer_.stop();
            QCoreApplication::exit(0);
            return;
        }
    }

    QTimer timer_;
};

} // namespace

class PlacementPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "PlacementPlugin.json")
public:
    QObject *create(const QString &, const QString &) override { return new Reporter; }
};

#include "PlacementPlugin.moc"
