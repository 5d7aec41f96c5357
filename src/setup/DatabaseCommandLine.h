#pragma once

#include "data/DatabaseSettings.h"

#include <QCommandLineOption>

class QCommandLineParser;

// The options with which the tools name a database: --settings FILE (an Employee.ini), or
// --engine postgresql with --host, --port, --dbname, --user, --options, --service.
class DatabaseCommandLine
{
public:
    DatabaseCommandLine();

    void addTo(QCommandLineParser &parser) const;
    // The database the options name, or the file `defaultFile` when they name none.
    // Raises AppError for options that do not fit together.
    DatabaseSettings settings(const QCommandLineParser &parser, const QString &defaultFile) const;

private:
    QCommandLineOption m_settings;
    QCommandLineOption m_engine;
    QCommandLineOption m_host;
    QCommandLineOption m_port;
    QCommandLineOption m_dbname;
    QCommandLineOption m_user;
    QCommandLineOption m_options;
    QCommandLineOption m_service;
};
