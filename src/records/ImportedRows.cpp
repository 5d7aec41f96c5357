/*
 * Reads back and undoes the rows one import stored, using the ids it kept. read fetches the rows
 * in id chunks sized by the engine. remove logs the undo and deletes the rows inside one write
 * transaction.
 */
#include "ImportedRows.h"

#include "PersonStore.h"
#include "accounts/Session.h"
#include "history/ChangeLog.h"
#include "data/Database.h"
#include "data/DbIdList.h"

#include <QJsonArray>

DbRows ImportedRows::read(Database &database) const
{
    // The query matches no rows but still carries Person's column names.
    if (m_ids.isEmpty())
        return database.queryAll(QStringLiteral("select * from Person where id < 0"));
    DbRows rows;
    const qsizetype perStatement = database.engine().idsPerStatement();
    // With 1200 ids and 500 per statement, this runs three queries of 500, 500 and 200 ids.
    for (qsizetype first = 0; first < m_ids.size(); first += perStatement) {
        const QList<int> chunk = m_ids.mid(first, perStatement);
        const DbRows part = database.queryAll(
            QStringLiteral("select * from Person where id in(%1) order by id").arg(DbIdList::marks(chunk.size())),
            DbIdList::params(chunk));
        // The first chunk supplies the column names; later chunks only add rows.
        if (first == 0)
            rows = DbRows(part.columnNames());
        for (int row = 0; row < part.size(); ++row)
            rows.append(part.row(row));
    }
    return rows;
}

void ImportedRows::remove(const Session &session) const
{
    // The log entry and the deletion commit or roll back together.
    session.database().writeTransaction([&] {
        QJsonArray ids;
        for (int id : m_ids)
            ids.append(id);
        ChangeEntry entry{ChangeAction::ImportUndone,
                          0,
                          QString(),
                          0,
                          QStringLiteral("撤销导入，删除%1名员工").arg(m_ids.size()),
                          {},
                          {}};
        entry.extra.insert(QStringLiteral("ids"), ids);
        session.changeLog().record(entry);
        PersonStore(session).removeUnrecorded(m_ids);
    });
}
