#include "ProgramCommandLine.h"

#include "data/AppError.h"
#include "data/DatabaseLocation.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

struct Options
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")};
    QCommandLineOption database{QStringLiteral("database"), QStringLiteral("The database file to open (Employee.mdb)."),
                                QStringLiteral("file")};
    QCommandLineOption settings{QStringLiteral("settings"),
                                QStringLiteral("An Employee.ini whose [Database] group names the database."),
                                QStringLiteral("file")};
};

// One description of the options, for reading the arguments and for the help text alike.
void describe(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(QStringLiteral(
        "员工档案管理系统 - staff records.\n"
        "Without --database or --settings the records are Employee.ini or Employee.mdb beside the program when\n"
        "its folder is writable, else Employee.ini in the user's config folder or Employee.mdb in the user's\n"
        "data folder. When the database file does not exist yet, the program asks for the root department and\n"
        "the first administrator and makes it."));
    // Not addHelpOption(): its --help-all promises Qt's own options, which the application reads
    // after this parser has answered.
    parser.addOption(options.help);
    parser.addVersionOption();
    parser.addOptions({options.database, options.settings});
}

} // namespace

ProgramCommandLine::ProgramCommandLine(const QStringList &arguments)
{
    const Options options;
    QCommandLineParser parser;
    describe(parser, options);
    const bool understood = parser.parse(arguments);
    m_database = parser.value(options.database);
    m_settings = parser.value(options.settings);
    if (parser.isSet(options.help)) {
        m_answer = Answer::Help;
        return;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        m_answer = Answer::Version;
        return;
    }
    try {
        DatabaseLocation::checkOptions(m_database, m_settings);
    } catch (const AppError &error) {
        m_answer = Answer::Mistake;
        m_mistake = error.message();
        return;
    }
    if (!understood) {
        m_answer = Answer::Unknown;
        m_mistake = parser.errorText();
        return;
    }
    if (!parser.positionalArguments().isEmpty()) {
        m_answer = Answer::Mistake;
        m_mistake = QStringLiteral("Unexpected argument '%1'; the database is named with --database.")
                        .arg(parser.positionalArguments().first());
    }
}

int ProgramCommandLine::printAnswer() const
{
    switch (m_answer) {
    case Answer::None:
        return 0;
    case Answer::Help: {
        const Options options;
        QCommandLineParser parser;
        describe(parser, options);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    case Answer::Version:
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    case Answer::Mistake:
    case Answer::Unknown:
        std::fprintf(stderr, "%s\n%s\n", qPrintable(m_mistake),
                     qPrintable(QStringLiteral("Try '%1 --help'.").arg(QCoreApplication::arguments().value(0))));
        return 2;
    }
    return 0;
}
