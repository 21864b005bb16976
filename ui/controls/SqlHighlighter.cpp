/*
 * Lexes a document line by line, storing in each block the number of the state it ends in, so that
 * lexing can resume at a line without going back to the top. Taking on a document computes only
 * these states; colours are added by contentsChange for small edits and by colourLines for lines
 * about to be drawn. Both go through colourBlock, which stamps the line with the current
 * generation. Raising generation_ therefore makes old colours stale without visiting the lines.
 */
#include "ui/controls/SqlHighlighter.h"

#include "sql/SqlKeywords.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <string_view>

namespace {

// Each colour change splits a line into one more piece to lay out: a line of
// a million numbers would take seconds. Past this many the rest of the line
// is drawn plain, the lexer going on to the lines after it all the same.
constexpr qsizetype kMostRangesInLine = 10000;

// The colours a line has: of which generation.
struct LineColours : QTextBlockUserData {
    explicit LineColours(int generation) : generation(generation) {}
    int generation;
};

// The view points into the string's own buffer, so the string must outlive it; lexBlock keeps its
// copy of the line in a local for that reason.
std::u16string_view viewOf(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

int startStateOf(const QTextBlock &block)
{
    // A block not lexed yet has user state -1, which is raised to 0, the same start as for the
    // first line.
    const QTextBlock before = block.previous();
    return before.isValid() ? std::max(before.userState(), 0) : 0;
}

} // namespace

// Entry 0 of states_ is the lexer's initial state, which is why 0 can stand for the start of a
// document.
SqlHighlighter::SqlHighlighter(QObject *parent)
    : QObject(parent), states_{sql::LexState<char16_t>{}}
{
}

void SqlHighlighter::setDocument(QTextDocument *document)
{
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    document_ = document;
    if (!document_)
        return;
    connect(document_, &QTextDocument::contentsChange, this, &SqlHighlighter::contentsChange);
    ++generation_;
    int state = 0;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        state = lexBlock(block, state, nullptr);
        block.setUserState(state);
    }
}

void SqlHighlighter::setColours(const SqlColours &colours)
{
    if (colours == colours_ && keyword_.isValid())
        return;
    colours_ = colours;
    const auto format = [](const QColor &colour) {
        QTextCharFormat f;
        f.setForeground(colour);
        return f;
    };
    keyword_ = format(colours.keyword);
    text_ = format(colours.text);
    comment_ = format(colours.comment);
    number_ = format(colours.number);
    quotedName_ = format(colours.quotedName);
    ++generation_;
}

int SqlHighlighter::stateNumber(const sql::LexState<char16_t> &state)
{
    // Equal states share one number, so contentsChange can compare lexer states as plain ints.
    // Entries are never removed or moved, since blocks hold their indices.
    const auto known = std::find(states_.begin(), states_.end(), state);
    if (known != states_.end())
        return int(known - states_.begin());
    states_.push_back(state);
    return int(states_.size() - 1);
}

int SqlHighlighter::lexBlock(const QTextBlock &block, int startState, QList<QTextLayout::FormatRange> *ranges)
{
    const QString line = block.text();
    const std::u16string_view view = viewOf(line);
    sql::Lexer<char16_t> lexer(view, states_[std::size_t(startState)]);
    // The format of the last coloured token. Plain tokens do not reset it, so the merge below also
    // tests that the two touch: comments at 0 to 5 and 5 to 9 become one range of length 9. Once
    // the limit has dropped a token, that test also keeps later ones from stretching an earlier
    // range.
    const QTextCharFormat *last = nullptr;
    for (sql::Token t; lexer.next(t);) {
        if (!ranges)
            continue;
        const QTextCharFormat *format = nullptr;
        switch (t.kind) {
        case sql::TokenKind::Word:
            if (sql::isKeyword(view.substr(t.begin, t.end - t.begin)))
                format = &keyword_;
            break;
        case sql::TokenKind::Number:
            format = &number_;
            break;
        case sql::TokenKind::Text:
            format = &text_;
            break;
        case sql::TokenKind::QuotedName:
            format = &quotedName_;
            break;
        case sql::TokenKind::Comment:
            format = &comment_;
            break;
        default:
            break;
        }
        if (!format)
            continue;
        // A run of one colour is one range: fewer ranges, fewer pieces to lay out.
        if (format == last && ranges->last().start + ranges->last().length == int(t.begin))
            ranges->last().length += int(t.end - t.begin);
        else if (ranges->size() < kMostRangesInLine)
            ranges->append({int(t.begin), int(t.end - t.begin), *format});
        last = format;
    }
    return stateNumber(lexer.state());
}

bool SqlHighlighter::coloured(const QTextBlock &block) const
{
    const auto *colours = static_cast<const LineColours *>(block.userData());
    return colours && colours->generation == generation_;
}

int SqlHighlighter::colourBlock(QTextBlock &block, int startState)
{
    QList<QTextLayout::FormatRange> ranges;
    const int endState = lexBlock(block, startState, &ranges);
    block.layout()->setFormats(ranges);
    // The block owns its user data, so an existing stamp is updated in place and a new one is
    // handed over.
    if (auto *colours = static_cast<LineColours *>(block.userData()))
        colours->generation = generation_;
    else
        block.setUserData(new LineColours(generation_));
    return endState;
}

void SqlHighlighter::colourLines(const QTextBlock &first, const QTextBlock &last)
{
    if (!document_ || !first.isValid() || !last.isValid())
        return;
    // A layout still under way may give the two the wrong way round.
    const int top = std::min(first.blockNumber(), last.blockNumber());
    // Blocks 40 and 10 give top 10 and 31 lines.
    const int lines = std::min(std::abs(last.blockNumber() - first.blockNumber()) + 1, kMostLinesDrawn);
    int from = -1, to = 0;
    QTextBlock block = document_->findBlockByNumber(top);
    for (int line = 0; line < lines && block.isValid(); ++line, block = block.next()) {
        if (!coloured(block)) {
            // The stored state of the line before is enough to start from, and the line's own end
            // state stays as it is because its text has not changed.
            colourBlock(block, startStateOf(block));
            if (from < 0)
                from = block.position();
            to = block.position() + block.length();
        }
    }
    // One span runs from the first newly coloured line to the last, so the layout is told once,
    // even if lines between already had their colours.
    if (from >= 0)
        document_->markContentsDirty(from, to - from); // laid out again with the colours
}

// Runs before the document's layout takes the change up: the lines of a
// small edit are laid out once, coloured.
void SqlHighlighter::contentsChange(int position, int removed, int added)
{
    if (!document_)
        return;
    QTextBlock block = document_->findBlock(position);
    if (!block.isValid())
        return;
    // After a removal the span reaches one character further, so an edit ending at a line's end
    // takes in the next line too. Past the document's end, the last block stands in.
    QTextBlock lastChanged = document_->findBlock(position + added + (removed > 0 ? 1 : 0));
    if (!lastChanged.isValid())
        lastChanged = document_->lastBlock();
    const int changedEnd = lastChanged.position() + lastChanged.length();
    const bool colourNow = lastChanged.blockNumber() - block.blockNumber() < kLinesColouredAtOnce;
    int state = startStateOf(block);
    // Beyond the changed lines the loop goes on only while a line's end state differs from its old
    // one. A newly opened comment thus runs down until some line ends as it did before.
    for (bool carried = false; block.isValid() && (block.position() < changedEnd || carried); block = block.next()) {
        const int before = block.userState();
        if (colourNow && block.position() < changedEnd) {
            state = colourBlock(block, state);
        } else {
            // generation_ starts at 0 and only grows, so -1 never matches it.
            if (auto *colours = static_cast<LineColours *>(block.userData()))
                colours->generation = -1; // coloured again when drawn
            state = lexBlock(block, state, nullptr);
        }
        block.setUserState(state);
        carried = state != before;
    }
}
