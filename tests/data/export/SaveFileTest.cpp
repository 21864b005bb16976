// Writing a file for the user, as the export does: what a full disk or
// another failure says, and that it leaves no half file behind.
#include "data/Messages.h"
#include "data/export/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// A disk that fills up: while armed, writes to files in one folder take what
// is left of a budget and then fail with ENOSPC, as the kernel's do. Making a
// disk really full needs a small file system mounted, which only root may do.
struct FullDisk {
    QByteArray folder; // with a slash at its end; empty: not armed
    qint64 room = 0;
} fullDisk;

bool inFullFolder(int fd)
{
    if (fullDisk.folder.isEmpty())
        return false;
    char link[4096];
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = readlink(proc.constData(), link, sizeof link);
    return n > 0 && QByteArray(link, n).startsWith(fullDisk.folder);
}

} // namespace

// Stands in for the C library's write(), which Qt calls; the rest pass on.
extern "C" ssize_t write(int fd, const void *buffer, size_t count)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    if (count > 0 && inFullFolder(fd)) {
        if (fullDisk.room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        count = std::min<size_t>(count, size_t(fullDisk.room));
        const ssize_t written = next(fd, buffer, count);
        if (written > 0)
            fullDisk.room -= written;
        return written;
    }
    return next(fd, buffer, count);
}

class SaveFileTest : public QObject {
    Q_OBJECT
private slots:
    void fullDiskIsSaidAndLeavesTheOldFile_data();
    void fullDiskIsSaidAndLeavesTheOldFile();
    void devFullIsSaidToBeFull();
    void unknownErrorIsSaidInWords_data();
    void unknownErrorIsSaidInWords();
    void cleanup() { fullDisk = {}; }
};

void SaveFileTest::fullDiskIsSaidAndLeavesTheOldFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("fileThere");
    QTest::newRow("full at the first byte") << 100000 << qint64(0) << true;
    // The system takes what fits; Qt calls that no error.
    QTest::newRow("full part way") << 100000 << qint64(4000) << true;
    QTest::newRow("full part way, no file there before") << 100000 << qint64(4000) << false;
    // Less than Qt's buffer holds: written only as the file is committed.
    QTest::newRow("small file, full at the first byte") << 1000 << qint64(0) << true;
}

void SaveFileTest::fullDiskIsSaidAndLeavesTheOldFile()
{
    QFETCH(int, size);
    QFETCH(qint64, room);
    QFETCH(bool, fileThere);
    QTemporaryDir dir;
    const QString path = dir.filePath("結果.csv");
    if (fileThere) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    const QByteArray bytes(size, 'x');
    fullDisk = {QFile::encodeName(dir.path()) + '/', room};
    const QString failure = data::saveFile(path, bytes);
    fullDisk = {};

    QCOMPARE(failure, QString::fromStdString(data::messages::cannotWriteFile(path.toStdString(),
                                                                            data::messages::kDiskFull)));
    const QStringList left = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    QCOMPARE(left, fileThere ? QStringList{"結果.csv"} : QStringList());
    if (fileThere) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old\r\n"));
    }
    QCOMPARE(data::saveFile(path, bytes), QString()); // with room again
    QCOMPARE(QFileInfo(path).size(), bytes.size());
}

// The kernel's own ENOSPC, through Qt, on a device that is always full.
void SaveFileTest::devFullIsSaidToBeFull()
{
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("no /dev/full here");
    QCOMPARE(data::writeAll(full, QByteArray(100, 'x')), QString::fromUtf8(data::messages::kDiskFull));
}

void SaveFileTest::unknownErrorIsSaidInWords_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("qtText");
    QTest::addColumn<QString>("reason");
    const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
    QTest::newRow("write, unknown") << int(QFileDevice::WriteError) << "Unknown error"
                                    << text(data::messages::kFileNotWrittenWhole);
    QTest::newRow("rename, no text") << int(QFileDevice::RenameError) << "" << text(data::messages::kFileNotReplaced);
    QTest::newRow("open, unknown") << int(QFileDevice::OpenError) << "Unknown error"
                                   << text(data::messages::kFileNotCreated);
    QTest::newRow("write, the system's words") << int(QFileDevice::WriteError) << "Input/output error"
                                               << "Input/output error";
}

void SaveFileTest::unknownErrorIsSaidInWords()
{
    QFETCH(int, error);
    QFETCH(QString, qtText);
    QFETCH(QString, reason);
    QCOMPARE(data::writeFailureReason(QFileDevice::FileError(error), qtText), reason);
}

QTEST_GUILESS_MAIN(SaveFileTest)

#include "SaveFileTest.moc"
