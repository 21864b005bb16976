#pragma once
#include "data/engines/Backend.h"

#include <QString>

#include <vector>

class QWidget;

namespace ui {

// The caption of every message box: the application's title.
QString applicationTitle();

// A modal box with no icon and one OK button (Enter and Esc); details, if
// any, behind the box's button for them (what the database said).
void showInformation(const QString &text, const QString &details = {});

// The box for an error that escaped an event handler: stop icon, one OK.
void showError(const QString &message);

// The same box with a text of the program's own, shown as it is, and what
// the engine said as the box's details.
void showErrorWithDetails(const QString &text, const QString &details);

// The grid's question before it deletes a row; true for OK.
bool confirmDelete(QWidget *parent);

// Before an export writes over a file that is there; true to replace it.
bool confirmReplaceFile(QWidget *parent, const QString &path);

// What to do with a transaction the user opened, asked as the window closes.
enum class OpenTransactionAnswer { Commit, RollBack, Stay };
OpenTransactionAnswer askAboutOpenTransaction();

// Before 取消 of work whose stop makes the engine undo the whole transaction
// the user opened; true to stop it all the same. The box is the wait box's.
bool confirmCancelEndingTransaction(QWidget *waitBox);

// Whether to keep a statement that swept a table: what it did, counted, and
// 保留 or 復原 (the default for Enter and Esc). True for 保留.
bool confirmKeepSweep(const std::vector<data::Sweep> &sweeps);

// The error box's text: a "." is added unless the message is empty or ends in
// a character at or below '.' (a blank, '!', ')', ',', '-', '.' and the like).
// Tabs are shown as spaces.
QString errorBoxText(const QString &message);

} // namespace ui
