#pragma once
#include <algorithm>

// The grid rows the views hold: from start on, at most `most` of them. Qt's
// vertical header keeps an item per row and places them all anew after each
// change, some 20 ms at ten million; a range of a few million keeps that
// within a frame.
struct RowRange {
    int start = 0; // the grid row of the range's first
    int rows = 0;
    int most = 0;

    int end() const { return start + rows; }
    bool holds(int gridRow) const { return gridRow >= start && gridRow < end(); }

    // Rows coming or going at grid rows [at, at + n): how many lie before the
    // range, and how many join or leave it (from range row `first`).
    struct Change {
        int before = 0;
        int inside = 0;
        int first = 0;
    };
    // Rows read on join a range that is not yet full; a single row (the
    // editor's) joins the range it lands in.
    Change inserting(int at, int n) const
    {
        Change c;
        c.first = at - start;
        c.before = at < start ? n : 0;
        if (c.before > 0 || at > end())
            c.inside = 0;
        else if (n == 1 || at < end())
            c.inside = n;
        else
            c.inside = std::clamp(most - rows, 0, n);
        return c;
    }
    Change removing(int top, int bottom) const
    {
        Change c;
        const int from = std::max(top, start);
        const int to = std::min(bottom, end() - 1);
        c.first = from - start;
        c.before = std::max(0, std::min(bottom, start - 1) - top + 1);
        c.inside = std::max(0, to - from + 1);
        return c;
    }
    void inserted(const Change &c)
    {
        start += c.before;
        rows += c.inside;
    }
    void removed(const Change &c)
    {
        start -= c.before;
        rows -= c.inside;
    }
};
