#pragma once

#include <libpq-fe.h>

#include <QSqlError>

// libpq's functions, from the libpq the PostgreSQL driver has loaded; the reference taken is kept,
// so they stay. The program does not link libpq itself: every start, on a database file too,
// would load it and the two dozen libraries it needs (TLS, Kerberos, LDAP), a third of an empty Qt
// program's start.
struct Libpq
{
    ConnStatusType (*status)(const PGconn *);
    char *(*encryptPasswordConn)(PGconn *, const char *, const char *, const char *);
    void (*freemem)(void *);
    PGresult *(*exec)(PGconn *, const char *);
    ExecStatusType (*resultStatus)(const PGresult *);
    char *(*resultErrorField)(const PGresult *, int);
    void (*clear)(PGresult *);
    int (*putCopyData)(PGconn *, const char *, int);
    int (*putCopyEnd)(PGconn *, const char *);
    PGresult *(*getResult)(PGconn *);
    char *(*errorMessage)(const PGconn *);
    int (*sendQuery)(PGconn *, const char *);
    int (*sendQueryParams)(PGconn *, const char *, int, const Oid *, const char *const *, const int *, const int *,
                           int);
    int (*setSingleRowMode)(PGconn *);
    char *(*resultErrorMessage)(const PGresult *);
    int (*nfields)(const PGresult *);
    char *(*fname)(const PGresult *, int);
    Oid (*ftype)(const PGresult *, int);
    char *(*getvalue)(const PGresult *, int, int);
    int (*getlength)(const PGresult *, int, int);
    int (*getisnull)(const PGresult *, int, int);
    char *(*cmdTuples)(PGresult *);

    // A statement's failure as Qt SQL reports one, `what` failed for the reason the server gave
    // (from `result` when there is one) and its SQLSTATE, so that a broken connection is told apart
    // as it is for every other statement.
    QSqlError failure(PGconn *connection, const PGresult *result, const QString &what) const;

    // nullptr while the driver has not loaded libpq (or one it loaded lacks any of them).
    static const Libpq *loaded();
};
