#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

class Memo;
namespace data {
class History;
}

// Saves the editor's text to the history as this program's draft a few
// seconds after it changes (not on each key), and at once when asked: after
// a crash the last text is there. Only a text the history has not got is
// saved.
class DraftKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 3000;

    DraftKeeper(data::History *history, Memo *editor, QObject *parent = nullptr);

    // From now on; the editor's text now is no draft (the default query).
    void start();
    void saveNow();
    // The editor now shows a text that the history holds already.
    void knownText(const QString &text) { saved_ = text; }

private:
    data::History *history_;
    Memo *editor_;
    QTimer delay_;
    QString saved_;
    bool started_ = false;
};
