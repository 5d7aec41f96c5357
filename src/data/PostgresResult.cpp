#include "PostgresResult.h"

#include "AppError.h"
#include "Libpq.h"
#include "PostgresText.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <vector>

PostgresResult::PostgresResult(const Libpq &pq, PGconn *connection, const QString &sql, const DbParams &params)
    : m_pq(pq), m_connection(connection)
{
    int sent = 0;
    if (params.isEmpty()) {
        // The simple protocol: a statement without values may be several, as a schema's are.
        sent = pq.sendQuery(connection, sql.toUtf8().constData());
    } else {
        const PostgresText::Numbered statement = PostgresText::numbered(sql);
        std::vector<std::optional<QByteArray>> texts;
        texts.reserve(statement.names.size());
        for (const QString &name : statement.names) {
            const auto found = std::find_if(params.cbegin(), params.cend(),
                                            [&](const DbParam &param) { return param.name == name; });
            assert(found != params.cend());
            if (found == params.cend())
                throw DbError(QStringLiteral("程序内部错误：语句中的值 :%1 没有给出。").arg(name));
            texts.push_back(PostgresText::valueText(found->value));
        }
        std::vector<const char *> values(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            values[i] = texts[i] ? texts[i]->constData() : nullptr;
        // No types given: the server infers each from where it stands, as it does for a prepared
        // statement, and reads the text as that type.
        sent = pq.sendQueryParams(connection, statement.sql.constData(), int(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0);
    }
    if (!sent) {
        noteFailure(nullptr);
        return;
    }
    m_sent = true;
    // A long result streams: only the row being read is held.
    pq.setSingleRowMode(connection);
    m_firstRowWaiting = takeResult();
    if (!m_firstRowWaiting)
        finish();
}

PostgresResult::~PostgresResult()
{
    finish();
}

bool PostgresResult::takeResult()
{
    if (m_result)
        m_pq.clear(m_result);
    m_result = m_pq.getResult(m_connection);
    if (!m_result)
        return false;
    const ExecStatusType status = m_pq.resultStatus(m_result);
    if (m_columns.isEmpty() && (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK)) {
        const int columns = m_pq.nfields(m_result);
        for (int i = 0; i < columns; ++i)
            m_columns.append(QString::fromUtf8(m_pq.fname(m_result, i)));
    }
    switch (status) {
    case PGRES_SINGLE_TUPLE:
        return true;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        if (m_rowsAffected < 0)
            m_rowsAffected = QByteArray(m_pq.cmdTuples(m_result)).toInt();
        return false;
    default:
        noteFailure(m_result);
        return false;
    }
}

void PostgresResult::noteFailure(const PGresult *result)
{
    if (!m_error.isValid())
        m_error = m_pq.failure(m_connection, result, QStringLiteral("服务器没有执行这条语句"));
}

bool PostgresResult::next()
{
    if (m_firstRowWaiting) {
        m_firstRowWaiting = false;
        return true;
    }
    if (!m_sent)
        return false;
    if (takeResult())
        return true;
    finish();
    return false;
}

QVariant PostgresResult::value(int column) const
{
    assert(m_result && m_pq.resultStatus(m_result) == PGRES_SINGLE_TUPLE);
    if (!m_result || column < 0 || column >= m_columns.size())
        return {};
    return PostgresText::fromText(m_pq.getvalue(m_result, 0, column), m_pq.getlength(m_result, 0, column),
                                  m_pq.ftype(m_result, column), m_pq.getisnull(m_result, 0, column) != 0);
}

void PostgresResult::finish()
{
    m_firstRowWaiting = false;
    if (m_result) {
        m_pq.clear(m_result);
        m_result = nullptr;
    }
    if (!m_sent)
        return;
    m_sent = false;
    // The rest of the exchange is read to its end, so the connection is free for the next
    // statement; a later statement of several that failed still counts as the failure.
    while (PGresult *rest = m_pq.getResult(m_connection)) {
        const ExecStatusType status = m_pq.resultStatus(rest);
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE)
            noteFailure(rest);
        m_pq.clear(rest);
    }
}
