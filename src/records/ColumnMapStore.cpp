/*
 * Each remembered map is kept as one settings value: a compact JSON array holding, for each source
 * column in order, the import column it feeds, or an empty string. find reads it back under the
 * key that keyOf derives from the header, then rebuilds and checks the map.
 */
#include "ColumnMapStore.h"

#include "ImportColumnNames.h"
#include "data/DbSettings.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

std::optional<ImportColumnMap> ColumnMapStore::find(const QStringList &headerNames, int columnCount) const
{
    const std::optional<QString> kept = DbSettings::find(m_database, keyOf(headerNames));
    if (!kept)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(kept->toUtf8());
    if (!document.isArray())
        return std::nullopt;
    const QStringList importColumns = ImportColumnNames::importColumns();
    ImportColumnMap map;
    map.fitTo(columnCount);
    const QJsonArray targets = document.array();
    // An empty target leaves the column unmapped. A target beyond columnCount or not among the
    // import columns rejects the whole kept map, and so does any problem the rebuilt map reports.
    for (int column = 0; column < targets.size(); ++column) {
        const QString target = targets.at(column).toString();
        if (target.isEmpty())
            continue;
        if (column >= columnCount || !importColumns.contains(target))
            return std::nullopt;
        map.setTarget(column, target);
    }
    if (!map.problem().isEmpty())
        return std::nullopt;
    return map;
}

void ColumnMapStore::remember(const QStringList &headerNames, const ImportColumnMap &map)
{
    const QJsonArray targets = QJsonArray::fromStringList(map.targets());
    DbSettings::setValue(m_database, keyOf(headerNames),
                         QString::fromUtf8(QJsonDocument(targets).toJson(QJsonDocument::Compact)));
}

// The normalized names in their order are written as compact JSON and hashed with SHA-256. The key
// is the settings prefix followed by 64 hex characters.
QString ColumnMapStore::keyOf(const QStringList &headerNames)
{
    QStringList names;
    for (const QString &name : headerNames)
        names.append(ImportColumnNames::normalized(name));
    const QByteArray hash = QCryptographicHash::hash(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
    return DbSettings::importColumnMapKeyPrefix() + QString::fromLatin1(hash.toHex());
}
