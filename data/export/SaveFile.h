#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

namespace data {

// A file written piece by piece through a file beside it, renamed over it
// once finished (QSaveFile): a failure leaves no half file, and a file that
// was there as it was. After the first failure nothing more is written.
class SaveFileStream {
public:
    explicit SaveFileStream(const QString &path);
    ~SaveFileStream(); // not finished: the file beside it goes
    bool write(const QByteArray &bytes);
    bool failed() const { return !reason_.isEmpty(); }
    // Empty when all is written and in place; else the message for the user,
    // naming the file and why.
    QString finish();

private:
    QString path_;
    QSaveFile file_;
    QString reason_;
    bool finished_ = false;
};

// Writes the bytes to the file at path through a file beside it, renamed
// over it once all is written (QSaveFile): a failure leaves no half file,
// and a file that was there as it was. Empty when written; else the message
// for the user, naming the file and why.
QString saveFile(const QString &path, const QByteArray &bytes);

// Writes all the bytes to an open file. A write the system took only in part
// is followed by one for the rest, which brings the system's error out: Qt
// reports a short write as no error at all. Empty when written, else why not.
QString writeAll(QFileDevice &file, const QByteArray &bytes);

// Why a write failed, in words: the disk full for Qt's code of it; Qt's own
// text where it has one; ours by the code where it has only "Unknown error".
QString writeFailureReason(QFileDevice::FileError error, const QString &qtText);

} // namespace data
