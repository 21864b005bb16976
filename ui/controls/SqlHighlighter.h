#pragma once
#include "sql/SqlLexer.h"
#include "ui/controls/SqlColours.h"

#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextLayout>

#include <vector>

class QTextBlock;
class QTextDocument;

// Colours an SQL document by sql/SqlLexer: keywords, texts, comments,
// numbers and quoted names. Each line keeps, as its block's user state, the
// lexer's state where it ends (a comment or a quote left open), kept up to
// date at every change: an edit lexes its own lines and then the next only
// while that state differs from before. The colours go into each line's
// layout as extra formats, so the text and its undo history are untouched;
// a small edit's lines get them before they are laid out, any other line
// when it is about to be drawn (colourLines), so that a long text is laid
// out as fast as without colours.
class SqlHighlighter : public QObject {
    Q_OBJECT
public:
    // An edit of at most this many lines is coloured as it is made.
    static constexpr int kLinesColouredAtOnce = 1000;
    // No editor shows more lines than this at once.
    static constexpr int kMostLinesDrawn = 1000;

    explicit SqlHighlighter(QObject *parent = nullptr);

    // Follows this document from now on; its lines are coloured as drawn.
    void setDocument(QTextDocument *document);
    // Every line's colours are drawn anew with these, if they differ.
    void setColours(const SqlColours &colours);
    // The lines from first to last, about to be drawn, have their colours.
    void colourLines(const QTextBlock &first, const QTextBlock &last);

private:
    void contentsChange(int position, int removed, int added);
    // The state the block ends in, lexed from the one it starts in; its
    // colours too when asked.
    int lexBlock(const QTextBlock &block, int startState, QList<QTextLayout::FormatRange> *ranges);
    int colourBlock(QTextBlock &block, int startState); // lexBlock's answer
    bool coloured(const QTextBlock &block) const;
    int stateNumber(const sql::LexState<char16_t> &state);

    QPointer<QTextDocument> document_;
    SqlColours colours_;
    QTextCharFormat keyword_, text_, comment_, number_, quotedName_;
    std::vector<sql::LexState<char16_t>> states_; // a block's user state is an index here
    int generation_ = 0; // a line coloured in an older one waits to be coloured again
};
