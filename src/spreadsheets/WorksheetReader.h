#pragma once

#include "XlsSheet.h"

struct BiffRecord;
class BiffRecordCursor;
struct SheetEntry;
struct WorkbookGlobals;

// Reads the cells of one worksheet substream into the texts a user sees. Formulas give their
// cached results, numbers with a date format give dates.
class WorksheetReader
{
public:
    explicit WorksheetReader(const WorkbookGlobals &globals);

    // Reads from the sheet's BOF up to and including its EOF; the cursor is left after the EOF.
    XlsSheet read(const SheetEntry &entry, BiffRecordCursor &cursor) const;

private:
    // What the sheet's records have given so far.
    struct Sheet
    {
        QList<XlsSheet::Cell> cells;
        QList<XlsSheet::UnusableCell> unusable;
        quint16 extendedXf = 0; // Excel 2.x: the XF index the last IXFE record named
    };

    QString numberText(double value, quint16 xfIndex) const;
    QString dateOrNumberText(double value, bool isDate) const;
    void readSharedString(const BiffRecord &record, Sheet &sheet) const;
    void readFormula(const BiffRecord &record, BiffRecordCursor &cursor, Sheet &sheet) const;
    QString formulaString(BiffRecordCursor &cursor, int row, int column) const;
    void readMulRk(const BiffRecord &record, Sheet &sheet) const;
    // Excel 2.x cell records, whose types later versions leave unused.
    void readBiff2Record(const BiffRecord &record, Sheet &sheet) const;
    bool isBiff2Date(const BiffRecord &record, const Sheet &sheet) const;

    const WorkbookGlobals &m_globals;
};
