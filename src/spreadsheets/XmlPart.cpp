/*
 * Reads one part of a zip package as XML through an XmlScanner, and turns every scanner error into
 * an AppError naming the part and line. Callers walk elements with nextStartElement, which goes
 * flat through the whole document, or with nextChild, which stays inside the current element.
 * After nextChild reports a start element, the caller must consume it with skipElement or a read
 * method before asking again. Those count depth down to the matching end tag, while nextChild
 * stops at the first end tag it meets.
 */
#include "XmlPart.h"

#include "ZipPackage.h"
#include "data/AppError.h"

#include <QIODevice>

#include <type_traits>

// m_xml reads from m_device, so m_device must be declared before m_xml in the class.
XmlPart::XmlPart(ZipPackage &package, const QString &name)
    : m_name(name), m_package(package), m_device(package.openPart(name)), m_xml(m_device.get())
{
}

XmlPart::~XmlPart() = default;

// failBroken throws on every path, so control never leaves the catch block.
XmlScanner::Token XmlPart::next()
{
    try {
        return m_xml.next();
    } catch (const XmlScanner::Malformed &problem) {
        failBroken(problem);
    }
}

bool XmlPart::nextStartElement()
{
    for (;;) {
        switch (next()) {
        case XmlScanner::Token::StartElement:
            return true;
        case XmlScanner::Token::EndDocument:
            return false;
        default:
            break;
        }
    }
}

bool XmlPart::nextChild()
{
    for (;;) {
        switch (next()) {
        case XmlScanner::Token::StartElement:
            return true;
        case XmlScanner::Token::EndElement:
            return false;
        case XmlScanner::Token::EndDocument:
            // The document ended while an element was still open, and failBroken reports it.
            failBroken({QString(), true, {}});
        default:
            break;
        }
    }
}

QString XmlPart::elementText()
{
    QString text;
    readElementText(text);
    return text;
}

void XmlPart::readElementText(QString &text)
{
    readCharacters(text);
}

void XmlPart::readElementUtf8(QByteArray &text)
{
    readCharacters(text);
}

template <typename Text>
void XmlPart::readCharacters(Text &text)
{
    // resize(0) empties the text but keeps its allocation, so a buffer reused cell after cell is
    // not allocated again.
    text.resize(0);
    int depth = 1;
    // The text of nested elements is appended too: "<v>1<x>2</x></v>" gives "12".
    while (depth > 0) {
        switch (next()) {
        case XmlScanner::Token::StartElement:
            ++depth;
            break;
        case XmlScanner::Token::EndElement:
            --depth;
            break;
        case XmlScanner::Token::Characters:
            try {
                if constexpr (std::is_same_v<Text, QString>)
                    m_xml.appendText(text);
                else
                    m_xml.appendUtf8Text(text);
            } catch (const XmlScanner::Malformed &problem) {
                failBroken(problem);
            }
            break;
        case XmlScanner::Token::EndDocument:
            failBroken({QString(), true, {}});
        }
    }
}

// Precondition: a start element was just read. Its whole subtree is consumed, up to and including
// its end tag.
void XmlPart::skipElement()
{
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case XmlScanner::Token::StartElement:
            ++depth;
            break;
        case XmlScanner::Token::EndElement:
            --depth;
            break;
        case XmlScanner::Token::EndDocument:
            failBroken({QString(), true, {}});
        default:
            break;
        }
    }
}

QStringView XmlPart::attribute(QStringView localName)
{
    try {
        return m_xml.attribute(localName);
    } catch (const XmlScanner::Malformed &problem) {
        failBroken(problem);
    }
}

QByteArrayView XmlPart::attributeUtf8(QByteArrayView localName)
{
    try {
        return m_xml.attributeUtf8(localName);
    } catch (const XmlScanner::Malformed &problem) {
        failBroken(problem);
    }
}

QStringView XmlPart::relationshipId()
{
    try {
        return m_xml.attribute(u"id", true);
    } catch (const XmlScanner::Malformed &problem) {
        failBroken(problem);
    }
}

void XmlPart::fail(const QString &reason) const
{
    // The line is where the scanner stands now, which is within or just after the element being
    // read.
    throw AppError(QStringLiteral("“%1”第 %2 行：%3").arg(m_name).arg(m_xml.lineNumber()).arg(reason));
}

void XmlPart::failBroken(const XmlScanner::Malformed &problem) const
{
    // A part that could not be inflated reads as broken XML; the inflating says what happened.
    if (!m_package.failure().isEmpty())
        throw AppError(m_package.failure());
    // The order matters: a failed inflate comes first, then a wrong encoding, then an early end,
    // and only after those the scanner's own reason.
    if (!problem.encoding.isEmpty())
        throw AppError(
            QStringLiteral("“%1”的字符编码是“%2”，只能读取 UTF-8 或 UTF-16 编码的内容").arg(m_name, problem.encoding));
    if (problem.prematureEnd)
        throw AppError(QStringLiteral("“%1”不完整（XML 在第 %2 行意外结束）").arg(m_name).arg(m_xml.lineNumber()));
    throw AppError(
        QStringLiteral("“%1”的 XML 有误（第 %2 行：%3）").arg(m_name).arg(m_xml.lineNumber()).arg(problem.reason));
}
