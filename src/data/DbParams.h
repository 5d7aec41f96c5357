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
