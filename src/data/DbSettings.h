#pragma once

#include <QString>

#include <optional>

class Database;

// Settings kept with the database in its AppSettings table.
namespace DbSettings {

inline QString schemaVersionKey()
{
    return QStringLiteral("schema_version");
}
// The key of the DES-hex passwords older databases hold; a database made since has none.
inline QString desKeyKey()
{
    return QStringLiteral("des_key");
}
inline QString newUserPasswordKey()
{
    return QStringLiteral("new_user_password");
}
// The organisation's name on a leaving certificate; without it the root department's name.
inline QString organisationNameKey()
{
    return QStringLiteral("organisation_name");
}

// Followed by a hash of a roster's header: the column map the import confirmed for it (ColumnMapStore).
inline QString importColumnMapKeyPrefix()
{
    return QStringLiteral("import_column_map:");
}

// Raises DbError when the database has no such setting.
QString value(Database &database, const QString &key);
// Nothing when the database has no such setting.
std::optional<QString> find(Database &database, const QString &key);
void setValue(Database &database, const QString &key, const QString &value);

} // namespace DbSettings
