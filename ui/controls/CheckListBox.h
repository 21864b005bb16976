#pragma once
#include <QListWidget>

#include <stdexcept>

// The list's error for an index that has no entry.
class ListIndexError : public std::out_of_range {
public:
    explicit ListIndexError(int index);
};

// A list of entries, each a text and a tick, with at most one entry selected.
// entryClicked() is raised only when the user changes the selected entry, by
// mouse or keyboard; changes made through this API raise nothing.
class CheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CheckListBox(QWidget *parent = nullptr);

    int entryCount() const { return count(); }
    QString entryText(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    void addEntry(const QString &text);
    void clearEntries();
    int selectedIndex() const; // -1 for none
    void setSelectedIndex(int index);
    // Swaps two entries' texts and ticks; throws ListIndexError for a bad
    // index, before anything changes.
    void exchange(int a, int b);
    void setEntryHeight(int pixels);
    // Where an entry's check box is drawn, in viewport coordinates.
    QRect checkBoxRect(int index) const;

signals:
    void entryClicked();
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    class ProgramChange;

    QListWidgetItem *checkedItem(int index) const;
    void selectionMoved();

    int entryHeight_ = 13;
    int programChanges_ = 0;
    int reported_ = -1; // the selection that the user was last told about
};
