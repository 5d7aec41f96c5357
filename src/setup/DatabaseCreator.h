#pragma once

#include "data/Schema.h"

#include <QString>

// Makes a new database file. Refuses a path where any file already is, and leaves nothing
// behind when a step fails.
namespace DatabaseCreator {

void createFile(const QString &path, Schema::NewDatabase setup);

} // namespace DatabaseCreator
