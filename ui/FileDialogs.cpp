/*
 * Asks for a file to save or to open through a QFileDialog, and makes the details list of Qt's own
 * dialog read in Traditional Chinese. An event filter waits for the dialog's Show event, puts a
 * proxy over its file system model and widens the columns to fit. The proxy rewrites titles and
 * cell texts as the view asks for them, so the files themselves and their indexes stay the
 * model's. Both askers set the filter up before exec(), and return an empty string when the user
 * cancels.
 */
#include "ui/FileDialogs.h"

#include "ui/MessageBoxes.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>

namespace ui {

namespace {

// The order is QFileSystemModel's own column order; Columns is the count and sizes the arrays
// below.
enum Column { Name, Size, Type, Modified, Columns };

const QLocale &chinese()
{
    static const QLocale locale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    return locale;
}

// 1023 stays in bytes, while 1536 goes to the locale and becomes 1.5 of the next unit, in steps of
// 1024.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 位元組").arg(bytes);
    return chinese().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Qt's short format for Taiwan writes its day period as a bare "B".
QString timeText(const QDateTime &time) { return chinese().toString(time, QStringLiteral("yyyy/M/d ap h:mm")); }

QString typeText(const QFileInfo &info, const QString &given)
{
    // Folders come first: one named backup.old would otherwise read as a file of type OLD.
    if (info.isDir())
        return QStringLiteral("資料夾");
    // The types' own names are in the locale's language; in another, the suffix says it.
    if (QLocale().language() == QLocale::Chinese && QLocale().script() == QLocale::TraditionalChineseScript)
        return given;
    // Only the last suffix counts: data.tar.gz gives GZ.
    const QString suffix = info.suffix().toUpper();
    return suffix.isEmpty() ? QStringLiteral("檔案") : QStringLiteral("%1 檔案").arg(suffix);
}

class ChineseFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const titles[Columns] = {"名稱", "大小", "類型", "修改日期"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Columns)
            return QString::fromUtf8(titles[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Other roles, such as icons and alignment, pass through unchanged, as do the names.
        if (role != Qt::DisplayRole || !files || index.column() == Name)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case Size: return info.isDir() ? QString() : sizeText(info.size());
        case Type: return typeText(info, QIdentityProxyModel::data(index, role).toString());
        case Modified: return timeText(info.lastModified());
        default: return QIdentityProxyModel::data(index, role);
        }
    }
};

// The widgets exist once the dialog shows, and only when it is Qt's own.
class OnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        // Every path returns false, so the dialog still handles its event. The attribute is set
        // when a native dialog stands in for Qt's widgets.
        if (event->type() != QEvent::Show || !dialog || dialog->testAttribute(Qt::WA_DontShowOnScreen))
            return false;
        auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        // A dialog run again shows again; the proxy from the first time keeps the columns from
        // being set up twice.
        if (!details || dialog->proxyModel())
            return false;
        // Set before the widths are measured, which read the titles through the view's model. The
        // dialog owns it as parent.
        dialog->setProxyModel(new ChineseFiles(dialog));
        widenColumns(*dialog, *details);
        return false;
    }

private:
    static void widenColumns(QFileDialog &dialog, QTreeView &details)
    {
        const QFontMetrics metrics(details.font());
        const QDateTime late(QDate(2026, 12, 28), QTime(23, 59));
        // 1023 units of 2^30 bytes is the longest size text before the next unit starts again at
        // 1. The name column has no sample, as the loop begins at Size.
        const QString longest[Columns] = {QString(), sizeText(Q_INT64_C(1023) << 30), QStringLiteral("SQLite3 資料庫"),
                                          timeText(late)};
        QHeaderView *header = details.header();
        int added = 0;
        for (int column = Size; column < Columns; ++column) {
            const QString title = details.model()->headerData(column, Qt::Horizontal).toString();
            // The cell's and the title's margins, and a sort arrow's room.
            const int needed = qMax(metrics.horizontalAdvance(longest[column]), metrics.horizontalAdvance(title)) +
                               4 * metrics.averageCharWidth();
            if (header->sectionSize(column) < needed) {
                added += needed - header->sectionSize(column);
                header->resizeSection(column, needed);
            }
        }
        // The dialog grows by what the columns gained, so a column going from 80 to 110 takes no
        // 30 pixels from the others.
        dialog.resize(dialog.width() + added, dialog.height());
    }
};

} // namespace

void speakChinese(QFileDialog &dialog) { dialog.installEventFilter(new OnShow(&dialog)); }

QString askFileToSave(QWidget *parent, const QString &title, const QString &nameFilter, const QString &suffix,
                      const QString &suggestedName)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter);
    dialog.setDefaultSuffix(suffix);
    // The question is asked below instead, once the suffix is settled and the final path known.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(suggestedName);
    speakChinese(dialog);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        QString path = dialog.selectedFiles().constFirst();
        // "report" with suffix "csv" becomes "report.csv"; a name with any dot in it is kept. The
        // suffix is expected without its dot.
        if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(path) || confirmReplaceFile(parent, path))
            return path;
        // Replacing was declined: the dialog opens again with that name chosen.
        dialog.selectFile(path);
    }
}

QString askFileToOpen(QWidget *parent, const QString &title)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    speakChinese(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace ui
