#pragma once
#include "data/history/HistoryEntry.h"

#include <QObject>
#include <QSet>
#include <QString>

class DraftKeeper;
class HistoryRecall;
class Memo;
class RunRecorder;
namespace data {
class History;
class Query;
} // namespace data

// The window's side of the history: what the editor runs is recorded, its
// text kept as a draft, and the history recalled into it (RunRecorder,
// DraftKeeper, HistoryRecall). A failure of the history's file is told
// once for each message, when the database is not busy, and costs nothing
// else: statements run as ever.
class EditorHistory : public QObject {
    Q_OBJECT
public:
    EditorHistory(data::History *history, Memo *editor, data::Query *query, QObject *parent = nullptr);

    // The editor holds its first text (no draft); its changes count from now.
    void editorReady();
    void ran(const QString &text, data::HistoryOutcome outcome, qint64 durationMs, qint64 rows);
    // The window closes, or the program is ended: the editor's text is saved.
    void saveDraft();

private:
    void tell(const QString &message);

    data::Query *query_;
    DraftKeeper *drafts_;
    HistoryRecall *recall_;
    RunRecorder *runs_;
    QSet<QString> told_;
};
