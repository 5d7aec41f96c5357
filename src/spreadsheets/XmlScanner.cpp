/*
 * Implements the pull scanner. Bytes come from the device into m_buffer in pieces of kReadSize,
 * and next() walks m_position over them, reporting start tags, end tags and character data as
 * ranges into that buffer. Text is only decoded when attribute(), attributeUtf8() or appendText()
 * ask for it. compact() drops consumed bytes only at the top of next()'s loop, which is why every
 * range and view handed out lasts only until the next token. Open element names are copied into
 * m_openNames so that end tags can still be matched after the buffer has moved. Every problem is
 * thrown as a Malformed, and prematureEnd is set when the part runs out inside markup or the root
 * element.
 */
#include "XmlScanner.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Bytes asked of the device per read. It is also compact()'s threshold: consumed bytes are only
// moved out once this many have piled up, so the memmove runs about once per piece read.
constexpr qsizetype kReadSize = 256 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that end a name: XML's whitespace and its markup.
bool endsName(char c)
{
    return isSpace(c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'';
}

// Parts have long lines, if any: jumping from one line end to the next is quicker than
// looking at every byte.
qint64 linesIn(QByteArrayView bytes)
{
    // Only '\n' bytes are counted, so "\r\n" counts as one line end.
    qint64 lines = 0;
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    while (at < end) {
        const void *found = std::memchr(at, '\n', size_t(end - at));
        if (!found)
            break;
        ++lines;
        at = static_cast<const char *>(found) + 1;
    }
    return lines;
}

// Names and values compared here are a few bytes long: a loop beats a call to memcmp.
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool startsName(char c)
{
    // Any byte of 0x80 or above may start a name, so a UTF-8 name start passes without decoding.
    // Digits, '-' and '.' cannot start one.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

// The part after the prefix of a qualified name within [start, start + length).
void splitName(const char *data, qsizetype start, qsizetype length, qsizetype &prefixLength, qsizetype &localStart)
{
    // Only the first colon splits the name: "x:r:id" gives prefix "x" and local name "r:id". With
    // no colon the prefix is empty and the local name is the whole name, so "row" at start 5 gives
    // prefixLength 0 and localStart 5.
    const void *colon = std::memchr(data + start, ':', size_t(length));
    if (!colon) {
        prefixLength = 0;
        localStart = start;
        return;
    }
    prefixLength = static_cast<const char *>(colon) - (data + start);
    localStart = start + prefixLength + 1;
}

// digits is what follows "&#". "x41" is read as hex 0x41 and "65" as decimal, and both append 'A'.
// An uppercase 'X' is not read as hex. No digits, a number beyond uint, zero, surrogates, U+FFFE,
// U+FFFF or anything above U+10FFFF return false, and decode() then refuses the reference.
bool appendCharacterReference(QByteArrayView digits, QString &into)
{
    bool ok = false;
    uint code = 0;
    if (digits.startsWith('x'))
        code = digits.sliced(1).toByteArray().toUInt(&ok, 16);
    else
        code = digits.toByteArray().toUInt(&ok, 10);
    const bool allowed = ok && code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE
        && code != 0xFFFF;
    if (!allowed)
        return false;
    const char32_t unit = code;
    into.append(QString::fromUcs4(&unit, 1));
    return true;
}

// Most values are digits and cell references: ASCII needs no decoder.
void appendUtf8(QByteArrayView bytes, QString &into)
{
    // Widening to Latin-1 gives the same result as UTF-8 decoding only when every byte is below
    // 0x80, so every byte is checked before taking this path.
    const bool ascii
        = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        into.append(QLatin1StringView(bytes.data(), bytes.size()));
    else
        into.append(QString::fromUtf8(bytes));
}

// The encoding an XML declaration at the start names, as written ("GB2312"); "" when it names none.
QByteArray declaredEncoding(QByteArrayView head)
{
    // The search stops at the first "?>", so an "encoding" later in the part is never seen. For
    // encoding = 'GB2312' it skips the spaces around '=' and returns GB2312. An unquoted or
    // unclosed value returns empty, and readEncoding() then reads the text as UTF-8.
    if (!head.startsWith("<?xml"))
        return {};
    if (const qsizetype end = head.indexOf("?>"); end >= 0)
        head = head.first(end);
    qsizetype at = head.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    while (at < head.size() && isSpace(head[at]))
        ++at;
    if (at >= head.size() || head[at] != '=')
        return {};
    ++at;
    while (at < head.size() && isSpace(head[at]))
        ++at;
    if (at >= head.size() || (head[at] != '"' && head[at] != '\''))
        return {};
    const qsizetype close = head.indexOf(head[at], at + 1);
    return close < 0 ? QByteArray() : head.sliced(at + 1, close - at - 1).toByteArray();
}

} // namespace

XmlScanner::XmlScanner(QIODevice *device) : m_device(device) { }

// Runs once, from the first next(). A UTF-8 byte order mark is stepped over by starting m_position
// at 3. The UTF-32 signatures are tested before the UTF-16 ones because "\xFF\xFE\0\0" and
// "<\0\0\0" also begin like UTF-16LE. For UTF-16, the bytes already buffered are replaced by their
// UTF-8, and readMore() decodes everything after them.
void XmlScanner::readEncoding()
{
    // Room for the byte order mark and the XML declaration.
    ensure(256);
    const QByteArrayView head(m_buffer);
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_position = 3;
        return;
    }
    for (const char *utf32 : {"\xFF\xFE\0\0", "\0\0\xFE\xFF", "<\0\0\0", "\0\0\0<"}) {
        if (head.startsWith(QByteArrayView(utf32, 4)))
            unknownEncoding(QStringLiteral("UTF-32"));
    }
    if (head.startsWith("\xFF\xFE") || head.startsWith(QByteArrayView("<\0", 2)))
        m_utf16.emplace(QStringConverter::Utf16LE);
    else if (head.startsWith("\xFE\xFF") || head.startsWith(QByteArrayView("\0<", 2)))
        m_utf16.emplace(QStringConverter::Utf16BE);
    if (m_utf16) {
        // The decoder drops the byte order mark.
        m_buffer = QString(m_utf16->decode(m_buffer)).toUtf8();
        return;
    }
    // Compared in lower case, so "UTF-8" and "utf-8" both pass. With no declaration, or no
    // encoding in it, name is empty and the text is read as UTF-8.
    const QByteArray encoding = declaredEncoding(head);
    const QByteArray name = encoding.toLower();
    // UTF-16 named over 8-bit text is what a program that wrote a UTF-16 string out as UTF-8 leaves.
    if (!name.isEmpty() && name != "utf-8" && name != "utf8" && name != "us-ascii" && name != "ascii"
        && !name.startsWith("utf-16"))
        unknownEncoding(QString::fromLatin1(encoding));
}

// Loops until m_buffer holds size bytes or the device reports its end. For 8-bit text the device
// writes straight into spare room at the end of m_buffer. For UTF-16 it writes into m_undecoded
// from offset 0 each round, since decode() has used up the earlier bytes. A read of 0 marks the
// end. A negative read, which is also what a null device gives, throws after the buffer is trimmed
// back.
bool XmlScanner::readMore(qsizetype size)
{
    while (m_buffer.size() < size && !m_atEnd) {
        QByteArray &into = m_utf16 ? m_undecoded : m_buffer;
        const qsizetype had = m_utf16 ? 0 : into.size();
        into.resize(had + kReadSize);
        const qint64 read = m_device ? m_device->read(into.data() + had, kReadSize) : -1;
        into.resize(had + std::max<qint64>(read, 0));
        if (read < 0)
            malformed(QStringLiteral("内容无法读出"));
        if (read == 0)
            m_atEnd = true;
        // The decoder keeps a character cut at the end of one piece for the next.
        if (m_utf16)
            m_buffer.append(QString(m_utf16->decode(m_undecoded)).toUtf8());
    }
    return m_buffer.size() >= size;
}

// Returns an index into m_buffer, or -1 once the part ends without the byte. After a miss the
// search resumes at the old end, so no byte is searched twice. Reading more never moves earlier
// bytes, so from stays valid.
qsizetype XmlScanner::find(char wanted, qsizetype from)
{
    for (;;) {
        if (from < m_buffer.size()) {
            const void *found = std::memchr(m_buffer.constData() + from, wanted, size_t(m_buffer.size() - from));
            if (found)
                return static_cast<const char *>(found) - m_buffer.constData();
            from = m_buffer.size();
        }
        if (!ensure(m_buffer.size() + 1))
            return -1;
    }
}

// A match may straddle the old end of the buffer, so the search resumes wanted.size() - 1 bytes
// before it. For "]]>" and a buffer of 100 bytes, it resumes at index 98.
qsizetype XmlScanner::find(QByteArrayView wanted, qsizetype from)
{
    for (;;) {
        const qsizetype found = QByteArrayView(m_buffer).indexOf(wanted, from);
        if (found >= 0)
            return found;
        from = std::max(from, m_buffer.size() - wanted.size() + 1);
        if (!ensure(m_buffer.size() + 1))
            return -1;
    }
}

// at() reads more as needed, so whitespace that runs to the end of the part is cut short rather
// than returned.
qsizetype XmlScanner::skipSpace(qsizetype from)
{
    while (isSpace(at(from)))
        ++from;
    return from;
}

// Only the first byte is checked. Later bytes are anything up to whitespace or markup, so "a.b-c"
// reads as one name. Returns the index just past the name.
qsizetype XmlScanner::nameEnd(qsizetype from)
{
    if (!startsName(at(from)))
        malformed(QStringLiteral("此处应当是一个名称"));
    while (!endsName(at(from)))
        ++from;
    return from;
}

// The dropped bytes' '\n' count goes into m_linesBeforeBuffer first, so lineNumber() still counts
// from the top of the part. The earlier token's ranges point into the moved bytes, which is why
// this runs only inside next().
void XmlScanner::compact()
{
    if (m_position < kReadSize)
        return;
    m_linesBeforeBuffer += linesIn(QByteArrayView(m_buffer).first(m_position));
    // Moved to the front in place, so that the buffer keeps its room and is not allocated anew.
    const qsizetype kept = m_buffer.size() - m_position;
    char *data = m_buffer.data();
    std::memmove(data, data + m_position, size_t(kept));
    m_buffer.resize(kept);
    m_position = 0;
}

XmlScanner::Token XmlScanner::next()
{
    // A self-closing tag leaves its end for this call, which reads nothing and only pops the name
    // stack. m_localName still holds the start tag's name, so localName() answers for this end
    // too.
    if (m_endPending) {
        m_endPending = false;
        m_openNames.resize(size_t(m_openNameStarts.back()));
        m_openNameStarts.pop_back();
        return Token::EndElement;
    }
    // Reset before reading, so attribute() finds nothing after a token other than a start tag.
    m_attributeCount = 0;
    if (!m_started) {
        m_started = true;
        readEncoding();
    }
    for (;;) {
        compact();
        // Running out while elements are still open is cut short; running out after the root has
        // closed is a normal end.
        if (!ensure(m_position + 1)) {
            if (!m_openNameStarts.empty())
                cutShort();
            return Token::EndDocument;
        }
        if (m_buffer.at(m_position) == '<') {
            const Token token = startOfMarkup();
            // startOfMarkup() returns EndDocument only for a skipped comment or processing
            // instruction, so the loop reads on instead of ending.
            if (token != Token::EndDocument) // a comment or processing instruction was skipped
                return token;
            continue;
        }
        qsizetype end = find('<', m_position);
        if (end < 0)
            end = m_buffer.size();
        const Range text{m_position, end - m_position};
        m_position = end;
        // Text before or after the root element must be whitespace, and it is dropped.
        if (m_openNameStarts.empty()) {
            const QByteArrayView outside = bytes(text);
            if (!std::all_of(outside.begin(), outside.end(), isSpace))
                malformed(QStringLiteral("根元素之外有文字"));
            continue;
        }
        // find() gives -1 only when the part has ended, so text that reaches the buffer's end here
        // means an open element never closed.
        if (end == m_buffer.size())
            cutShort();
        m_text = text;
        m_textIsRaw = false;
        return Token::Characters;
    }
}

// At a '<': an element's start or end, character data, or something skipped (then EndDocument,
// which next() does not pass on).
XmlScanner::Token XmlScanner::startOfMarkup()
{
    // at() throws when the part ends right after '<'.
    const char kind = at(m_position + 1);
    if (kind == '/')
        return endTag();
    if (kind == '?') {
        skipPast("?>", QStringLiteral("处理指令"));
        return Token::EndDocument;
    }
    if (kind == '!') {
        // ensure() is used rather than at() because a part may end fewer than nine bytes after
        // "<!". The prefix tests below then simply fail to match.
        ensure(m_position + 9);
        const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_position);
        if (rest.startsWith("<!--")) {
            skipPast("-->", QStringLiteral("注释"));
            return Token::EndDocument;
        }
        if (rest.startsWith("<![CDATA[")) {
            if (m_openNameStarts.empty())
                malformed(QStringLiteral("根元素之外有字符数据（CDATA）"));
            // The range stops before "]]>" and is marked raw, so appendText() leaves '&' as it
            // stands and only turns '\r' into line ends.
            const qsizetype start = m_position + 9;
            const qsizetype end = find(QByteArrayView("]]>"), start);
            if (end < 0)
                cutShort();
            m_text = {start, end - start};
            m_textIsRaw = true;
            m_position = end + 3;
            return Token::Characters;
        }
        if (rest.startsWith("<!DOCTYPE"))
            malformed(QStringLiteral("工作簿中不能有文档类型声明（DOCTYPE）"));
        malformed(QStringLiteral("“<!”之后的标记无法识别"));
    }
    return startTag();
}

void XmlScanner::skipPast(QByteArrayView terminator, const QString &what)
{
    // The search starts after "<?" or "<!", and m_position then moves past the whole terminator.
    const qsizetype end = find(terminator, m_position + 2);
    if (end < 0)
        malformed(QStringLiteral("%1没有结束").arg(what));
    m_position = end + terminator.size();
}

// A second root is refused once m_seenRoot is set and no element is open. Attributes are kept only
// as byte ranges, and nothing is decoded here. For <c r="A1" t="s">, this records two attributes,
// pushes "c" onto the open names and sets m_tagLength to 15, the bytes from 'c' to just past '>'.
XmlScanner::Token XmlScanner::startTag()
{
    if (m_openNameStarts.empty() && m_seenRoot)
        malformed(QStringLiteral("根元素之后又有一个元素"));
    const qsizetype nameStart = m_position + 1;
    qsizetype position = nameEnd(nameStart);
    const qsizetype nameLength = position - nameStart;
    qsizetype prefixLength = 0;
    qsizetype localStart = 0;
    splitName(m_buffer.constData(), nameStart, nameLength, prefixLength, localStart);
    m_localName = {localStart, nameStart + nameLength - localStart};

    for (;;) {
        const qsizetype afterSpace = skipSpace(position);
        const char c = at(afterSpace);
        if (c == '>' || c == '/') {
            if (c == '/' && at(afterSpace + 1) != '>')
                malformed(QStringLiteral("“/”之后必须是“>”"));
            m_position = afterSpace + (c == '/' ? 2 : 1);
            m_endPending = c == '/';
            break;
        }
        // <c r="1"t="s"> fails here, since no whitespace comes between the closing quote and the
        // next name.
        if (afterSpace == position)
            malformed(QStringLiteral("属性之间必须有空白"));
        const qsizetype attributeStart = afterSpace;
        const qsizetype attributeEnd = nameEnd(attributeStart);
        qsizetype equals = skipSpace(attributeEnd);
        if (at(equals) != '=')
            malformed(QStringLiteral("属性缺少“=”和值"));
        const qsizetype quoteAt = skipSpace(equals + 1);
        const char quote = at(quoteAt);
        if (quote != '"' && quote != '\'')
            malformed(QStringLiteral("属性值必须放在引号中"));
        // The value ends at the next matching quote, so the other kind of quote may appear inside
        // it.
        const qsizetype valueEnd = find(quote, quoteAt + 1);
        if (valueEnd < 0)
            cutShort();
        const Range value{quoteAt + 1, valueEnd - quoteAt - 1};
        if (bytes(value).contains('<'))
            malformed(QStringLiteral("属性值中有“<”"));
        qsizetype attributePrefix = 0;
        qsizetype attributeLocal = 0;
        splitName(m_buffer.constData(), attributeStart, attributeEnd - attributeStart, attributePrefix, attributeLocal);
        // m_attributes only grows. Entries past m_attributeCount are left over from earlier tags
        // and are overwritten, so tags of the same shape need no further allocation.
        if (m_attributeCount == m_attributes.size())
            m_attributes.append(Attribute{});
        m_attributes[m_attributeCount++]
            = Attribute{{attributeStart, attributePrefix}, {attributeLocal, attributeEnd - attributeLocal}, value};
        position = valueEnd + 1;
    }

    m_seenRoot = true;
    // The qualified name is copied out because its bytes in the buffer may be compacted away
    // before the end tag arrives.
    m_openNameStarts.push_back(qsizetype(m_openNames.size()));
    m_openNames.append(m_buffer.constData() + nameStart, size_t(nameLength));
    // Most tags have no attribute asked for as text: the room for their values is made when one is.
    m_tagLength = m_position - nameStart;
    m_attributeTextIsStale = true;
    return Token::StartElement;
}

// Compares the whole qualified name, prefix included, with the innermost open name, so <x:row>
// must close with </x:row>. Whitespace before '>' is allowed.
XmlScanner::Token XmlScanner::endTag()
{
    const qsizetype nameStart = m_position + 2;
    const qsizetype end = nameEnd(nameStart);
    const qsizetype close = skipSpace(end);
    if (at(close) != '>')
        malformed(QStringLiteral("结束标记必须以“>”结尾"));
    if (m_openNameStarts.empty())
        malformed(QStringLiteral("结束标记没有对应的开始标记"));
    const QByteArrayView name(m_buffer.constData() + nameStart, end - nameStart);
    const qsizetype openStart = m_openNameStarts.back();
    const QByteArrayView openName(m_openNames.data() + openStart, qsizetype(m_openNames.size()) - openStart);
    if (!sameBytes(openName, name))
        malformed(QStringLiteral("结束标记 </%1> 与开始标记 <%2> 不匹配")
                      .arg(QString::fromUtf8(name), QString::fromUtf8(openName)));
    qsizetype prefixLength = 0;
    qsizetype localStart = 0;
    splitName(m_buffer.constData(), nameStart, end - nameStart, prefixLength, localStart);
    m_localName = {localStart, end - localStart};
    m_openNameStarts.pop_back();
    m_openNames.resize(size_t(openStart));
    m_position = close + 1;
    return Token::EndElement;
}

// The bytes are viewed as Latin-1 without copying, and the view is valid only until the next
// token.
QLatin1StringView XmlScanner::localName() const
{
    return QLatin1StringView(m_buffer.constData() + m_localName.start, m_localName.length);
}

// A linear scan over this tag's attributes in which the first match wins. prefixed chooses between
// names with a prefix and names without one, so a query for "id" never returns r:id and the
// reverse. QByteArrayView names are compared byte by byte, and QStringView names through Latin-1.
template <typename Name>
const XmlScanner::Attribute *XmlScanner::findAttribute(Name localName, bool prefixed) const
{
    for (qsizetype i = 0; i < m_attributeCount; ++i) {
        const Attribute &attribute = m_attributes.at(i);
        const QByteArrayView prefix = bytes(attribute.prefix);
        const QByteArrayView name = bytes(attribute.localName);
        // Namespace declarations are not attributes of the element.
        if (sameBytes(prefix, "xmlns") || (prefix.isEmpty() && sameBytes(name, "xmlns")))
            continue;
        if (prefix.isEmpty() == prefixed)
            continue;
        if constexpr (std::is_same_v<Name, QByteArrayView>) {
            if (!sameBytes(name, localName))
                continue;
        } else if (QLatin1StringView(name.data(), name.size()) != localName) {
            continue;
        }
        return &attribute;
    }
    return nullptr;
}

// True for "A1", which can then be used as its raw bytes. False for "a&amp;b", or for a value
// holding a tab, because decode() would change it.
bool XmlScanner::isPlain(QByteArrayView raw, bool attributeValue)
{
    for (const char c : raw) {
        if (c == '&' || c == '\r' || (attributeValue && (c == '\n' || c == '\t')))
            return false;
    }
    return true;
}

// Runs on the first value asked for after each start tag. The values of one tag therefore
// accumulate, and views handed out earlier for that tag stay valid.
void XmlScanner::forgetEarlierAttributeText()
{
    if (!m_attributeTextIsStale)
        return;
    m_attributeTextIsStale = false;
    m_attributeText.resize(0);
    m_decodedAttributes.clear();
    // Decoded values are never longer than their bytes: the views handed out stay in place.
    m_attributeText.reserve(m_tagLength);
}

// Decodes the value on every call and appends it after the tag's earlier values, returning a view
// of the new part only. With <c r="A1" s="3">, asking for r and then s leaves "A13" in
// m_attributeText, with views "A1" and "3".
QStringView XmlScanner::attribute(QStringView localName, bool prefixed)
{
    const Attribute *found = findAttribute(localName, prefixed);
    if (!found)
        return {};
    forgetEarlierAttributeText();
    const qsizetype start = m_attributeText.size();
    decode(found->value, true, m_attributeText);
    return QStringView(m_attributeText).mid(start);
}

// Only unprefixed names are looked up. A plain value comes back as a view into m_buffer, valid
// until the next token. Any other value is decoded and kept in m_decodedAttributes.
QByteArrayView XmlScanner::attributeUtf8(QByteArrayView localName)
{
    const Attribute *found = findAttribute(localName, false);
    if (!found)
        return {};
    const QByteArrayView raw = bytes(found->value);
    if (isPlain(raw, true))
        return raw;
    forgetEarlierAttributeText();
    QString text;
    decode(found->value, true, text);
    // Kept apart: a value given out before stays where it is.
    m_decodedAttributes.append(text.toUtf8());
    return m_decodedAttributes.last();
}

// Text with references or '\r' goes through decode(). Non-ASCII text into an empty string replaces
// it with a single fromUtf8(). Anything else is appended, and ASCII needs no decoder.
void XmlScanner::appendText(QString &into) const
{
    const QByteArrayView raw = bytes(m_text);
    const bool plain = m_textIsRaw ? !raw.contains('\r') : isPlain(raw, false);
    if (!plain)
        decode(m_text, false, into);
    else if (into.isEmpty()
             && std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        into = QString::fromUtf8(raw);
    else
        appendUtf8(raw, into);
}

// Plain text is copied as its bytes. Any other text is decoded to a QString and encoded back to
// UTF-8.
void XmlScanner::appendUtf8Text(QByteArray &into) const
{
    const QByteArrayView raw = bytes(m_text);
    const bool plain = m_textIsRaw ? !raw.contains('\r') : isPlain(raw, false);
    if (plain) {
        into.append(raw);
        return;
    }
    QString text;
    decode(m_text, false, text);
    into.append(text.toUtf8());
}

// Runs of unchanged bytes go out in one append each through flush(), which stops at line ends,
// attribute whitespace and references. The attribute value "a\r\nb\tc" becomes "a b c", and the
// text "x &lt; y&#10;" becomes "x < y\n".
void XmlScanner::decode(Range range, bool attributeValue, QString &into) const
{
    const char *data = m_buffer.constData() + range.start;
    const qsizetype length = range.length;
    qsizetype plainFrom = 0;
    auto flush = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            appendUtf8(QByteArrayView(data + plainFrom, upTo - plainFrom), into);
    };
    for (qsizetype i = 0; i < length; ++i) {
        const char c = data[i];
        if (c == '\r') {
            // Line ends read as one "\n", whichever the file holds.
            flush(i);
            into.append(attributeValue ? u' ' : u'\n');
            if (i + 1 < length && data[i + 1] == '\n')
                ++i;
            plainFrom = i + 1;
        } else if (attributeValue && (c == '\n' || c == '\t')) {
            flush(i);
            into.append(u' ');
            plainFrom = i + 1;
        } else if (c == '&' && !m_textIsRaw) {
            flush(i);
            // The reference must end inside the range, and its name is everything up to the first
            // ';'. So "&amp" with no ';' after it is refused.
            const void *semicolon = std::memchr(data + i, ';', size_t(length - i));
            if (!semicolon)
                malformed(QStringLiteral("“&”之后缺少“;”"));
            const qsizetype end = static_cast<const char *>(semicolon) - data;
            const QByteArrayView entity(data + i + 1, end - i - 1);
            if (entity == "lt")
                into.append(u'<');
            else if (entity == "gt")
                into.append(u'>');
            else if (entity == "amp")
                into.append(u'&');
            else if (entity == "quot")
                into.append(u'"');
            else if (entity == "apos")
                into.append(u'\'');
            else if (!entity.startsWith('#') || !appendCharacterReference(entity.sliced(1), into))
                malformed(QStringLiteral("无法识别的实体“&%1;”").arg(QString::fromUtf8(entity)));
            // The loop's ++i then steps past the ';'.
            i = end;
            plainFrom = end + 1;
        }
    }
    flush(length);
}

qint64 XmlScanner::lineNumber() const
{
    const qsizetype upTo = std::min(m_position, m_buffer.size());
    return m_linesBeforeBuffer + linesIn(QByteArrayView(m_buffer).first(upTo)) + 1;
}

void XmlScanner::malformed(const QString &reason) const
{
    throw Malformed{reason, false, {}};
}

// Only here is prematureEnd set, so a caller can tell a part that stops early from one that is
// broken.
void XmlScanner::cutShort() const
{
    throw Malformed{QStringLiteral("XML 意外结束"), true, {}};
}

// The encoding's name travels with the error, so a caller can name it.
void XmlScanner::unknownEncoding(const QString &encoding) const
{
    throw Malformed{QStringLiteral("内容的字符编码是 %1").arg(encoding), false, encoding};
}
