#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A value bound to a statement as :name. Every value enters a statement this way.
struct DbParam
{
    QString name;
    QVariant value;
};

using DbParams = QList<DbParam>;

// Where a statement names a value: ":name" outside quoted texts and identifiers, and not a "::"
// cast. `at` is the position of the colon, `length` counts it.
struct DbPlaceholder
{
    qsizetype at = 0;
    qsizetype length = 0;
    QString name;
};

// The statement's placeholders in the order they stand; a name used twice stands twice.
QList<DbPlaceholder> placeholdersIn(const QString &sql);
