#include "ChangeFieldsJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace ChangeFieldsJson {

namespace {

// Reads one JSON string at `at` (just past its opening quote) as the compact form writes it;
// false on anything else.
bool readJsonString(const QChar *&at, const QChar *end, QString &out)
{
    out.clear();
    const QChar *runStart = at;
    while (at < end) {
        const char16_t c = at->unicode();
        if (c == u'"') {
            // Mostly a text without escapes: made in one piece.
            if (out.isEmpty())
                out = QString(runStart, at - runStart);
            else
                out.append(runStart, at - runStart);
            ++at;
            return true;
        }
        if (c != u'\\') {
            ++at;
            continue;
        }
        out.append(runStart, at - runStart);
        if (++at >= end)
            return false;
        switch (at->unicode()) {
        case u'"':
            out.append(u'"');
            break;
        case u'\\':
            out.append(u'\\');
            break;
        case u'/':
            out.append(u'/');
            break;
        case u'b':
            out.append(u'\b');
            break;
        case u'f':
            out.append(u'\f');
            break;
        case u'n':
            out.append(u'\n');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'u': {
            if (end - at < 5)
                return false;
            bool ok = false;
            const ushort code = QStringView(at + 1, 4).toUShort(&ok, 16);
            if (!ok)
                return false;
            out.append(QChar(code));
            at += 4;
            break;
        }
        default:
            return false;
        }
        runStart = ++at;
    }
    return false;
}

// A field's name, shared with the entries read before it: a page names the same few fields over
// and over, and each copy would cost an allocation. A name without escapes is looked up before
// any text is made for it.
bool readFieldName(const QChar *&at, const QChar *end, QString &out)
{
    thread_local QStringList known;
    const QChar *close = at;
    while (close < end && close->unicode() != u'"' && close->unicode() != u'\\')
        ++close;
    if (close < end && close->unicode() == u'"') {
        const QStringView name(at, close - at);
        for (const QString &seen : std::as_const(known)) {
            if (seen == name) {
                out = seen;
                at = close + 1;
                return true;
            }
        }
    }
    if (!readJsonString(at, end, out))
        return false;
    if (known.size() < 64 && !known.contains(out))
        known.append(out);
    return true;
}

// The fields as record() writes them, [["field","old","new"],...], read without building a JSON
// document: a page of a million-entry history is read in the time of its query. Nothing when the
// text has another shape.
std::optional<QList<FieldChange>> fastFieldsFrom(const QString &text)
{
    QList<FieldChange> fields;
    const QChar *at = text.constData();
    const QChar *end = at + text.size();
    const auto expect = [&](char16_t c) {
        if (at < end && at->unicode() == c) {
            ++at;
            return true;
        }
        return false;
    };
    if (!expect(u'['))
        return std::nullopt;
    // Each field opens a bracket of its own: enough room without growing.
    fields.reserve(text.count(u'[') - 1);
    if (expect(u']'))
        return at == end ? std::optional(fields) : std::nullopt;
    do {
        FieldChange change;
        if (!expect(u'[') || !expect(u'"') || !readFieldName(at, end, change.field) || !expect(u',') || !expect(u'"')
            || !readJsonString(at, end, change.oldText) || !expect(u',') || !expect(u'"')
            || !readJsonString(at, end, change.newText) || !expect(u']'))
            return std::nullopt;
        fields.append(std::move(change));
    } while (expect(u','));
    if (!expect(u']') || at != end)
        return std::nullopt;
    return fields;
}

} // namespace

QString write(const QList<FieldChange> &fields)
{
    if (fields.isEmpty())
        return {};
    QJsonArray array;
    for (const FieldChange &change : fields)
        array.append(QJsonArray{change.field, change.oldText, change.newText});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<FieldChange> read(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (std::optional<QList<FieldChange>> fast = fastFieldsFrom(text))
        return *fast;
    // Another writer's spacing or layout: the general reader.
    QList<FieldChange> fields;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &value : array) {
        const QJsonArray triple = value.toArray();
        fields.append({triple.at(0).toString(), triple.at(1).toString(), triple.at(2).toString()});
    }
    return fields;
}

} // namespace ChangeFieldsJson
