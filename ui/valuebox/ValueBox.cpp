/*
 * Shows one cell's value in a dialog and works out what, if anything, the user changed. The
 * constructor builds the widgets, then showText or showBytes fills one of two pages; loading a
 * file goes through the same two methods, so a loaded value may switch the page. textMode_ says
 * which page holds the value, and loaded_ marks it as replaced by a file. Those two, with the
 * visibility of the JSON pane, steer the summary, the suggested file suffix, saving and the
 * reported change, so they must be set before describe runs.
 */
#include "ui/valuebox/ValueBox.h"

#include "data/Messages.h"
#include "data/export/SaveFile.h"
#include "data/export/ValueText.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/controls/TextWrap.h"
#include "ui/valuebox/HexView.h"
#include "ui/valuebox/JsonText.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace ui {

namespace {

// Neither engine keeps a longer value in a column (SQLite's default limit,
// PostgreSQL's field size).
constexpr qint64 kLargestFile = qint64(1) << 30;
// The JSON view follows the typing once it pauses.
constexpr int kJsonPauseMs = 300;

QString count(qint64 n) { return QLocale(QLocale::English).toString(n); }

qsizetype characterCount(const QString &text)
{
    // A character beyond U+FFFF takes two UTF-16 units; leaving out the low one counts it once, so
    // "a" and one emoji are 2, not 3.
    qsizetype n = text.size();
    for (const QChar c : text)
        n -= c.isLowSurrogate();
    return n;
}

// The one line break a text uses throughout ("\n" when it has none), or
// none when it mixes them or uses U+2029, which the editor makes a "\n".
std::optional<QString> soleLineBreak(const QString &text)
{
    // Empty until the first break is met; later breaks must equal it. "a\r\nb\nc" finds "\r\n",
    // then "\n", and so gives none.
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString kind;
        const QChar c = text.at(i);
        // The pair is tested first and its "\n" skipped, else each "\r\n" would count as two
        // different breaks.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            kind = QStringLiteral("\r\n"), ++i;
        else if (c == u'\r' || c == u'\n')
            kind = QString(c);
        else if (c == QChar::ParagraphSeparator)
            return std::nullopt;
        else
            continue;
        if (found.isEmpty())
            found = kind;
        else if (found != kind)
            return std::nullopt;
    }
    return found.isEmpty() ? QStringLiteral("\n") : found;
}

} // namespace

ValueBox::ValueBox(const Cell &cell, QWidget *parent)
    : QDialog(parent), cell_(cell), readOnly_(!cell.readOnlyReason.isEmpty()),
      textMode_(cell.kind != Cell::Kind::Bytes), bytes_(cell.bytes)
{
    setObjectName(QStringLiteral("ValueBox"));
    setWindowTitle((readOnly_ ? QStringLiteral("檢視值 - %1") : QStringLiteral("檢視/編輯值 - %1")).arg(cell.field));
    // The widgets must exist before a value is shown. A NULL goes in as an empty text.
    build();
    if (textMode_)
        showText(cell.kind == Cell::Kind::Text ? cell.text : QString());
    else
        showBytes();
    resize(720, 480);
}

void ValueBox::build()
{
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("valueSummary"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("valueNote"));
    note_->setWordWrap(true);

    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("valueText"));
    editor_->setReadOnly(readOnly_);
    // Tells a NULL from an empty text, which would look the same in the editor.
    if (cell_.kind == Cell::Kind::Null)
        editor_->setPlaceholderText(QStringLiteral("(NULL)"));
    json_ = new QPlainTextEdit(this);
    json_->setObjectName(QStringLiteral("jsonView"));
    json_->setReadOnly(true);
    json_->hide();
    auto *texts = new QSplitter(Qt::Horizontal, this);
    texts->addWidget(editor_);
    texts->addWidget(json_);
    jsonTimer_ = new QTimer(this);
    jsonTimer_->setSingleShot(true);
    jsonTimer_->setInterval(kJsonPauseMs);
    connect(jsonTimer_, &QTimer::timeout, this, &ValueBox::showJson);
    // Each edit starts the single-shot timer afresh, so showJson runs once, 300 ms after the last
    // one, and not on every key.
    connect(editor_, &QPlainTextEdit::textChanged, jsonTimer_, qOverload<>(&QTimer::start));

    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setAlignment(Qt::AlignCenter);
    // The box owns them while they are no tab (a text, a blob not a picture).
    pictureArea_ = new QScrollArea(this);
    // Hidden by hand because a child of the box that sits in no layout or tab would otherwise
    // appear over the other widgets when the box is shown. The same goes for hex_.
    pictureArea_->hide();
    pictureArea_->setObjectName(QStringLiteral("pictureArea"));
    pictureArea_->setWidget(picture_);
    pictureArea_->setWidgetResizable(true);
    hex_ = new HexView(this);
    hex_->hide();
    hex_->setObjectName(QStringLiteral("hexView"));
    bytesTabs_ = new QTabWidget(this);
    bytesTabs_->setObjectName(QStringLiteral("bytesTabs"));

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("valuePages"));
    pages_->addWidget(texts);
    pages_->addWidget(bytesTabs_);

    wrap_ = new QCheckBox(QStringLiteral("自動換行"), this);
    wrap_->setObjectName(QStringLiteral("wordWrap"));
    wrap_->setChecked(true);
    connect(wrap_, &QCheckBox::toggled, this, &ValueBox::applyWrap);

    save_ = new QPushButton(QStringLiteral("存檔…"), this);
    save_->setObjectName(QStringLiteral("saveButton"));
    // Of the four buttons only ok_ keeps the auto default a dialog gives it, so Enter does not set
    // off saving, loading or cancelling.
    save_->setAutoDefault(false);
    load_ = new QPushButton(QStringLiteral("載入檔案…"), this);
    load_->setObjectName(QStringLiteral("loadButton"));
    load_->setAutoDefault(false);
    load_->setEnabled(!readOnly_);
    ok_ = new QPushButton(QStringLiteral("確定"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setVisible(!readOnly_);
    cancel_ = new QPushButton(readOnly_ ? QStringLiteral("關閉") : QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &ValueBox::saveAsked);
    connect(load_, &QPushButton::clicked, this, &ValueBox::loadAsked);
    connect(ok_, &QPushButton::clicked, this, &ValueBox::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(wrap_);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(load_);
    buttons->addSpacing(16);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(note_);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
}

// The editor takes the text with "\n" between lines; the value's own line
// break comes back on the way out. A text the editor cannot give back
// exactly is only shown.
void ValueBox::showText(const QString &text)
{
    // shownText_ and lineBreak_ have to be set before editorText is called, since it reads both.
    textMode_ = true;
    shownText_ = text;
    const std::optional<QString> lineBreak = soleLineBreak(text);
    lineBreak_ = lineBreak.value_or(QStringLiteral("\n"));
    QString lines = text;
    // "a\r\nb" enters the editor as "a\nb"; editorText turns it back.
    if (lineBreak_ != QLatin1String("\n"))
        lines.replace(lineBreak_, QStringLiteral("\n"));
    editor_->setWordWrapMode(wrapModeFor(lines));
    editor_->setPlainText(lines);
    editorExact_ = lineBreak.has_value() && editorText() == text;
    editor_->setReadOnly(readOnly_ || !editorExact_);
    editor_->document()->setModified(false);
    pages_->setCurrentIndex(0);
    wrap_->setEnabled(true);
    applyWrap();
    // Run at once, not after the pause, because describe below asks whether the JSON pane is
    // hidden. setPlainText has started the timer through textChanged, and stopping it saves a
    // second parse of the same text.
    showJson();
    jsonTimer_->stop();
    describe();
}

void ValueBox::showBytes()
{
    textMode_ = false;
    pictureFormat_.clear();
    QBuffer buffer(&bytes_);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (reader.canRead()) {
        pictureFormat_ = QString::fromLatin1(reader.format()).toUpper();
        image = reader.read();
    }
    // A file may have a known header and still fail to decode. It then counts as plain bytes, with
    // no picture named in the summary and "bin" as its suffix.
    if (image.isNull())
        pictureFormat_.clear();
    // clear takes the pages out without deleting them, so pictureArea_ and hex_ can be added again
    // after each load. The picture goes in first and is thus the tab in front.
    bytesTabs_->clear();
    if (!image.isNull()) {
        picture_->setPixmap(QPixmap::fromImage(image));
        bytesTabs_->addTab(pictureArea_, QStringLiteral("圖片"));
    }
    hex_->setBytes(bytes_);
    bytesTabs_->addTab(hex_, QStringLiteral("十六進位"));
    pages_->setCurrentIndex(1);
    wrap_->setEnabled(false);
    describe();
}

// Rebuilds the summary, the note and the state of the save button from the current members. The
// cell's read-only reason takes precedence: the other notes are set only while the note is empty.
// Once a file is loaded, the labels that belong to the stored value (BLOB, NULL, the number kind)
// no longer apply.
void ValueBox::describe()
{
    QString summary;
    QString note = cell_.readOnlyReason;
    if (!textMode_) {
        summary = cell_.isBlob && !loaded_ ? QStringLiteral("二進位資料 (BLOB)﹐%1 位元組").arg(count(bytes_.size()))
                                           : QStringLiteral("%1 位元組").arg(count(bytes_.size()));
        if (!pictureFormat_.isEmpty())
            summary += QStringLiteral("﹐%1 圖片").arg(pictureFormat_);
        if (!cell_.isBlob && !loaded_ && note.isEmpty())
            note = QString::fromUtf8(data::messages::kValueNotUtf8InBox);
    } else if (cell_.kind == Cell::Kind::Null && !loaded_) {
        summary = QStringLiteral("NULL");
    } else {
        summary = QStringLiteral("%1﹐%2 個字元")
                      .arg(!json_->isHidden()                                  ? QStringLiteral("JSON 文字")
                           : !cell_.numberKind.isEmpty() && !loaded_ ? cell_.numberKind
                                                                      : QStringLiteral("文字"))
                      .arg(count(characterCount(shownText_)));
        if (!editorExact_ && note.isEmpty())
            note = QString::fromUtf8(data::messages::kTextNotExactInEditor);
    }
    summary_->setText(summary);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    // A NULL has nothing to write until a file has been loaded over it.
    save_->setEnabled(!(textMode_ && cell_.kind == Cell::Kind::Null && !loaded_));
}

void ValueBox::applyWrap()
{
    // This decides whether lines wrap at all; the word wrap mode set with each text decides where
    // they may break.
    const bool wrap = wrap_->isChecked();
    for (QPlainTextEdit *edit : {editor_, json_})
        edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void ValueBox::showJson()
{
    const QString text = editorText();
    const bool json = isJsonDocument(text);
    // The pane is filled before it is shown. For a text that is not JSON it keeps its old content,
    // but hidden.
    if (json) {
        const QString indented = indentedJson(text);
        json_->setWordWrapMode(wrapModeFor(indented));
        json_->setPlainText(indented);
    }
    // isHidden tells whether the pane itself was hidden, so it also works while the box is not yet
    // on screen; isVisible would be false there. The summary names the kind of text, so it is
    // redone only when this flips.
    const bool wasShown = !json_->isHidden();
    json_->setVisible(json);
    if (wasShown != json)
        describe();
}

QString ValueBox::editorText() const
{
    // The editor is read-only in this case, so no typing is lost by giving back the original.
    if (!editorExact_)
        return shownText_;
    // toRawText keeps no-break spaces, which toPlainText would turn into ordinary ones. It
    // separates the lines with U+2029, hence the replacement below. Lines typed by the user get
    // the value's own break too.
    QString text = editor_->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (lineBreak_ != QLatin1String("\n"))
        text.replace(QLatin1Char('\n'), lineBreak_);
    return text;
}

void ValueBox::accept()
{
    // Runs even when nothing changed, so the callback has to ask change() what there is to write.
    if (write_ && !readOnly_)
        write_();
    QDialog::accept();
}

// Bytes cannot be edited here, so only a loaded file changes them. A text is compared with the one
// first shown, so typing something and removing it again is no change.
ValueBox::Change ValueBox::change() const
{
    if (readOnly_)
        return Change::None;
    if (!textMode_)
        return loaded_ ? Change::Bytes : Change::None;
    const QString now = editorText();
    // An editor left empty keeps the NULL; to get an empty text in its place, an empty file must
    // be loaded.
    if (cell_.kind == Cell::Kind::Null)
        return loaded_ || !now.isEmpty() ? Change::Text : Change::None;
    return loaded_ || now != shownText_ ? Change::Text : Change::None;
}

QString ValueBox::text() const { return editorText(); }

QString ValueBox::saveTo(const QString &path) const
{
    QByteArray bytes;
    // The stored bytes are used only for a text cell that was neither loaded over nor edited, and
    // only if the cell brought them along. Any other text is encoded from the editor.
    if (!textMode_)
        bytes = bytes_;
    else if (cell_.kind == Cell::Kind::Text && !loaded_ && editorText() == shownText_ && !cell_.bytes.isNull())
        bytes = cell_.bytes; // as stored, byte for byte
    else
        bytes = editorText().toUtf8();
    return data::saveFile(path, bytes);
}

// Each check comes before the first member is assigned, so a failure leaves the shown value and
// loaded_ as they were.
QString ValueBox::loadFrom(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString::fromStdString(data::messages::cannotReadFile(path.toStdString(), file.errorString().toStdString()));
    // Tested before reading, so that an oversized file is not pulled into memory. Exactly
    // 1,073,741,824 bytes still pass.
    if (file.size() > kLargestFile)
        return QString::fromStdString(data::messages::fileTooLarge(path.toStdString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading breaks off, so only the error state reveals a
    // partial read.
    if (file.error() != QFileDevice::NoError)
        return QString::fromStdString(data::messages::cannotReadFile(path.toStdString(), file.errorString().toStdString()));
    if (cell_.loadsBytes) {
        bytes_ = bytes;
        loaded_ = true;
        showBytes();
        return {};
    }
    if (!QByteArrayView(bytes).isValidUtf8())
        return QString::fromStdString(data::messages::fileNotUtf8(path.toStdString()));
    // Set before showText, whose describe call already depends on it. The view carries its length,
    // so zero bytes inside the file do not cut the text short.
    loaded_ = true;
    showText(data::textFromUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    return {};
}

QString ValueBox::fileSuffix() const
{
    // A decoded PNG gives "png", other bytes "bin"; a text gives "json" while the JSON pane is up.
    if (!textMode_)
        return pictureFormat_.isEmpty() ? QStringLiteral("bin") : pictureFormat_.toLower();
    return json_->isHidden() ? QStringLiteral("txt") : QStringLiteral("json");
}

void ValueBox::saveAsked()
{
    const QString suffix = fileSuffix();
    // For a field "photo" holding a PNG the suggested name is "photo.png". Passing both values in
    // one arg call keeps a "%2" in the column's title from being replaced.
    const QString path = askFileToSave(this, QStringLiteral("存檔"), QStringLiteral("%1 檔案 (*.%2);;所有檔案 (*)").arg(suffix.toUpper(), suffix),
                                       suffix, QStringLiteral("%1.%2").arg(cell_.field, suffix));
    if (path.isEmpty())
        return;
    const QString failure = saveTo(path);
    if (!failure.isEmpty())
        showError(failure);
}

void ValueBox::loadAsked()
{
    const QString path = askFileToOpen(this, QStringLiteral("載入檔案"));
    // An empty path means no file was chosen, which is not an error.
    if (path.isEmpty())
        return;
    const QString failure = loadFrom(path);
    if (!failure.isEmpty())
        showError(failure);
}

} // namespace ui
