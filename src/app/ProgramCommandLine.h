#pragma once

#include <QString>
#include <QStringList>

// The program's own options: --database FILE, --settings FILE, --help, --version.
class ProgramCommandLine
{
public:
    // The program's arguments, its own name first. Read twice: as typed, before the application
    // object exists, so that --help and --version are answered also where there is no display;
    // then as the application leaves them, without Qt's own options (-platform, -style, ...).
    explicit ProgramCommandLine(const QStringList &arguments);

    // Whether the answer holds whatever Qt's own options may be among the arguments: --help,
    // --version, or --database together with --settings.
    bool answersWithoutTheApplication() const { return m_answer != Answer::None && m_answer != Answer::Unknown; }
    // Whether the program prints an answer instead of starting.
    bool endsHere() const { return m_answer != Answer::None; }
    // Prints the help, the version or what was wrong with the options; returns the exit status.
    // Needs the application object (QCoreApplication will do).
    int printAnswer() const;

    const QString &databaseOption() const { return m_database; }
    const QString &settingsOption() const { return m_settings; }

private:
    enum class Answer
    {
        None,
        Help,
        Version,
        Mistake,
        Unknown
    };

    Answer m_answer = Answer::None;
    QString m_mistake;
    QString m_database;
    QString m_settings;
};
