#pragma once

#include "data/Database.h"

#include <QSqlDatabase>

// What the benchmarks hold the program against: a statement as the program ran it, run again
// through a bare QSqlQuery, every column of every row fetched. Returns the number of rows.
int readEveryColumn(const QSqlDatabase &db, const ExecutedStatement &statement);
