#pragma once

#include "ChangeEntry.h"

#include <QList>
#include <QString>

// The changed fields of an entry as its column stores them: a compact JSON list of
// [field, old, new]. A page of a million-entry history is read in the time of its query, so the
// form this program writes is read without building a JSON document; any other layout of the
// same list (another writer's spacing) is read by Qt's JSON reader.
namespace ChangeFieldsJson {

// Empty for no fields.
QString write(const QList<FieldChange> &fields);
QList<FieldChange> read(const QString &text);

} // namespace ChangeFieldsJson
