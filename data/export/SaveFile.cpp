#include "data/export/SaveFile.h"

#include "data/Messages.h"

#include <QCoreApplication>

namespace data {

SaveFileStream::SaveFileStream(const QString &path) : path_(path), file_(path)
{
    // Unbuffered: bytes left in Qt's buffer are written by commit(), which
    // then renames the file over the old one even when they found the disk full.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        reason_ = writeFailureReason(file_.error(), file_.errorString());
}

SaveFileStream::~SaveFileStream()
{
    if (!finished_)
        file_.cancelWriting();
}

bool SaveFileStream::write(const QByteArray &bytes)
{
    if (reason_.isEmpty())
        reason_ = writeAll(file_, bytes);
    return reason_.isEmpty();
}

QString SaveFileStream::finish()
{
    finished_ = true;
    if (reason_.isEmpty() && !file_.commit())
        reason_ = writeFailureReason(file_.error(), file_.errorString());
    if (reason_.isEmpty())
        return {};
    file_.cancelWriting();
    return QString::fromStdString(messages::cannotWriteFile(path_.toStdString(), reason_.toStdString()));
}

QString saveFile(const QString &path, const QByteArray &bytes)
{
    SaveFileStream file(path);
    file.write(bytes);
    return file.finish();
}

QString writeAll(QFileDevice &file, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return writeFailureReason(file.error(), file.errorString());
        done += qsizetype(written);
    }
    if (!file.flush())
        return writeFailureReason(file.error(), file.errorString());
    return {};
}

QString writeFailureReason(QFileDevice::FileError error, const QString &qtText)
{
    // What Qt sets for ENOSPC on a write.
    if (error == QFileDevice::ResourceError)
        return QString::fromUtf8(messages::kDiskFull);
    // QIODevice's text when none was set, in English or translated.
    const bool unknown = qtText.isEmpty() || qtText == QLatin1String("Unknown error") ||
                         qtText == QCoreApplication::translate("QIODevice", "Unknown error");
    if (!unknown)
        return qtText;
    switch (error) {
    case QFileDevice::OpenError: return QString::fromUtf8(messages::kFileNotCreated);
    case QFileDevice::RenameError: return QString::fromUtf8(messages::kFileNotReplaced);
    default: return QString::fromUtf8(messages::kFileNotWrittenWhole);
    }
}

} // namespace data
