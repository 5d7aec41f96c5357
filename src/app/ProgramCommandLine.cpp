/*
 * Parses the program's own command line into one answer: none, help, version, a mistake, or
 * unknown options, and keeps the --database and --settings values in every case. printAnswer
 * rebuilds the same parser through describe, so the help it prints matches the options that were
 * parsed.
 */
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
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助。")};
    QCommandLineOption database{QStringLiteral("database"), QStringLiteral("要打开的数据库文件（Employee.mdb）。"),
                                QStringLiteral("file")};
    QCommandLineOption settings{QStringLiteral("settings"),
                                QStringLiteral("设置文件 Employee.ini，其 [Database] 一节指明数据库。"),
                                QStringLiteral("file")};
};

// One description of the options, for reading the arguments and for the help text alike.
void describe(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(QStringLiteral(
        "员工档案管理系统\n"
        "不带 --database 或 --settings 时：程序所在文件夹可写，就用其中的 Employee.ini 或 Employee.mdb；\n"
        "否则用用户配置文件夹中的 Employee.ini 或用户数据文件夹中的 Employee.mdb。数据库文件还不存在时，\n"
        "程序先询问根部门和第一位系统管理员，再建立数据库。"));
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
    // Read even when parsing failed, so the values are there whatever the answer.
    m_database = parser.value(options.database);
    m_settings = parser.value(options.settings);
    // Help and version take precedence over every other problem, unknown options included.
    if (parser.isSet(options.help)) {
        m_answer = Answer::Help;
        return;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        m_answer = Answer::Version;
        return;
    }
    try {
        // Checked before unknown options, so conflicting --database and --settings become a
        // Mistake, which is answered even while Qt's own options are still among the arguments.
        DatabaseLocation::checkOptions(m_database, m_settings);
    } catch (const AppError &error) {
        m_answer = Answer::Mistake;
        m_mistake = error.message();
        return;
    }
    if (!understood) {
        // Unknown options may be Qt's own, so this answer stands only once the application has
        // removed them.
        m_answer = Answer::Unknown;
        m_mistake = parser.errorText();
        return;
    }
    if (!parser.positionalArguments().isEmpty()) {
        m_answer = Answer::Mistake;
        m_mistake = QStringLiteral("无法识别的参数“%1”；数据库文件请用 --database 指明。")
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
        std::fprintf(
            stderr, "%s\n%s\n", qPrintable(m_mistake),
            qPrintable(QStringLiteral("请运行“%1 --help”查看用法。").arg(QCoreApplication::arguments().value(0))));
        // Both kinds of mistake exit with status 2 and point to --help, naming the program by its
        // first argument.
        return 2;
    }
    return 0;
}
