#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// How a statement and its values travel to a PostgreSQL server and how its answers read, in the
// text form of the server's protocol: what the program's statements (values named :name) and
// values become, and the QVariant a column's text reads as, as Qt's own driver reads it, so that
// every store sees the same values whichever way a statement went.
namespace PostgresText {

struct Numbered
{
    // The statement with $1, $2, … in place of the names, in UTF-8.
    QByteArray sql;
    // The name each number stands for: names[0] is $1. A name used twice has a number per use.
    QStringList names;
};

// Names stand after one colon and start with a letter or "_"; a "::" cast and anything inside
// quotes (a text, a quoted identifier) is left as it is.
Numbered numbered(const QString &sql);

// The text the server is sent for a value; nullopt for NULL: a null value or text, or an invalid
// date.
std::optional<QByteArray> valueText(const QVariant &value);

// A column's value from its text and the type's oid; `isNull` gives the type's null value.
QVariant fromText(const char *text, int length, unsigned int typeOid, bool isNull);

} // namespace PostgresText
