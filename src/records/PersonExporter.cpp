#include "PersonExporter.h"

#include "Employment.h"
#include "data/Database.h"
#include "data/DbIdList.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "data/PersonOwnedTable.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace {

using PersonFields::Field;

QString sheetName()
{
    return QStringLiteral("员工");
}

bool isDepartment(const Field &field)
{
    return field.column == PersonFields::departmentColumn();
}

// The department column is headed by the name the editor gives it, "班组名称".
TableColumn columnOf(const Field &field)
{
    return {isDepartment(field) ? field.label : field.column, field.kind == PersonFields::Kind::Date};
}

// After the fields: where the employee stands, from the current employment period.
const QStringList &employmentCaptions()
{
    static const QStringList captions{QStringLiteral("状态"), QStringLiteral("入职日期"), QStringLiteral("离职日期"),
                                      QStringLiteral("离职类型"), QStringLiteral("离职原因")};
    return captions;
}

// The columns the employee's other records add, after the employment columns.
const QList<OwnedExportColumn> &ownedColumns()
{
    static const QList<OwnedExportColumn> columns = [] {
        QList<OwnedExportColumn> made;
        for (const PersonOwnedTable &kind : PersonOwnedTables::all())
            made.append(kind.exportColumns);
        return made;
    }();
    return columns;
}

// The id first, then one column per field in field order, the department's name in place of
// its id, then the employment columns and those of the other records. The ids are bound, never
// written into the statement.
QString chunkStatement(int idCount)
{
    QStringList selected{QStringLiteral("a.id")};
    for (const Field &field : PersonFields::all())
        selected.append(isDepartment(field) ? QStringLiteral("b.name") : QStringLiteral("a.") + field.column);
    selected << QStringLiteral("a.") + PersonFields::hireDateColumn()
             << QStringLiteral("a.") + PersonFields::leavingDateColumn() << QStringLiteral("t.name")
             << QStringLiteral("p.leaveReason");
    for (const OwnedExportColumn &column : ownedColumns())
        selected << column.expression;
    // Only a former employee's current period carries a leaving type and reason.
    return QStringLiteral("select %1 from Person a left join Department b on b.id = a.BMID "
                          "left join EmploymentPeriod p on a.%3 is not null and p.id = "
                          "(select max(e.id) from EmploymentPeriod e where e.personId = a.id) "
                          "left join LeaveType t on t.id = p.leaveTypeId where a.id in (%2)")
        .arg(selected.join(QLatin1Char(',')), DbIdList::marks(idCount), PersonFields::leavingDateColumn());
}

TableCell dateCell(const QVariant &value)
{
    const QString text = value.toString();
    if (value.isNull() || text.isEmpty())
        return std::monostate();
    // Dates are stored as yyyy-MM-dd, read here without the general rule's pattern; another
    // form is read by that rule.
    const QDate stored = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    return stored.isValid() ? stored : DbValues::toDate(value);
}

TableCell textCell(const QVariant &value)
{
    if (value.isNull())
        return std::monostate();
    return DbValues::toText(value);
}

TableCell cellOf(const Field &field, const QVariant &value)
{
    if (value.isNull())
        return std::monostate();
    switch (field.kind) {
    case PersonFields::Kind::Date:
        return dateCell(value);
    case PersonFields::Kind::Integer:
        if (!isDepartment(field))
            return QString::number(DbValues::toInt(value));
        break;
    case PersonFields::Kind::Text:
    case PersonFields::Kind::LongText:
        break;
    }
    return DbValues::toText(value);
}

// The rows of a list of ids, one chunk of ids read at a time and handed out in the list's order.
class ChunkedRows
{
public:
    ChunkedRows(Database &database, QList<int> ids) : m_database(database), m_ids(std::move(ids)) { }

    bool next(TableRow &row)
    {
        while (m_readyAt >= m_ready.size()) {
            if (m_nextChunk >= m_ids.size())
                return false;
            readChunk();
        }
        row = std::move(m_ready[m_readyAt++]);
        return true;
    }

private:
    void readChunk()
    {
        // As many ids as the engine takes in one statement: across a network each is a round trip.
        const int perStatement = m_database.engine().idsPerStatement();
        const QList<int> chunk = m_ids.mid(m_nextChunk, perStatement);
        m_nextChunk += chunk.size();
        const DbParams params = DbIdList::params(chunk);
        // Every full chunk runs the same statement.
        const Database::Reuse reuse = chunk.size() == perStatement ? Database::Reuse::Prepared : Database::Reuse::No;
        DbCursor cursor = m_database.query(chunkStatement(int(chunk.size())), params, reuse);

        const QVector<Field> &fields = PersonFields::all();
        QHash<int, TableRow> byId;
        byId.reserve(chunk.size());
        while (cursor.next()) {
            TableRow row;
            row.reserve(fields.size());
            for (int f = 0; f < fields.size(); ++f)
                row.append(cellOf(fields.at(f), cursor.value(f + 1)));
            const int employment = int(fields.size()) + 1;
            const QVariant leftOn = cursor.value(employment + 1);
            row.append(Employment::statusText(!leftOn.isNull() && !leftOn.toString().isEmpty()));
            row.append(dateCell(cursor.value(employment)));
            row.append(dateCell(leftOn));
            row.append(textCell(cursor.value(employment + 2)));
            row.append(textCell(cursor.value(employment + 3)));
            int owned = employment + 4;
            for (const OwnedExportColumn &column : ownedColumns()) {
                const QVariant value = cursor.value(owned++);
                row.append(column.isDate ? dateCell(value) : textCell(value));
            }
            byId.insert(DbValues::toInt(cursor.value(0)), std::move(row));
        }
        m_ready.clear();
        m_readyAt = 0;
        for (int id : chunk) {
            const auto found = byId.constFind(id);
            if (found != byId.cend())
                m_ready.append(*found);
        }
    }

    Database &m_database;
    const QList<int> m_ids;
    qsizetype m_nextChunk = 0;
    QList<TableRow> m_ready;
    qsizetype m_readyAt = 0;
};

} // namespace

PersonExporter::PersonExporter(Database &database) : m_database(database) { }

QList<TableColumn> PersonExporter::columns()
{
    QList<TableColumn> list;
    for (const Field &field : PersonFields::all())
        list.append(columnOf(field));
    for (const QString &caption : employmentCaptions())
        list.append({caption, caption.endsWith(QStringLiteral("日期"))});
    for (const OwnedExportColumn &column : ownedColumns())
        list.append({column.caption, column.isDate});
    return list;
}

QList<TableColumn> PersonExporter::importColumns()
{
    QList<TableColumn> list;
    for (const Field &field : PersonFields::all()) {
        if (!isDepartment(field))
            list.append(columnOf(field));
    }
    list.append(columnOf(PersonFields::hireDateField()));
    return list;
}

NextTableRow PersonExporter::rows(const QList<int> &ids)
{
    auto source = std::make_shared<ChunkedRows>(m_database, ids);
    return [source](TableRow &row) { return source->next(row); };
}

std::optional<qint64> PersonExporter::write(const QString &path, const QList<int> &ids,
                                            const TableWriteProgress &progress,
                                            const std::function<bool()> &stopRequested)
{
    // Thrown past the writer, which drops what it wrote on the way out.
    struct Stopped
    {
    };
    qint64 written = 0;
    NextTableRow next = rows(ids);
    try {
        TableWriter::writeFile(
            path, sheetName(), columns(),
            [&](TableRow &row) {
                if (stopRequested && stopRequested())
                    throw Stopped();
                if (!next(row))
                    return false;
                ++written;
                return true;
            },
            progress);
    } catch (const Stopped &) {
        return std::nullopt;
    }
    return written;
}

void PersonExporter::writeTemplate(const QString &path)
{
    TableWriter::writeXlsx(path, sheetName(), importColumns(), [](TableRow &) { return false; });
}
