/*
 * Writes change-history entries as multi-row inserts inside the caller's transaction. record()
 * splits the entries into batches whose bound values the engine can take in one statement.
 * recordWith() first tries to put the change's own updates or deletes into the same statement, as
 * with-clauses ahead of the insert, and otherwise runs them one by one before record(). insertOf()
 * builds each batch's text and named values, stamping every entry of the batch with the same time,
 * author and computer.
 */
#include "ChangeLog.h"

#include "ChangeFieldsJson.h"

#include "data/AppError.h"
#include "data/Database.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QSysInfo>

#include <cassert>

namespace {

// The ten columns each entry binds, in the order of both the insert's column list and each row's
// marks; the batch size is worked out from their count.
const QStringList kWrittenColumns{QStringLiteral("at"),     QStringLiteral("userNum"),  QStringLiteral("computer"),
                                  QStringLiteral("action"), QStringLiteral("objectId"), QStringLiteral("objectName"),
                                  QStringLiteral("deptId"), QStringLiteral("summary"),  QStringLiteral("changes"),
                                  QStringLiteral("extra")};

QString extraText(const QJsonObject &extra)
{
    if (extra.isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

// A zero id is stored as a typed null rather than 0, so "none" reads back as null.
QVariant idOrNull(qint64 id)
{
    return id == 0 ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(id);
}

// An empty text is likewise stored as a typed null.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// Entry 3's row reads (:at3,:userNum3,...,:extra3), the same names insertOf gives that entry's
// values.
QString marksFor(int entry)
{
    QStringList marks;
    for (const QString &column : kWrittenColumns)
        marks.append(QStringLiteral(":%1%2").arg(column).arg(entry));
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

ChangeLog::ChangeLog(Database &database, QString authorNumber) : m_database(database), m_author(std::move(authorNumber))
{
}

QString ChangeLog::computerName()
{
    // Looked up once per run and kept.
    static const QString name = QSysInfo::machineHostName();
    return name;
}

void ChangeLog::record(const ChangeEntry &entry)
{
    record(QList<ChangeEntry>{entry});
}

void ChangeLog::record(const QList<ChangeEntry> &entries)
{
    // An entry written outside the change's own transaction could land without the change.
    assert(m_database.inTransaction());
    // Many entries go in one statement, each bound value counted as the engine counts ids.
    const qsizetype perStatement = qMax<qsizetype>(1, m_database.engine().idsPerStatement() / kWrittenColumns.size());
    for (qsizetype first = 0; first < entries.size(); first += perStatement) {
        const qsizetype count = qMin<qsizetype>(perStatement, entries.size() - first);
        const auto [sql, params] = insertOf(entries.mid(first, count));
        // A one-entry insert has the same text every time, so it is kept prepared; a batch's text
        // depends on its size, so it is not.
        m_database.execute(sql, params, count == 1 ? Database::Reuse::Prepared : Database::Reuse::No);
    }
}

void ChangeLog::recordWith(const ChangeEntry &entry, const QString &writeSql, const DbParams &writeParams)
{
    recordWith(QList<ChangeEntry>{entry}, QList<ChangeWrite>{{writeSql, writeParams, true}});
}

void ChangeLog::recordWith(const QList<ChangeEntry> &entries, const QList<ChangeWrite> &writes)
{
    assert(m_database.inTransaction());
    const qsizetype perStatement = qMax<qsizetype>(1, m_database.engine().idsPerStatement() / kWrittenColumns.size());
    // The writes run on their own when the engine cannot chain them, when there are no writes or
    // no entries to chain, or when the entries would not fit one insert; record() then batches the
    // entries as usual.
    if (!m_database.engine().chainsWrites() || writes.isEmpty() || entries.isEmpty() || entries.size() > perStatement) {
        for (const ChangeWrite &write : writes)
            m_database.execute(write.sql, write.params, write.keep ? Database::Reuse::Prepared : Database::Reuse::No);
        record(entries);
        return;
    }
    // Every write runs to its end even though the insert reads nothing of them. A value the
    // writes share (the user's number) is bound once; one name for two values would quietly
    // give the second write the first one's.
    const auto [insertSql, insertParams] = insertOf(entries);
    QStringList written;
    DbParams params;
    QHash<QString, QVariant> bound;
    const auto bind = [&](const DbParams &values) {
        for (const DbParam &value : values) {
            const auto earlier = bound.constFind(value.name);
            if (earlier == bound.constEnd()) {
                bound.insert(value.name, value.value);
                params.append(value);
            } else if (earlier.value() != value.value) {
                throw DbError(QStringLiteral("程序内部错误：语句中的值 :%1 给出了两个不同的值。").arg(value.name));
            }
        }
    };
    for (qsizetype i = 0; i < writes.size(); ++i) {
        written.append(QStringLiteral("written%1 as (%2)").arg(i).arg(writes.at(i).sql));
        bind(writes.at(i).params);
    }
    bind(insertParams);
    // Only one kept write with one entry gives a text that repeats from call to call, so only that
    // is kept prepared.
    const bool sameShapeAgain = writes.size() == 1 && writes.first().keep && entries.size() == 1;
    m_database.execute(QStringLiteral("with %1 %2").arg(written.join(QStringLiteral(", ")), insertSql), params,
                       sameShapeAgain ? Database::Reuse::Prepared : Database::Reuse::No);
}

std::pair<QString, DbParams> ChangeLog::insertOf(const QList<ChangeEntry> &entries) const
{
    // One timestamp for the whole batch.
    const QString at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString computer = computerName();
    QStringList rows;
    DbParams params;
    params.reserve(entries.size() * kWrittenColumns.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ChangeEntry &entry = entries.at(i);
        const int n = int(i);
        rows.append(marksFor(n));
        const QVariantList values{at,
                                  textOrNull(m_author),
                                  textOrNull(computer),
                                  ChangeActions::code(entry.action),
                                  idOrNull(entry.objectId),
                                  textOrNull(entry.objectName),
                                  idOrNull(entry.departmentId),
                                  textOrNull(entry.summary),
                                  textOrNull(ChangeFieldsJson::write(entry.fields)),
                                  textOrNull(extraText(entry.extra))};
        for (int c = 0; c < kWrittenColumns.size(); ++c)
            params.append({kWrittenColumns.at(c) + QString::number(n), values.at(c)});
    }
    return {QStringLiteral("insert into ChangeLog(%1) values %2")
                .arg(kWrittenColumns.join(QLatin1Char(',')), rows.join(QLatin1Char(','))),
            params};
}
