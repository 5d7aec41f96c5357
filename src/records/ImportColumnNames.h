#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// What the columns of a roster are called, as offices name them, and which of the import's
// columns each name stands for.
namespace ImportColumnNames {

// The other names of one import column. A line for a column the import does not read yet waits
// for it: the column's synonyms count from the day it is added to the import.
struct Synonyms
{
    QString column;
    QStringList names;
};
const QList<Synonyms> &table();

// The columns the import reads, in the template's order; the first 22, the fields, are the
// ones every roster is expected to have.
QStringList importColumns();
QStringList fieldColumns();

// A header text as names are compared: without blanks, full-width spaces and line breaks
// anywhere in it, so that "姓　名" and a name wrapped in its cell read as the name.
QString normalized(QStringView text);

// The import column a header text stands for: the column of that name, or the one it is another
// name of, compared after normalized(); empty when it names none of the import's columns.
QString columnNamed(const QString &headerText);

} // namespace ImportColumnNames
