#pragma once
#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <string>

// What one run of one path measured; a child process prints it on one line.
struct Measurement {
    double firstScreenMs = 0;
    double wholeResultMs = 0;
    long peakRssKb = 0;
    long baseRssKb = 0; // before the query, for bytes per row
    long rows = 0;
    double maxGapMs = 0; // longest pause of the event loop while the rest was read
};

std::string format(const Measurement &m);
Measurement parse(const std::string &line);

long rssKb(const char *field); // "VmRSS" or "VmHWM" of this process

// Calls back after each paint of a widget has finished.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QObject *target, std::function<void()> painted);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *target_;
    std::function<void()> painted_;
    bool inside_ = false;
};

Measurement runEngine(const std::string &path);
Measurement runQtModel(const std::string &path, int argc, char **argv);
Measurement runOurs(const std::string &database, int argc, char **argv);

void makePgOrderTable(const std::string &conninfo, long rows);
Measurement runPgEngine(const std::string &conninfo);
