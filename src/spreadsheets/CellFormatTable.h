#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Tells which cells hold dates. Excel stores a date as a plain number; only the number format
// behind the cell's XF record says it is one. The rules follow xlrd, which the tests compare
// against: a custom format string is a date format when it shows date or time parts (outside
// quoted text, escapes and [brackets]) and no digit placeholders; built-in formats are typed by
// their code.
class CellFormatTable
{
public:
    enum class BuiltIns
    {
        // Excel 5.0 and later reserve codes for their own formats and do not store those.
        Reserved,
        // Excel 2.x to 4.0 store every format they use, numbered by its order in the file.
        Stored
    };
    explicit CellFormatTable(BuiltIns builtIns = BuiltIns::Reserved) : m_builtIns(builtIns) { }

    void addFormat(quint16 key, const QString &pattern);
    // XF records come in order; the n-th one is XF index n. The built-in formats fill the codes
    // that no FORMAT record has claimed when the first XF record arrives.
    void addXf(quint16 formatKey);

    bool isDateXf(quint32 xfIndex) const;
    // For cells that name their format without an XF record (Excel 2.0 writes none).
    bool isDateFormat(quint16 key) const { return m_formatIsDate.value(key, false); }
    bool hasXfs() const { return !m_xfFormatKeys.isEmpty(); }

    static bool isDatePattern(const QString &pattern);

private:
    BuiltIns m_builtIns;
    QHash<quint16, bool> m_formatIsDate;
    QList<quint16> m_xfFormatKeys;
};
