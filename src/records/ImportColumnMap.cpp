/*
 * Maps each column of a sheet, by position, to the import column it feeds. ofHeader guesses the
 * map from the header texts through ImportColumnNames::columnNamed, and setTarget lets the caller
 * change one column at a time. missingFields, matchesExactly and problem then judge the map.
 * columnOf takes the leftmost column with a target, so a target that setTarget gave to two columns
 * is found only in the left one until problem reports it.
 */
#include "ImportColumnMap.h"

#include "ImportColumnNames.h"
#include "data/PersonFields.h"
#include "spreadsheets/CellPosition.h"

#include <QHash>

ImportColumnMap ImportColumnMap::ofHeader(const QStringList &headerNames)
{
    // Starts with every column left out and sized to the header, so columnOf finds nothing until a
    // pass assigns a column.
    ImportColumnMap map(QStringList(headerNames.size(), QString()));
    // An exact name first, so that "联系方式" wins over a "手机" to its left.
    for (const bool exactly : {true, false}) {
        for (int column = 0; column < headerNames.size(); ++column) {
            const QString &name = headerNames.at(column);
            const QString target = ImportColumnNames::columnNamed(name);
            if (target.isEmpty() || (target == name) != exactly || map.columnOf(target) >= 0)
                continue;
            map.m_targets[column] = target;
        }
    }
    return map;
}

void ImportColumnMap::setTarget(int column, const QString &importColumn)
{
    // Grows with left-out columns: setting column 5 on a 3-column map leaves columns 3 and 4
    // empty.
    while (m_targets.size() <= column)
        m_targets.append(QString());
    m_targets[column] = importColumn;
}

QStringList ImportColumnMap::missingFields() const
{
    QStringList missing;
    for (const QString &field : ImportColumnNames::fieldColumns()) {
        if (columnOf(field) < 0)
            missing.append(field);
    }
    return missing;
}

bool ImportColumnMap::matchesExactly(const QStringList &headerNames) const
{
    for (int column = 0; column < m_targets.size(); ++column) {
        // value() gives an empty string past the header's end, so a target beyond the header never
        // matches.
        if (!m_targets.at(column).isEmpty() && m_targets.at(column) != headerNames.value(column))
            return false;
    }
    return missingFields().isEmpty();
}

QString ImportColumnMap::problem() const
{
    // A missing name column is reported before any duplicate.
    if (columnOf(PersonFields::nameColumn()) < 0)
        return QStringLiteral("请为“%1”选择表中的一列：没有姓名的行不会导入。").arg(PersonFields::nameColumn());
    QHash<QString, QStringList> columnsOf;
    for (int column = 0; column < m_targets.size(); ++column) {
        if (!m_targets.at(column).isEmpty())
            columnsOf[m_targets.at(column)].append(CellPosition::columnLetters(quint32(column)));
    }
    // Walks the template's order rather than the hash's, so the same duplicate is always reported
    // first.
    for (const QString &target : ImportColumnNames::importColumns()) {
        const QStringList columns = columnsOf.value(target);
        if (columns.size() > 1)
            return QStringLiteral("“%1”对应了表中的%2列（%3列），请只选其中一列。")
                .arg(target)
                .arg(columns.size())
                .arg(columns.join(QStringLiteral("、")));
    }
    return QString();
}
