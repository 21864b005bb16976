/*
 * Holds the text to find and turns buttons and keys into one signal, findRequested, true for
 * forward. The search itself is GridFind's: on the signal it reads the text and both check boxes
 * back, and later answers through say().
 */
#include "ui/grid/FindBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FindBox::FindBox(QWidget *window)
    : QWidget(window, Qt::Tool)
{
    setObjectName(QStringLiteral("FindBox"));
    setWindowTitle(QStringLiteral("尋找"));
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("findText"));
    caseSensitive_ = new QCheckBox(QStringLiteral("區分大小寫"), this);
    caseSensitive_->setObjectName(QStringLiteral("caseSensitive"));
    wholeCell_ = new QCheckBox(QStringLiteral("整個儲存格"), this);
    wholeCell_->setObjectName(QStringLiteral("wholeCell"));
    next_ = new QPushButton(QStringLiteral("找下一個"), this);
    next_->setObjectName(QStringLiteral("findNext"));
    next_->setToolTip(QStringLiteral("F3"));
    previous_ = new QPushButton(QStringLiteral("找上一個"), this);
    previous_->setObjectName(QStringLiteral("findPrevious"));
    previous_->setToolTip(QStringLiteral("Shift+F3"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("findStatus"));
    connect(next_, &QPushButton::clicked, this, [this] { emit findRequested(true); });
    connect(previous_, &QPushButton::clicked, this, [this] { emit findRequested(false); });
    // The status spoke of the former text, so any change to the text clears it.
    connect(text_, &QLineEdit::textChanged, this, [this](const QString &text) {
        next_->setEnabled(!text.isEmpty());
        previous_->setEnabled(!text.isEmpty());
        status_->clear();
    });
    // Set by hand, since a new line edit is already empty and sends no textChanged.
    next_->setEnabled(false);
    previous_->setEnabled(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(text_, 0, 0, 1, 2);
    layout->addWidget(next_, 0, 2);
    layout->addWidget(caseSensitive_, 1, 0);
    layout->addWidget(wholeCell_, 1, 1);
    layout->addWidget(previous_, 1, 2);
    layout->addWidget(status_, 2, 0, 1, 3);
}

QString FindBox::text() const { return text_->text(); }
bool FindBox::caseSensitive() const { return caseSensitive_->isChecked(); }
bool FindBox::wholeCell() const { return wholeCell_->isChecked(); }

// Also serves a box already on screen, perhaps behind or without the focus.
void FindBox::open()
{
    show();
    raise();
    activateWindow();
    text_->setFocus();
    text_->selectAll();
}

void FindBox::say(const QString &status) { status_->setText(status); }

void FindBox::keyPressEvent(QKeyEvent *event)
{
    // Enter on the number pad carries KeypadModifier; left in, it would match neither case below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((enter || event->key() == Qt::Key_F3) && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        // With no text the key is still taken, but nothing is asked for.
        if (!text_->text().isEmpty())
            emit findRequested(mods == Qt::NoModifier);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Hidden, not destroyed: the text and choices stay, and GridFind::findAgain goes on
        // searching with them.
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
