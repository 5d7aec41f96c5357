#include "spreadsheets/XmlScanner.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

// The XML reader of the .xlsx parts, on the forms of XML that package writers use and that the
// workbooks of the reader tests may not: references, CDATA, prefixes, line ends, markup that is
// skipped, UTF-16; and on what it must refuse. Every document is also read through a device that hands
// out one byte at a time, so that no token depends on where a read happens to end.
class TestXmlScanner : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTokensAsWritten_data();
    void readsTheTokensAsWritten();
    void refusesWhatIsNotWellFormed_data();
    void refusesWhatIsNotWellFormed();
    void refusesOtherEncodingsNamingThem_data();
    void refusesOtherEncodingsNamingThem();
    void longDocumentReadsAcrossItsPieces_data();
    void longDocumentReadsAcrossItsPieces();
};

namespace {

// A device that gives at most one byte a read, as a slow stream would.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_at >= m_data.size() || maxSize <= 0)
            return 0;
        *data = m_data.at(m_at++);
        return 1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qsizetype m_at = 0;
};

// The tokens in brief: <name v="…" id="…"> for a start (with the attributes "v" and a prefixed
// "id" when present), [text] for character data, </name> for an end. A value or text that reads
// otherwise as UTF-8 than as text is marked.
QString trace(QIODevice &device)
{
    XmlScanner scanner(&device);
    QString out;
    for (;;) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement: {
            out += QLatin1Char('<') + scanner.localName();
            const QStringView value = scanner.attribute(u"v");
            // The UTF-8 form asked for after the text: both must read the same, the first unmoved.
            if (QString::fromUtf8(scanner.attributeUtf8("v")) != value)
                out += QStringLiteral(" (the UTF-8 value differs)");
            if (!value.isNull())
                out += QStringLiteral(" v=") + value.toString();
            const QStringView id = scanner.attribute(u"id", true);
            if (!id.isNull())
                out += QStringLiteral(" id=") + id.toString();
            out += QLatin1Char('>');
            break;
        }
        case XmlScanner::Token::EndElement:
            out += QStringLiteral("</") + scanner.localName() + QLatin1Char('>');
            break;
        case XmlScanner::Token::Characters: {
            QString text;
            scanner.appendText(text);
            QByteArray utf8;
            scanner.appendUtf8Text(utf8);
            out += QLatin1Char('[') + text + QLatin1Char(']');
            if (QString::fromUtf8(utf8) != text)
                out += QStringLiteral("(the UTF-8 text differs)");
            break;
        }
        case XmlScanner::Token::EndDocument:
            return out;
        }
    }
}

// The text in UTF-16, with its byte order mark or without.
QByteArray utf16(const QString &text, QStringConverter::Encoding encoding, bool byteOrderMark)
{
    QStringEncoder encoder(encoding, byteOrderMark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

} // namespace

void TestXmlScanner::readsTheTokensAsWritten_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("tokens");

    QTest::newRow("declaration, self-closing element, quotes of both kinds")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a v='1'><b v=\"2\"/></a>")
        << QStringLiteral("<a v=1><b v=2></b></a>");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<a/>") << QStringLiteral("<a></a>");
    QTest::newRow("entities and character references")
        << QByteArray("<a v=\"&lt;&amp;&gt;&quot;&apos;&#20013;&#x6587;\">x &amp;&#10;y&#x1F600;</a>")
        << QStringLiteral("<a v=<&>\"'中文>[x &\ny😀]</a>");
    QTest::newRow("CDATA keeps its ampersands")
        << QByteArray("<a><![CDATA[1 & 2 <b>]]></a>") << QStringLiteral("<a>[1 & 2 <b>]</a>");
    QTest::newRow("comments and processing instructions are skipped")
        << QByteArray("<!-- before --><a><!-- <b> --><?pi x?>t</a><!-- after -->") << QStringLiteral("<a>[t]</a>");
    QTest::newRow("prefixes: local names, namespace declarations are no attributes")
        << QByteArray("<x:a xmlns:x=\"urn:x\" xmlns:r=\"urn:r\" xmlns:v=\"urn:v\" r:id=\"rId7\"><x:b v=\"in\"/></x:a>")
        << QStringLiteral("<a id=rId7><b v=in></b></a>");
    QTest::newRow("line ends read as one \\n, in attributes as a space")
        << QByteArray("<a v=\"1\r\n2\t3\n4\">x\r\ny\rz</a>") << QStringLiteral("<a v=1 2 3 4>[x\ny\nz]</a>");
    QTest::newRow("UTF-8 text and attribute values")
        << QByteArray("<a v=\"张三\">李四</a>") << QStringLiteral("<a v=张三>[李四]</a>");
    QTest::newRow("spaces inside tags") << QByteArray("<a  v = \"1\" ><b\n/></a >")
                                        << QStringLiteral("<a v=1><b></b></a>");

    // A four-byte character is two UTF-16 units, which the trickling device hands out apart.
    const QString declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a v=\"张三\">李四😀</a>");
    const QString tokens = QStringLiteral("<a v=张三>[李四😀]</a>");
    QTest::newRow("UTF-16LE with byte order mark") << utf16(declared, QStringConverter::Utf16LE, true) << tokens;
    QTest::newRow("UTF-16BE with byte order mark") << utf16(declared, QStringConverter::Utf16BE, true) << tokens;
    QTest::newRow("UTF-16LE told by its declaration") << utf16(declared, QStringConverter::Utf16LE, false) << tokens;
    QTest::newRow("UTF-16BE told by its declaration") << utf16(declared, QStringConverter::Utf16BE, false) << tokens;
    QTest::newRow("UTF-16 without a declaration")
        << utf16(QStringLiteral("<a>李四</a>"), QStringConverter::Utf16LE, false) << QStringLiteral("<a>[李四]</a>");
    QTest::newRow("UTF-16 named over UTF-8 text") << declared.toUtf8() << tokens;
}

void TestXmlScanner::readsTheTokensAsWritten()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, tokens);

    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(trace(buffer), tokens);
    TrickleDevice trickle(xml);
    QCOMPARE(trace(trickle), tokens);
}

void TestXmlScanner::refusesWhatIsNotWellFormed_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("prematureEnd");
    QTest::addColumn<QString>("reason");

    QTest::newRow("end tag of another element")
        << QByteArray("<a><b></a></b>") << false << QStringLiteral("</a> 与开始标记 <b> 不匹配");
    QTest::newRow("cut inside an element") << QByteArray("<a><b>text") << true << QString();
    QTest::newRow("cut inside a tag") << QByteArray("<a><b v=\"1") << true << QString();
    QTest::newRow("unknown entity") << QByteArray("<a>&nbsp;</a>") << false << QStringLiteral("&nbsp;");
    QTest::newRow("character reference to nothing") << QByteArray("<a>&#0;</a>") << false << QStringLiteral("&#0;");
    QTest::newRow("unquoted attribute") << QByteArray("<a v=1/>") << false << QStringLiteral("引号");
    QTest::newRow("less-than in an attribute") << QByteArray("<a v=\"<\"/>") << false << QStringLiteral("“<”");
    QTest::newRow("text outside the element") << QByteArray("<a/>tail") << false << QStringLiteral("根元素之外");
    QTest::newRow("second element") << QByteArray("<a/><b/>") << false << QStringLiteral("根元素之后又有一个元素");
    QTest::newRow("end tag without start") << QByteArray("</a>") << false << QStringLiteral("没有对应的开始标记");
    // Entities declared in a DTD could expand far beyond the file.
    QTest::newRow("document type declaration")
        << QByteArray("<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a>&y;</a>") << false
        << QStringLiteral("文档类型声明");
}

void TestXmlScanner::refusesWhatIsNotWellFormed()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, prematureEnd);
    QFETCH(QString, reason);

    for (bool trickling : {false, true}) {
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        TrickleDevice trickle(xml);
        try {
            trace(trickling ? static_cast<QIODevice &>(trickle) : buffer);
            QFAIL("read as well-formed");
        } catch (const XmlScanner::Malformed &problem) {
            QCOMPARE(problem.prematureEnd, prematureEnd);
            QVERIFY2(problem.reason.contains(reason), qPrintable(problem.reason));
            QVERIFY(problem.encoding.isEmpty());
        }
    }
}

// Encodings other than UTF-8 and UTF-16 are named, so that the user hears which one it is.
void TestXmlScanner::refusesOtherEncodingsNamingThem_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-32 with byte order mark")
        << QByteArray("\xFF\xFE\0\0<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 16) << QStringLiteral("UTF-32");
    QTest::newRow("UTF-32 without") << QByteArray("\0\0\0<\0\0\0a\0\0\0/\0\0\0>", 16) << QStringLiteral("UTF-32");
    QTest::newRow("declared GB2312") << QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?><a>\xD5\xC5</a>")
                                     << QStringLiteral("GB2312");
    QTest::newRow("declared with single quotes and spaces")
        << QByteArray("<?xml version='1.0' encoding = 'ISO-8859-1' ?><a/>") << QStringLiteral("ISO-8859-1");
}

void TestXmlScanner::refusesOtherEncodingsNamingThem()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, encoding);
    TrickleDevice trickle(xml);
    try {
        trace(trickle);
        QFAIL("read in an encoding the reader does not take");
    } catch (const XmlScanner::Malformed &problem) {
        QCOMPARE(problem.encoding, encoding);
    }
}

void TestXmlScanner::longDocumentReadsAcrossItsPieces_data()
{
    QTest::addColumn<bool>("inUtf16");
    QTest::newRow("UTF-8") << false;
    QTest::newRow("UTF-16, made UTF-8 piece by piece") << true;
}

// A part far longer than one read: elements and text fall across every kind of boundary, and
// the line number still counts from the document's start.
void TestXmlScanner::longDocumentReadsAcrossItsPieces()
{
    QFETCH(bool, inUtf16);
    QByteArray xml("<sheet>\n");
    constexpr int kRows = 60000;
    for (int row = 1; row <= kRows; ++row)
        xml += "<row r=\"" + QByteArray::number(row) + "\"><c v=\"&#x5F20;" + QByteArray::number(row)
            + "\">t\xE6\x9D\x8E" + QByteArray::number(row) + "</c></row>\n";
    xml += "</sheet>";
    if (inUtf16)
        xml = utf16(QString::fromUtf8(xml), QStringConverter::Utf16LE, true);
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    XmlScanner scanner(&buffer);
    int rows = 0;
    QString lastValue;
    QString lastText;
    while (scanner.next() != XmlScanner::Token::EndDocument) {
        if (scanner.localName() == QLatin1StringView("row") && !scanner.attribute(u"r").isNull()) {
            ++rows;
            QCOMPARE(scanner.attribute(u"r").toInt(), rows);
            QCOMPARE(scanner.lineNumber(), qint64(rows + 1));
        } else if (scanner.localName() == QLatin1StringView("c") && !scanner.attribute(u"v").isNull()) {
            lastValue = scanner.attribute(u"v").toString();
            QCOMPARE(scanner.next(), XmlScanner::Token::Characters);
            lastText.clear();
            scanner.appendText(lastText);
        }
    }
    QCOMPARE(rows, kRows);
    QCOMPARE(lastValue, QStringLiteral("张%1").arg(kRows));
    QCOMPARE(lastText, QStringLiteral("t李%1").arg(kRows));
}

QTEST_GUILESS_MAIN(TestXmlScanner)
#include "TestXmlScanner.moc"
