#include "XlsxWorksheetReader.h"

#include "CellPosition.h"
#include "XlsxStrings.h"
#include "XlsxStyles.h"
#include "XmlPart.h"

#include <QDateTime>

namespace {

// The t attribute of a cell, read once: a sheet has one for every cell.
enum class CellType { Number, SharedString, FormulaString, InlineString, Boolean, Error, IsoDate, Unknown };

CellType cellTypeOf(QStringView type)
{
    if (type.isEmpty() || type == u"n")
        return CellType::Number;
    if (type == u"s")
        return CellType::SharedString;
    if (type == u"str")
        return CellType::FormulaString;
    if (type == u"inlineStr")
        return CellType::InlineString;
    if (type == u"b")
        return CellType::Boolean;
    if (type == u"e")
        return CellType::Error;
    if (type == u"d")
        return CellType::IsoDate;
    return CellType::Unknown;
}

} // namespace

struct XlsxWorksheetReader::RawCell
{
    CellPosition position;
    CellType type = CellType::Number;
    QString unknownType;  // the t attribute, kept only to name it when it is not known
    quint32 style = 0;
    QString value;        // the <v> text
    QString inlineText;   // the <is> text
};

XlsxWorksheetReader::XlsxWorksheetReader(const QStringList &sharedStrings, const XlsxStyles &styles,
                                         DateSystem dateSystem)
    : m_sharedStrings(sharedStrings), m_styles(styles), m_dateSystem(dateSystem)
{
}

XlsSheet XlsxWorksheetReader::read(const QString &sheetName, XmlPart &part) const
{
    QList<XlsSheet::Cell> cells;
    CellPositionTracker positions;
    // One cell's raw parts at a time; its <v> text is read into the same buffer for every cell.
    RawCell cell;
    while (part.nextStartElement()) {
        if (!part.isElement(u"sheetData"))
            continue;
        while (part.nextChild()) {
            if (!part.isElement(u"row")) {
                part.skipElement();
                continue;
            }
            if (!positions.startRow(part.attribute(u"r")))
                part.fail(QStringLiteral("行号“%1”超出了工作表的范围").arg(part.attribute(u"r")));
            while (part.nextChild()) {
                if (!part.isElement(u"c")) {
                    part.skipElement();
                    continue;
                }
                const QStringView reference = part.attribute(u"r");
                const std::optional<CellPosition> position = positions.nextCell(reference);
                if (!position)
                    part.fail(reference.isEmpty() ? QStringLiteral("一行中的单元格超出了工作表的最后一列")
                                                  : QStringLiteral("单元格位置“%1”无效").arg(reference));
                const QStringView type = part.attribute(u"t");
                cell.position = *position;
                cell.type = cellTypeOf(type);
                cell.unknownType = cell.type == CellType::Unknown ? type.toString() : QString();
                cell.style = part.attribute(u"s").toUInt();
                cell.value.resize(0);
                cell.inlineText.clear();
                while (part.nextChild()) {
                    if (part.isElement(u"v"))
                        part.readElementText(cell.value);
                    else if (part.isElement(u"is"))
                        cell.inlineText = XlsxStrings::readItem(part);
                    else
                        part.skipElement(); // the formula itself: its cached result is in <v>
                }
                QString text = cellText(cell, part);
                if (!text.isEmpty())
                    cells.append({position->row, quint16(position->column), std::move(text)});
            }
        }
    }
    return XlsSheet(sheetName, std::move(cells));
}

QString XlsxWorksheetReader::cellText(const RawCell &cell, XmlPart &part) const
{
    if (cell.type == CellType::InlineString)
        return cell.inlineText;
    if (cell.value.isEmpty())
        return QString();
    switch (cell.type) {
    case CellType::Number:
        return numberText(cell.value, cell.style, part);
    case CellType::SharedString: {
        bool ok = false;
        const qsizetype index = cell.value.toLongLong(&ok);
        if (!ok || index < 0 || index >= m_sharedStrings.size())
            part.fail(QStringLiteral("单元格 %1 引用了第 %2 个共享字符串，但共享字符串只有 %3 个")
                          .arg(cell.position.reference(), cell.value)
                          .arg(m_sharedStrings.size()));
        return m_sharedStrings.at(index);
    }
    case CellType::FormulaString:
        return XlsxStrings::unescaped(cell.value);
    case CellType::Boolean:
        return CellText::boolean(cell.value.trimmed() != u"0");
    case CellType::Error:
        return cell.value;
    case CellType::IsoDate:
        return isoDateText(cell.value, part);
    case CellType::InlineString:
    case CellType::Unknown:
        break;
    }
    part.fail(QStringLiteral("单元格 %1 的类型“%2”未知").arg(cell.position.reference(), cell.unknownType));
}

QString XlsxWorksheetReader::numberText(QStringView value, quint32 style, XmlPart &part) const
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        part.fail(QStringLiteral("数值“%1”无效").arg(value));
    return m_styles.isDateStyle(style) ? CellText::date(number, m_dateSystem) : CellText::number(number);
}

// A date written as text (t="d"), shown as the same date would be when stored as a serial.
QString XlsxWorksheetReader::isoDateText(QStringView value, XmlPart &part) const
{
    QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(value.toString(), Qt::ISODate), QTime(0, 0));
    if (!moment.isValid())
        part.fail(QStringLiteral("日期“%1”无效").arg(value));
    const QDate epoch = m_dateSystem == DateSystem::From1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double serial = double(epoch.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
    // Excel counts a 29 February 1900 that never was; days before it stand one lower.
    if (m_dateSystem == DateSystem::From1900 && serial > 0 && serial <= 60)
        serial -= 1;
    return CellText::date(serial, m_dateSystem);
}
