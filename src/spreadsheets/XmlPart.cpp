#include "XmlPart.h"

#include "ZipPackage.h"
#include "data/AppError.h"

#include <QIODevice>

XmlPart::XmlPart(ZipPackage &package, const QString &name)
    : m_name(name), m_package(package), m_device(package.openPart(name)), m_xml(m_device.get())
{
}

XmlPart::~XmlPart() = default;

QXmlStreamReader::TokenType XmlPart::next()
{
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    if (token == QXmlStreamReader::Invalid)
        failBroken();
    return token;
}

bool XmlPart::nextStartElement()
{
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement: return true;
        case QXmlStreamReader::EndDocument: return false;
        default: break;
        }
    }
}

bool XmlPart::nextChild()
{
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement: return true;
        case QXmlStreamReader::EndElement: return false;
        case QXmlStreamReader::EndDocument: failBroken();
        default: break;
        }
    }
}

QString XmlPart::elementText()
{
    QString text;
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: text += m_xml.text(); break;
        case QXmlStreamReader::EndDocument: failBroken();
        default: break;
        }
    }
    return text;
}

void XmlPart::skipElement()
{
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::EndDocument: failBroken();
        default: break;
        }
    }
}

QStringView XmlPart::attribute(QStringView localName) const
{
    for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
        if (attribute.name() == localName)
            return attribute.value();
    }
    return {};
}

QStringView XmlPart::relationshipId() const
{
    for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
        if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
            return attribute.value();
    }
    return {};
}

void XmlPart::fail(const QString &reason) const
{
    throw AppError(QStringLiteral("“%1”第 %2 行：%3").arg(m_name).arg(m_xml.lineNumber()).arg(reason));
}

void XmlPart::failBroken() const
{
    // A part that could not be inflated reads as broken XML; the inflating says what happened.
    if (!m_package.failure().isEmpty())
        throw AppError(m_package.failure());
    if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        throw AppError(QStringLiteral("“%1”不完整（XML 在第 %2 行意外结束）").arg(m_name).arg(m_xml.lineNumber()));
    throw AppError(QStringLiteral("“%1”的 XML 有误（第 %2 行：%3）").arg(m_name).arg(m_xml.lineNumber()).arg(m_xml.errorString()));
}
