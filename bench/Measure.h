#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// What one run of one path measured; a child process prints it on one line.
struct Measurement {
    double firstScreenMs = 0;
    double wholeResultMs = 0;
    long peakRssKb = 0;
    long baseRssKb = 0; // before the query, for bytes per row
    long rows = 0;
    double maxGapMs = 0; // longest pause of the event loop while the rest was read
    int inked = 0;       // 1 when the first screen's paint put the first row's text on the screen
    double endMs = 0;    // from Ctrl+End until the last row was painted
    long afterRssKb = 0; // once all was read
    double spilledMb = 0; // the spill floor: what it wrote past the budget
};

std::string format(const Measurement &m);
Measurement parse(const std::string &line);

long rssKb(const char *field); // "VmRSS" or "VmHWM" of this process

// Figures over the rounds.
struct Stat {
    double median = 0, min = 0, max = 0;
};
Stat stat(std::vector<double> v);
const char *verdict(bool met);

// This program again as a child, on Qt's offscreen platform. A child that
// has not ended within patienceMs is killed, and finished is false.
struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out, err;
};
ChildRun runSelf(const char *self, const QStringList &args, int patienceMs = -1);
// The first line of out that starts with tag; empty when none does.
std::string lineStartingWith(const QByteArray &out, const char *tag);
// One path (--child) in a child: its measurement, an empty one when it gave none.
Measurement measureChild(const char *self, const char *path, const QString &file, const QString &sql);

class QWidget;

// Calls back after each paint of a scroll area's viewport has finished. The
// paint goes on to the scroll area, whose filter paints the viewport.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget *target, std::function<void()> painted);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether the last paint left text on the first row: near-black pixels
    // in the window's backing store, where the row is.
    bool firstRowInked(int rowHeight) const;

private:
    QWidget *target_;
    std::function<void()> painted_;
    bool inside_ = false;
};

Measurement runEngine(const std::string &path, const std::string &sql);
// The engine alone, and the bytes of the values past the memory budget
// written once to a file: the least a store that spills there can take.
Measurement runSpillFloor(const std::string &path, const std::string &sql);
// The same loop on a thread of its own, as a window must read: the kernel's
// file calls cost more in a process of several threads.
Measurement runSpillFloorOnThread(const std::string &path, const std::string &sql);
Measurement runQtModel(const std::string &path, const std::string &sql, int argc, char **argv);
// Our window: 查詢, the first screen, then Ctrl+End to the last row; or,
// with exportTo, the whole result exported to that CSV file instead, its
// time in wholeResultMs and the peak RSS during the export alone.
Measurement runOurs(const std::string &database, const std::string &sql, int argc, char **argv,
                    const std::string &exportTo = {});
// `sqlite3 -csv -header` of the query into a file: its time and its peak RSS.
Measurement runSqliteCsv(const std::string &path, const std::string &sql, const std::string &out);

void makePgOrderTable(const std::string &conninfo, long rows);
// Its first screen is the time to the 100th row.
Measurement runPgEngine(const std::string &conninfo, const std::string &sql);
// The same loop with the bytes past the memory budget written once.
Measurement runPgSpillFloor(const std::string &conninfo, const std::string &sql);
