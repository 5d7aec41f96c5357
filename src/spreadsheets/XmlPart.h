#pragma once

#include <QString>
#include <QStringView>

#include "XmlScanner.h"

#include <memory>

class ZipPackage;

// One XML part of a package, streamed: only the piece being parsed is held, however large the
// part. Elements and attributes are matched by their local names, so a package written with
// other namespace prefixes (or the strict namespaces) reads the same.
class XmlPart
{
public:
    XmlPart(ZipPackage &package, const QString &name);
    ~XmlPart();

    const QString &name() const { return m_name; }

    // Moves to the next start element anywhere below the current one; false at the end of the
    // document. Fails when the XML is broken or the part cannot be inflated.
    bool nextStartElement();
    // Moves to the start of the next child of the element being read; false once that element
    // ends. Every child found must be read to its end (elementText(), skipElement() or nextChild()
    // until false) before the next call.
    bool nextChild();
    // The text of the element whose start was just read (its children's text joined), leaving
    // the reader at its end.
    QString elementText();
    // The same into `text`, which it empties first; a buffer used again costs no allocation.
    void readElementText(QString &text);
    // The same as UTF-8, for the values a sheet holds by the million.
    void readElementUtf8(QByteArray &text);
    // Skips the rest of the element whose start was just read.
    void skipElement();

    bool isElement(QStringView localName) const { return m_xml.localName() == localName; }
    // The text stays valid until the reader moves on.
    QStringView attribute(QStringView localName);
    // The same as UTF-8.
    QByteArrayView attributeUtf8(QByteArrayView localName);
    // The r:id of a sheet or part reference: an "id" attribute in any namespace.
    QStringView relationshipId();

    // The reason, naming the part and the line, for something wrong in its content.
    [[noreturn]] void fail(const QString &reason) const;

private:
    [[noreturn]] void failBroken(const XmlScanner::Malformed &problem) const;
    XmlScanner::Token next();
    template <typename Text>
    void readCharacters(Text &text);

    QString m_name;
    ZipPackage &m_package;
    std::unique_ptr<QIODevice> m_device;
    XmlScanner m_xml;
};
