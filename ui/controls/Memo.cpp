#include "ui/controls/Memo.h"

#include "ui/MessageBoxes.h"
#include "ui/controls/TextWrap.h"
#include "ui/controls/SqlHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QPaintEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Laid out in place, a text costs more than its length once it has this many
// lines (see replaceDocument).
constexpr qsizetype kLinesInPlace = 20000;

// CR LF, CR and LF each become one LF, in one pass: QString::replace moves
// the rest of the text once per thousand matches.
QString withLineFeeds(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    for (; p != end; ++p) {
        if (*p != QLatin1Char('\r')) {
            out += *p;
            continue;
        }
        out += QLatin1Char('\n');
        if (p + 1 != end && p[1] == QLatin1Char('\n'))
            ++p;
    }
    return out;
}

} // namespace

Memo::Memo(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(document(), &QTextDocument::contentsChange, this, &Memo::contentsChanged);
}

void Memo::drawSqlInColours()
{
    if (colours_)
        return;
    colours_ = new SqlHighlighter(this);
    colours_->setColours(SqlColours::from(palette()));
    colours_->setDocument(document());
    followLayout();
    viewport()->update();
}

// The lines drawn before the layout was done get their colours when it is.
void Memo::followLayout()
{
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, viewport(),
            qOverload<>(&QWidget::update));
}

void Memo::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && colours_) {
        colours_->setColours(SqlColours::from(palette()));
        viewport()->update();
    }
}

// The lines about to be drawn get their colours first (SqlHighlighter),
// once the layout has reached the end: a line laid out again meanwhile
// would set the rest of a long text's layout back to its slowest pace. The
// lines are found from where the hit test points by their own places.
void Memo::paintEvent(QPaintEvent *event)
{
    // Asked of the last line itself: the document's layout would finish first.
    if (!colours_ || document()->lastBlock().layout()->lineCount() == 0) {
        QTextEdit::paintEvent(event);
        return;
    }
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QRect area = event->rect();
    const int top = verticalScrollBar()->value() + area.top();
    const int bottom = verticalScrollBar()->value() + area.bottom();
    const auto shown = [&](const QTextBlock &b) {
        const QRectF r = layout->blockBoundingRect(b);
        return !r.isNull() && r.bottom() >= top && r.top() <= bottom;
    };
    QTextBlock first = cursorForPosition(area.topLeft()).block();
    for (int steps = 0; steps < SqlHighlighter::kMostLinesDrawn && first.previous().isValid() &&
                        (shown(first.previous()) || !shown(first));
         ++steps)
        first = first.previous();
    QTextBlock last = first;
    for (int lines = 1; lines < SqlHighlighter::kMostLinesDrawn && last.next().isValid() && shown(last.next()); ++lines)
        last = last.next();
    colours_->colourLines(first, last);
    QTextEdit::paintEvent(event);
}


namespace {

// A document's raw text with each paragraph end made CR LF, the pieces
// between them copied whole.
QString withCrLf(const QString &raw)
{
    QString out;
    out.reserve(raw.size() + raw.count(QChar::ParagraphSeparator));
    qsizetype from = 0;
    for (qsizetype at; (at = raw.indexOf(QChar::ParagraphSeparator, from)) >= 0; from = at + 1)
        out.append(QStringView(raw).mid(from, at - from)).append(QLatin1String("\r\n"));
    return out.append(QStringView(raw).mid(from));
}

} // namespace

// The document's raw text: toPlainText would also turn no-break and
// line-separator characters into others.
QString Memo::text() const { return withCrLf(document()->toRawText()); }

QString Memo::selectedText() const { return withCrLf(textCursor().selectedText()); }

// Each paragraph end before it is one character in the document and two in the text.
qsizetype Memo::caretInText() const
{
    const QTextCursor caret = textCursor();
    return caret.position() + caret.blockNumber();
}

bool Memo::setText(const QString &text)
{
    const QString normal = withLineFeeds(text);
    if (normal.count(QLatin1Char('\n')) >= kMostLines)
        return false;
    if (normal == document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')))
        return true; // setting the same text again changes nothing, not even the cursor
    if (normal.count(QLatin1Char('\n')) >= kLinesInPlace) {
        replaceDocument(normal);
    } else {
        // Emptied first, so that the wrap mode and the line height are set on
        // an empty document and the text is laid out once, with both.
        setPlainText(QString());
        setWordWrapMode(wrapModeFor(normal));
        QTextDocument *doc = document();
        doc->setUndoRedoEnabled(false); // the new text starts the history
        QTextCursor cursor(doc);
        if (lineHeight_ > 0)
            cursor.setBlockFormat(lineFormat());
        cursor.insertText(normal);
        doc->setUndoRedoEnabled(true);
    }
    moveCursor(QTextCursor::Start);
    return true;
}

bool Memo::fitsIn(const QString &more) const
{
    const qsizetype lines = withLineFeeds(more).count(QLatin1Char('\n')) + document()->blockCount();
    return lines <= kMostLines;
}

// A new document, filled before the editor lays it out: the editor then lays
// it out in steps between events. Inserted into a document the editor shows,
// very many lines are laid out at once, at a cost that grows faster than
// their number; a new document is laid out twice, which is dearer for a few
// long lines.
void Memo::replaceDocument(const QString &lineFeedText)
{
    QTextDocument *old = document();
    auto *doc = new QTextDocument(this);
    doc->setDefaultFont(old->defaultFont());
    doc->setDocumentMargin(old->documentMargin());
    QTextOption option = old->defaultTextOption();
    const QTextOption::WrapMode wrap = wrapModeFor(lineFeedText);
    option.setWrapMode(wrap);
    doc->setDefaultTextOption(option);
    doc->setUndoRedoEnabled(false); // the new text starts the history
    QTextCursor cursor(doc);
    if (lineHeight_ > 0)
        cursor.setBlockFormat(lineFormat());
    cursor.insertText(lineFeedText);
    doc->setUndoRedoEnabled(true);
    if (colours_)
        colours_->setDocument(doc);
    connect(doc, &QTextDocument::contentsChange, this, &Memo::contentsChanged);
    setWordWrapMode(wrap);
    const bool ours = old->parent() == this; // the editor deletes its own first one
    setDocument(doc);
    if (colours_)
        followLayout();
    if (ours)
        delete old;
}

void Memo::setLineHeight(int pixels)
{
    lineHeight_ = pixels;
    if (lineHeight_ <= 0)
        return;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lineFormat());
}

QTextBlockFormat Memo::lineFormat() const
{
    QTextBlockFormat format;
    format.setLineHeight(lineHeight_, QTextBlockFormat::FixedHeight);
    return format;
}

// Typed or pasted text: a long run in the blocks it touched breaks anywhere
// from now on. Only those blocks are looked at, so typing stays cheap.
void Memo::contentsChanged(int position, int, int added)
{
    if (added <= 0 || wordWrapMode() == QTextOption::WrapAnywhere)
        return;
    QTextDocument *doc = document();
    const QTextBlock last = doc->findBlock(position + added);
    for (QTextBlock b = doc->findBlock(position); b.isValid(); b = b.next()) {
        if (b.length() > kLongestWrappedRun && hasLongRun(b.text())) {
            setWordWrapMode(QTextOption::WrapAnywhere);
            return;
        }
        if (b == last)
            return;
    }
}

// Pasted or dropped text goes in as typed text: Qt's own way, through a
// document fragment, grows with the square of the number of lines, and its
// lines would not take the line height.
void Memo::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    const QString pasted = source->text();
    if (!fitsIn(pasted)) {
        ui::showInformation(QStringLiteral("貼上的文字超過 %1 行﹐編輯器容納不下﹐所以沒有貼上").arg(kMostLines));
        return;
    }
    QTextCursor cursor = textCursor();
    if (pasted.count(QLatin1Char('\n')) < kLinesInPlace) {
        cursor.insertText(pasted);
        setTextCursor(cursor);
    } else {
        // Too many lines to lay out in place: the document is built anew, and
        // the undo history starts after the paste.
        const QString all = document()->toRawText();
        const int start = cursor.selectionStart();
        const QString before = all.left(start).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        const QString after = all.mid(cursor.selectionEnd()).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        const QString middle = withLineFeeds(pasted);
        replaceDocument(before + middle + after);
        QTextCursor end(document());
        end.setPosition(int(before.size() + middle.size()));
        setTextCursor(end);
    }
    ensureCursorVisible();
}

void Memo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        event->accept();
        emit controlShiftReturnPressed();
    } else if (mods == Qt::ControlModifier) {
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
