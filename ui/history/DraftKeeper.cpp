#include "ui/history/DraftKeeper.h"

#include "data/history/History.h"
#include "ui/controls/Memo.h"

DraftKeeper::DraftKeeper(data::History *history, Memo *editor, QObject *parent)
    : QObject(parent), history_(history), editor_(editor)
{
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, &DraftKeeper::saveNow);
    // Started by the first change and not again until it has run: typing
    // on and on is saved every few seconds all the same.
    connect(editor_, &Memo::textChanged, this, [this] {
        if (started_ && !delay_.isActive())
            delay_.start();
    });
}

void DraftKeeper::start()
{
    saved_ = editor_->text();
    started_ = true;
}

void DraftKeeper::saveNow()
{
    delay_.stop();
    if (!started_)
        return;
    const QString text = editor_->text();
    if (text == saved_)
        return;
    history_->saveDraft(text);
    saved_ = text;
}
