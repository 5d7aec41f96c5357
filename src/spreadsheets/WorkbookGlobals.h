#pragma once

#include "BiffCodePage.h"
#include "CellFormatTable.h"
#include "CellText.h"

#include <QList>
#include <QString>
#include <QStringList>

class BiffPayloadReader;
class BiffRecordCursor;

enum class BiffVersion
{
    Biff5,
    Biff8
};

// A worksheet as the workbook lists it: its name and where its records start in the stream.
struct SheetEntry
{
    QString name;
    qsizetype offset = 0;
};

// What the workbook's first substream says about the whole workbook.
struct WorkbookGlobals
{
    BiffVersion version = BiffVersion::Biff8;
    DateSystem dateSystem = DateSystem::From1900;
    BiffCodePage codePage;
    CellFormatTable formats;
    QStringList sharedStrings;
    QList<SheetEntry> sheets; // worksheets only, in workbook order

    // A string with a count of `countBytes` bytes: UTF-16 with options in Excel 97-2003,
    // bytes in the workbook's code page in Excel 5.0/95.
    QString readString(BiffPayloadReader &reader, int countBytes) const;

    // Reads the globals substream from the cursor's position up to and including its EOF.
    static WorkbookGlobals read(BiffRecordCursor &cursor);
};
