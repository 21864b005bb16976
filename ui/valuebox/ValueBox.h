#pragma once
#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>

class HexView;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace ui {

// One cell's value whole, whatever its length or kind. A text shows in a
// plain-text editor, a text that is a JSON object or array also laid out
// beside it, read-only; a blob shows its size, its bytes in hex and the
// picture when it is one Qt reads. 存檔… writes the value to a file exactly
// (bytes as stored, a text as UTF-8); 載入檔案… reads one in (as bytes or
// as text, as the cell takes it). 確定 gives the change, if any, to the
// caller; 取消 gives none. A cell that takes no changes shows read-only,
// saying why.
class ValueBox : public QDialog {
    Q_OBJECT
public:
    // The cell as the box takes it.
    struct Cell {
        enum class Kind { Null, Text, Bytes };
        Kind kind = Kind::Null;
        QString field;         // the column's title
        QString text;          // Text: the whole text (a number's exact text)
        QByteArray bytes;      // Bytes: a blob's bytes, or those of a text that is not UTF-8; Text: as stored
        bool isBlob = false;   // Bytes: a blob, not a text
        QString numberKind;    // Text: 整數 or 實數 for a number, else empty
        bool loadsBytes = false;  // a file loaded goes in as bytes, else as text
        QString readOnlyReason;   // not empty: nothing can change, and this says why
    };
    // What 確定 gives.
    enum class Change { None, Text, Bytes };

    explicit ValueBox(const Cell &cell, QWidget *parent = nullptr);

    // What 確定 does with the change before the box closes, so that a
    // message it gives stands over the box.
    void onAccept(std::function<void()> write) { write_ = std::move(write); }
    void accept() override;
    // What 確定 gives (none while the box is read-only).
    Change change() const;
    // The whole text, its line breaks as the value had them, or the bytes.
    QString text() const;
    QByteArray bytes() const { return bytes_; }

    // What 存檔… and 載入檔案… do once a file is chosen: empty when done,
    // else why not (nothing changed then).
    QString saveTo(const QString &path) const;
    QString loadFrom(const QString &path);

private:
    void build();
    void showText(const QString &text);
    void showBytes();
    void showJson();
    void applyWrap();
    void saveAsked();
    void loadAsked();
    QString editorText() const;
    QString fileSuffix() const;
    void describe();

    Cell cell_;
    bool readOnly_;
    bool textMode_;         // the editor shows the value, else the bytes do
    QByteArray bytes_;      // the bytes shown (as stored or loaded)
    QString shownText_;     // the text the editor was given, exactly
    QString lineBreak_;     // the value's own line break, which the editor makes "\n"
    bool editorExact_ = true; // the editor gives shownText_ back exactly
    bool loaded_ = false;     // a file was loaded: a change even if it is the same
    std::function<void()> write_;
    QString pictureFormat_;

    QLabel *summary_;
    QLabel *note_;
    QStackedWidget *pages_;
    QPlainTextEdit *editor_;
    QPlainTextEdit *json_;
    QTimer *jsonTimer_;
    QCheckBox *wrap_;
    QTabWidget *bytesTabs_;
    QScrollArea *pictureArea_;
    QLabel *picture_;
    HexView *hex_;
    QPushButton *save_;
    QPushButton *load_;
    QPushButton *ok_;
    QPushButton *cancel_;
};

} // namespace ui
