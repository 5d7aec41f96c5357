#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QVector>

// Rows in the text form a server's COPY reads: columns apart by tabs, a row to a line, \N for
// NULL, and a backslash before each tab, line break, carriage return and backslash inside a value,
// so that every text arrives exactly as it was, an empty one apart from NULL. A null QString is
// NULL, as Qt SQL binds it.
namespace CopyText {

// Appends one row; its values are texts, whole numbers, dates (yyyy-MM-dd) or NULL.
void appendRow(QByteArray &out, const QVector<QVariant> &values);
// The rows, each led by its position in `rows` (from 0) as the first column, so that the order
// they came in can be read back however the server stores them.
QByteArray numberedRows(const QList<QVector<QVariant>> &rows);

} // namespace CopyText
