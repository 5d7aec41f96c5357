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
    void addFormat(quint16 key, const QString &pattern);
    // XF records come in order; the n-th one is XF index n. The built-in formats fill the codes
    // that no FORMAT record has claimed when the first XF record arrives.
    void addXf(quint16 formatKey);

    bool isDateXf(quint32 xfIndex) const;

    static bool isDatePattern(const QString &pattern);

private:
    QHash<quint16, bool> m_formatIsDate;
    QList<quint16> m_xfFormatKeys;
};
