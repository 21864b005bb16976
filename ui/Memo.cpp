/*
 * Holds plain text with LF breaks inside and CR LF outside: setText converts inward, text()
 * converts back. New text replaces the blocks and their formats with them, so setText ends by
 * applying the stored line height again. Keys other than Enter go to QTextEdit; Enter is decided
 * here by its modifiers.
 */
#include "ui/Memo.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

Memo::Memo(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString Memo::text() const
{
    QString plain = toPlainText();
    plain.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return plain;
}

void Memo::setText(const QString &text)
{
    QString normal = text;
    // CR LF goes first: were lone CRs replaced before it, "a\r\nb" would get two breaks, not one.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normal == toPlainText())
        return; // setting the same text again changes nothing, not even the cursor
    setPlainText(normal);
    applyLineHeight();
}

void Memo::setLineHeight(int pixels)
{
    lineHeight_ = pixels;
    applyLineHeight();
}

void Memo::applyLineHeight()
{
    if (lineHeight_ <= 0)
        return;
    QTextBlockFormat format;
    format.setLineHeight(lineHeight_, QTextBlockFormat::FixedHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
}

void Memo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // The keypad's Enter carries KeypadModifier; left in, a plain press would match neither test
    // below and do nothing.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        // Editing through a cursor bypasses the widget's read-only state, so it is checked here.
        if (!isReadOnly())
            textCursor().insertText(QStringLiteral("\n"));
        event->accept();
    } else if (mods == Qt::NoModifier) {
        event->accept();
        emit returnPressed();
    } else {
        event->accept();
    }
}
