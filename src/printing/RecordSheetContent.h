#pragma once

#include "RecordSheetLayout.h"

#include <QHash>
#include <QString>

#include <array>

// What one printing of the sheet shows: the short values by column name and the long texts.
struct RecordSheetContent
{
    QHash<QString, QString> shortValues;
    std::array<QString, LongTextCount> longTexts;

    QString longText(LongText which) const { return longTexts[static_cast<int>(which)]; }
};
