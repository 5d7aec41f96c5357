#pragma once

#include "BiffCodePage.h"
#include "CellFormatTable.h"
#include "CellText.h"

#include <QList>
#include <QString>
#include <QStringList>

class BiffPayloadReader;
class BiffRecordCursor;
struct BiffRecord;

// In order of age: Excel 2.x, 3.0 and 4.0 files hold one worksheet and no workbook substream;
// Excel 5.0/95 and 97-2003 files are workbooks.
enum class BiffVersion
{
    Biff2,
    Biff3,
    Biff4,
    Biff5,
    Biff8
};

// A worksheet as the workbook lists it: its name and where its records start in the stream.
struct SheetEntry
{
    QString name;
    qsizetype offset = 0;
};

// What the workbook's first substream says about the whole workbook. An Excel 2.x-4.0 file has
// the same settings at the head of its one worksheet.
struct WorkbookGlobals
{
    BiffVersion version = BiffVersion::Biff8;
    DateSystem dateSystem = DateSystem::From1900;
    BiffCodePage codePage;
    CellFormatTable formats;
    QStringList sharedStrings;
    QList<SheetEntry> sheets; // worksheets only, in workbook order

    // Excel 2.x-4.0: the stream is its one worksheet, listed in sheets with offset 0.
    bool isSingleWorksheet() const { return version < BiffVersion::Biff5; }

    // A string with a count of `countBytes` bytes: UTF-16 with options in Excel 97-2003,
    // bytes in the workbook's code page before.
    QString readString(BiffPayloadReader &reader, int countBytes) const;

    // Reads the globals substream from the cursor's position up to and including its EOF; for an
    // Excel 2.x-4.0 file, the settings throughout its worksheet. An encrypted stream must have
    // been decrypted (see WorkbookDecryption).
    static WorkbookGlobals read(BiffRecordCursor &cursor);

private:
    void readWorksheetSettings(BiffRecordCursor &cursor);
    void addFormat(quint16 key, const BiffRecord &record, qsizetype textOffset);
};
