#pragma once
#include <QString>

#include <string>
#include <string_view>

namespace data {

struct CellView;

// What the find in the result looks for in each cell: a text anywhere in the
// value or as the whole of it, with or without regard to case (Unicode's
// simple case folding, as QString compares). A value reads as its exact
// text: a number as a copy gives it (708.0), a text as stored. NULL and
// blobs never match, nor does an empty text.
//
// Cells are matched in their stored bytes, so that a million rows make no
// QString: a text whose case cannot count (digits, Chinese) is a byte search,
// an ASCII cell a byte search without case, and only a cell beyond ASCII
// without regard to case is decoded, into a buffer kept for the next.
class ValueFinder {
public:
    ValueFinder(const QString &text, bool caseSensitive, bool wholeCell);

    bool matches(const CellView &cell) const;
    // A text as UTF-8, such as one typed into a cell.
    bool matchesText(std::string_view utf8) const;

private:
    bool matchesNumber(std::string_view chars) const;
    bool matchesAsciiFolded(std::string_view ascii) const;
    bool matchesDecoded(std::string_view utf8) const;

    bool wholeCell_;
    bool byBytes_;       // the case counts, or cannot count: bytes compare
    bool numberLike_;    // could be all or part of a number's text
    bool asciiFolded_;   // the folded text is ASCII: an ASCII cell is searched as it is
    std::string needle_; // UTF-8; folded where case does not count
    std::u32string folded_;
    mutable std::u32string scratch_; // a cell decoded and folded
};

} // namespace data
