#include "XlsxWorksheetReader.h"

#include "CellPosition.h"
#include "XlsxStrings.h"
#include "XlsxStyles.h"
#include "XmlPart.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace {

// The t attribute of a cell, read once: a sheet has one for every cell.
enum class CellType
{
    Number,
    SharedString,
    FormulaString,
    InlineString,
    Boolean,
    Error,
    IsoDate,
    Unknown
};

CellType cellTypeOf(QByteArrayView type)
{
    if (type.isEmpty() || type == "n")
        return CellType::Number;
    if (type == "s")
        return CellType::SharedString;
    if (type == "str")
        return CellType::FormulaString;
    if (type == "inlineStr")
        return CellType::InlineString;
    if (type == "b")
        return CellType::Boolean;
    if (type == "e")
        return CellType::Error;
    if (type == "d")
        return CellType::IsoDate;
    return CellType::Unknown;
}

// A number as the part writes it; nothing for text that is none (spaces alone included).
std::optional<double> numberOf(QByteArrayView value)
{
    if (value.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Room for the cells a sheet says it spans ("A1:V10001"), so that a large sheet's list is not
// moved to a larger place again and again as it fills. Only a hint: a sheet may say anything
// here, so it counts up to a million cells, and the list gives back what was not used.
qsizetype expectedCells(QByteArrayView range)
{
    constexpr qsizetype Most = 1 << 20;
    const qsizetype colon = range.indexOf(':');
    if (colon < 0)
        return 0;
    const std::optional<CellPosition> first = CellPosition::fromReference(range.first(colon));
    const std::optional<CellPosition> last = CellPosition::fromReference(range.sliced(colon + 1));
    if (!first || !last || last->row < first->row || last->column < first->column)
        return 0;
    const qint64 cells = qint64(last->row - first->row + 1) * qint64(last->column - first->column + 1);
    return qsizetype(std::min<qint64>(cells, Most));
}

// The index a shared-string cell holds: its digits, spaces around them allowed; -1 for anything
// else. Read by hand, as there is one in most cells.
qsizetype sharedStringIndex(QByteArrayView value)
{
    value = value.trimmed();
    if (value.startsWith('+'))
        value = value.sliced(1);
    if (value.isEmpty() || value.size() > 18)
        return -1;
    qsizetype index = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return -1;
        index = index * 10 + (c - '0');
    }
    return index;
}

// A value that does not suit its cell's type. The cell is kept as unusable and the sheet reads
// on: only whoever needs that cell refuses it.
struct UnusableValue
{
    QString reason;
};

} // namespace

struct XlsxWorksheetReader::RawCell
{
    CellPosition position;
    CellType type = CellType::Number;
    QString unknownType; // the t attribute, kept only to name it when it is not known
    quint32 style = 0;
    QByteArray value; // the <v> text as UTF-8
    QString inlineText; // the <is> text
};

XlsxWorksheetReader::XlsxWorksheetReader(const QStringList &sharedStrings, const XlsxStyles &styles,
                                         DateSystem dateSystem)
    : m_sharedStrings(sharedStrings), m_styles(styles), m_dateSystem(dateSystem)
{
}

XlsSheet XlsxWorksheetReader::read(const QString &sheetName, XmlPart &part) const
{
    QList<XlsSheet::Cell> cells;
    QList<XlsSheet::UnusableCell> unusable;
    CellPositionTracker positions;
    // One cell's raw parts at a time; its <v> text is read into the same buffer for every cell.
    RawCell cell;
    while (part.nextStartElement()) {
        if (part.isElement(u"dimension")) {
            cells.reserve(expectedCells(part.attributeUtf8("ref")));
            continue;
        }
        if (!part.isElement(u"sheetData"))
            continue;
        while (part.nextChild()) {
            if (!part.isElement(u"row")) {
                part.skipElement();
                continue;
            }
            const QByteArrayView rowNumber = part.attributeUtf8("r");
            if (!positions.startRow(rowNumber))
                part.fail(QStringLiteral("行号“%1”超出了工作表的范围").arg(QString::fromUtf8(rowNumber)));
            while (part.nextChild()) {
                if (!part.isElement(u"c")) {
                    part.skipElement();
                    continue;
                }
                const QByteArrayView reference = part.attributeUtf8("r");
                const std::optional<CellPosition> position = positions.nextCell(reference);
                if (!position)
                    part.fail(reference.isEmpty()
                                  ? QStringLiteral("一行中的单元格超出了工作表的最后一列")
                                  : QStringLiteral("单元格位置“%1”无效").arg(QString::fromUtf8(reference)));
                const QByteArrayView type = part.attributeUtf8("t");
                cell.position = *position;
                cell.type = cellTypeOf(type);
                cell.unknownType = cell.type == CellType::Unknown ? QString::fromUtf8(type) : QString();
                cell.style = part.attributeUtf8("s").toUInt();
                cell.value.resize(0);
                cell.inlineText.clear();
                while (part.nextChild()) {
                    if (part.isElement(u"v"))
                        part.readElementUtf8(cell.value);
                    else if (part.isElement(u"is"))
                        cell.inlineText = XlsxStrings::readItem(part);
                    else
                        part.skipElement(); // the formula itself: its cached result is in <v>
                }
                try {
                    QString text = cellText(cell);
                    if (!text.isEmpty())
                        cells.append({position->row, quint16(position->column), std::move(text)});
                } catch (const UnusableValue &value) {
                    unusable.append({position->row, quint16(position->column), value.reason});
                }
            }
        }
    }
    return XlsSheet(sheetName, std::move(cells), std::move(unusable));
}

QString XlsxWorksheetReader::cellText(const RawCell &cell) const
{
    if (cell.type == CellType::InlineString)
        return cell.inlineText;
    if (cell.value.isEmpty())
        return QString();
    switch (cell.type) {
    case CellType::Number:
        return numberText(cell);
    case CellType::SharedString: {
        const qsizetype index = sharedStringIndex(cell.value);
        if (index < 0 || index >= m_sharedStrings.size())
            throw UnusableValue{QStringLiteral("单元格 %1 引用了第 %2 个共享字符串，但共享字符串只有 %3 个")
                                    .arg(cell.position.reference(), QString::fromUtf8(cell.value))
                                    .arg(m_sharedStrings.size())};
        return m_sharedStrings.at(index);
    }
    case CellType::FormulaString:
        return XlsxStrings::unescaped(QString::fromUtf8(cell.value));
    case CellType::Boolean:
        return CellText::boolean(cell.value.trimmed() != "0");
    case CellType::Error:
        return QString::fromUtf8(cell.value);
    case CellType::IsoDate:
        return isoDateText(QString::fromUtf8(cell.value), cell.position);
    case CellType::InlineString:
    case CellType::Unknown:
        break;
    }
    throw UnusableValue{QStringLiteral("单元格 %1 的类型“%2”未知").arg(cell.position.reference(), cell.unknownType)};
}

QString XlsxWorksheetReader::numberText(const RawCell &cell) const
{
    const std::optional<double> number = numberOf(cell.value);
    if (!number)
        throw UnusableValue{
            QStringLiteral("单元格 %1 的数值“%2”无效").arg(cell.position.reference(), QString::fromUtf8(cell.value))};
    return m_styles.isDateStyle(cell.style) ? CellText::date(*number, m_dateSystem) : CellText::number(*number);
}

// A date or time of day written as text (t="d"), shown as the same value would be when stored as
// a serial: a time alone is the fraction of a day it is.
QString XlsxWorksheetReader::isoDateText(QStringView value, CellPosition position) const
{
    const QTime timeOfDay = QTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (timeOfDay.isValid())
        return CellText::date(timeOfDay.msecsSinceStartOfDay() / 86400000.0, m_dateSystem);
    QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(value.toString(), Qt::ISODate), QTime(0, 0));
    if (!moment.isValid())
        throw UnusableValue{QStringLiteral("单元格 %1 的日期“%2”无效").arg(position.reference(), value)};
    const QDate epoch = m_dateSystem == DateSystem::From1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double serial = double(epoch.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
    // Excel counts a 29 February 1900 that never was; days before it stand one lower.
    if (m_dateSystem == DateSystem::From1900 && serial > 0 && serial <= 60)
        serial -= 1;
    return CellText::date(serial, m_dateSystem);
}
