/*
 * Names columns from left to right, checking each against the names already given out, so a later
 * column gives way to an earlier one.
 */
#include "data/query/FieldNames.h"

namespace data {

static bool taken(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

QStringList uniqueFieldNames(const std::vector<std::string> &columnNames)
{
    QStringList names;
    for (const std::string &raw : columnNames) {
        const QString name = QString::fromStdString(raw);
        if (!name.isEmpty() && !taken(names, name)) {
            names << name;
            continue;
        }
        // Names made here count as taken too: A, a, A_1 become A, a_1, A_1_1.
        const QString pattern = name.isEmpty() ? QStringLiteral("COLUMN%1") : name + QStringLiteral("_%1");
        int counter = 1;
        while (taken(names, pattern.arg(counter)))
            ++counter;
        names << pattern.arg(counter);
    }
    return names;
}

} // namespace data
