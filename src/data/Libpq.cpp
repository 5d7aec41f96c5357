/*
 * Finds libpq's functions at run time in a libpq the process already has loaded, and caches the
 * table once every one is found. It also turns a failed result into a QSqlError.
 */
#include "Libpq.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// Casts dlsym's address to the member's pointer type and reports whether the symbol exists.
template <typename Function>
bool find(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

const Libpq *Libpq::loaded()
{
    // The background counter's connection asks from a thread of its own.
    static std::mutex guard;
    // The lock covers both the cached flag and the lookup, so two threads never fill the table at
    // once.
    const std::lock_guard<std::mutex> lock(guard);
    static Libpq functions;
    static bool found = false;
    if (found)
        return &functions;
    // RTLD_NOLOAD returns a handle only when libpq is already loaded and never loads it. Until
    // then the result is nullptr, and a later call tries again.
    void *library = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    // && stops at the first missing symbol, which leaves found false. The partly filled table is
    // then not returned, and later calls repeat the lookup.
    found = find(library, "PQstatus", functions.status)
        && find(library, "PQencryptPasswordConn", functions.encryptPasswordConn)
        && find(library, "PQfreemem", functions.freemem) && find(library, "PQexec", functions.exec)
        && find(library, "PQresultStatus", functions.resultStatus)
        && find(library, "PQresultErrorField", functions.resultErrorField) && find(library, "PQclear", functions.clear)
        && find(library, "PQputCopyData", functions.putCopyData) && find(library, "PQputCopyEnd", functions.putCopyEnd)
        && find(library, "PQgetResult", functions.getResult) && find(library, "PQerrorMessage", functions.errorMessage)
        && find(library, "PQsendQuery", functions.sendQuery)
        && find(library, "PQsendQueryParams", functions.sendQueryParams)
        && find(library, "PQsetSingleRowMode", functions.setSingleRowMode)
        && find(library, "PQresultErrorMessage", functions.resultErrorMessage)
        && find(library, "PQnfields", functions.nfields) && find(library, "PQfname", functions.fname)
        && find(library, "PQftype", functions.ftype) && find(library, "PQgetvalue", functions.getvalue)
        && find(library, "PQgetlength", functions.getlength) && find(library, "PQgetisnull", functions.getisnull)
        && find(library, "PQcmdTuples", functions.cmdTuples);
    return found ? &functions : nullptr;
}

QSqlError Libpq::failure(PGconn *connection, const PGresult *result, const QString &what) const
{
    // Without a result there is no SQLSTATE, and the error carries an empty native code.
    const char *state = result ? resultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    QString reason = result ? QString::fromUtf8(resultErrorMessage(result)).trimmed() : QString();
    // The connection's message is used when there is no result or its message is blank.
    if (reason.isEmpty())
        reason = QString::fromUtf8(errorMessage(connection)).trimmed();
    return QSqlError(what, reason, QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
}
