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
    using Cells = QList<XlsSheet::Cell>;

    QString numberText(double value, quint16 xfIndex) const;
    void readFormula(const BiffRecord &record, BiffRecordCursor &cursor, Cells &cells) const;
    QString formulaString(BiffRecordCursor &cursor, int row, int column) const;
    void readMulRk(const BiffRecord &record, Cells &cells) const;

    const WorkbookGlobals &m_globals;
};
