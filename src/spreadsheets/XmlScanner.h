#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <optional>
#include <string>
#include <vector>

class QIODevice;

// A pull reader of the XML in spreadsheet packages, made for their size: a sheet of 10,000 rows is
// millions of elements, and a general reader spends most of an import building what nobody asks
// for. It hands out element names as the bytes they are, and turns into text only the attribute
// values and the character data that are asked for. The part is read from the device a piece at a
// time. It checks what a reader of these parts relies on (tags nest and match, attributes are
// quoted, entities are known, nothing is cut short) and refuses a document type declaration, so
// that no entity can expand into more than the file holds. Text is UTF-8 (with or without its
// byte order mark), as packages write it, or UTF-16, as Excel on some phones and tablets writes
// it: known by its byte order mark or, without one, by the "<" the part starts with. UTF-16 is
// turned into UTF-8 as it is read, so everything above sees UTF-8. A part whose declaration
// names any other encoding is refused, naming it.
class XmlScanner
{
public:
    enum class Token
    {
        StartElement,
        EndElement,
        Characters,
        EndDocument
    };

    // Raised for XML that is not well-formed; prematureEnd when it ends inside an element.
    struct Malformed
    {
        QString reason;
        bool prematureEnd = false;
        QString encoding; // the encoding the part is in, when it is one this reader does not take
    };

    // Reads nothing until the first token is asked for.
    explicit XmlScanner(QIODevice *device);

    // The next token. A self-closing element reads as its start and then its end.
    Token next();

    // Of the element whose start or end was just read: its name without a prefix.
    QLatin1StringView localName() const;
    // Of the element whose start was just read: an attribute's value by its name without a
    // prefix (namespace declarations aside), or empty. `prefixed` asks for one that has a prefix.
    // The text stays valid until the next token.
    QStringView attribute(QStringView localName, bool prefixed = false);
    // The same as UTF-8, for the attributes read millions of times (a cell's place, type and
    // style): a value without references or line breaks is handed out as it stands in the part.
    QByteArrayView attributeUtf8(QByteArrayView localName);
    // Of the character data just read: appends its text.
    void appendText(QString &into) const;
    // The same as UTF-8.
    void appendUtf8Text(QByteArray &into) const;

    // The line of the document the reader is at, from 1.
    qint64 lineNumber() const;

private:
    struct Range
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    struct Attribute
    {
        Range prefix;
        Range localName;
        Range value;
    };

    Token startOfMarkup();
    Token startTag();
    Token endTag();
    void skipPast(QByteArrayView terminator, const QString &what);
    qsizetype find(char wanted, qsizetype from);
    qsizetype find(QByteArrayView wanted, qsizetype from);
    // Reads on until the buffer holds `size` bytes; false when the part ends first.
    bool ensure(qsizetype size) { return size <= m_buffer.size() || readMore(size); }
    bool readMore(qsizetype size);
    // The byte at `index`, read when it is not yet; a part ending before it is cut short.
    char at(qsizetype index)
    {
        if (index < m_buffer.size() || ensure(index + 1))
            return m_buffer.constData()[index];
        cutShort();
    }
    qsizetype nameEnd(qsizetype from);
    qsizetype skipSpace(qsizetype from);
    void compact();
    void readEncoding();

    QByteArrayView bytes(Range range) const { return QByteArrayView(m_buffer.constData() + range.start, range.length); }
    // The attribute of the element just started with that local name, namespace declarations
    // aside; null when it has none.
    template <typename Name>
    const Attribute *findAttribute(Name localName, bool prefixed) const;
    // Empties the decoded values of an earlier tag, once per tag.
    void forgetEarlierAttributeText();
    // Whether raw bytes read the same once references and line ends are replaced.
    static bool isPlain(QByteArrayView raw, bool attributeValue);
    // Appends the text of raw character data or an attribute value, its references replaced.
    void decode(Range range, bool attributeValue, QString &into) const;
    [[noreturn]] void malformed(const QString &reason) const;
    [[noreturn]] void cutShort() const;
    [[noreturn]] void unknownEncoding(const QString &encoding) const;

    QIODevice *m_device;
    QByteArray m_buffer;
    // For a part in UTF-16: its bytes as read, before they become UTF-8 in m_buffer.
    std::optional<QStringDecoder> m_utf16;
    QByteArray m_undecoded;
    qsizetype m_position = 0;
    bool m_started = false;
    bool m_atEnd = false;
    qint64 m_linesBeforeBuffer = 0;

    // The qualified names of the open elements, one after the other.
    std::string m_openNames;
    std::vector<qsizetype> m_openNameStarts;
    bool m_seenRoot = false;
    bool m_endPending = false;

    Range m_localName;
    QList<Attribute> m_attributes;
    qsizetype m_attributeCount = 0;
    QString m_attributeText;
    qsizetype m_tagLength = 0;
    bool m_attributeTextIsStale = true; // holds the values of an earlier tag
    QList<QByteArray> m_decodedAttributes;
    Range m_text;
    bool m_textIsRaw = false; // CDATA: no references to replace
};
