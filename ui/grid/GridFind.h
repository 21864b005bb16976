#pragma once
#include <QString>

#include <optional>

class DBGrid;
class FindBox;
namespace data { class DataSource; }

// Find in the result (Ctrl+F, F3, Shift+F3): the grid's rows in its order,
// sorted or not, the visible columns in theirs, on from the current cell and
// round past the end to it. The rest of the result is read first, as Ctrl+End
// reads it; the current cell goes to the match, in sight, or the box says
// there is none. Cells are read from the result's store (ValueFinder): a
// million rows make no QString.
class GridFind {
public:
    explicit GridFind(DBGrid *grid) : grid_(grid) {}

    struct Request {
        QString text;
        bool caseSensitive = false;
        bool wholeCell = false;
    };

    void follow(data::DataSource *source);
    // Ctrl+F: the box, shown and in front.
    void openBox();
    // F3 and Shift+F3: the box's text again, or the box while it has none.
    void findAgain(bool forward);
    // Now, or once the rest is read.
    void find(const Request &request, bool forward);
    // A find waiting for the rest of the result is dropped: the user went on.
    void forget() { pending_.reset(); }
    FindBox *box() const { return box_; } // null until first opened

private:
    struct Pending {
        Request request;
        bool forward;
    };
    void sourceFullyRead();
    bool search(const Request &request, bool forward);
    Request boxRequest() const;
    void makeBox();

    DBGrid *grid_;
    FindBox *box_ = nullptr;
    std::optional<Pending> pending_;
};
