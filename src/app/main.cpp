/*
 * Starts the program: it answers the command line without the full application where it can, else
 * builds the application, picks the database place from the options and starts the program,
 * running the event loop only when startup returns something.
 */
#include "EmployeeApplication.h"
#include "ProgramCommandLine.h"
#include "ProgramStart.h"
#include "data/DatabaseLocation.h"

int main(int argc, char *argv[])
{
    nameProgram();
    QStringList typed;
    for (int i = 0; i < argc; ++i)
        typed.append(QString::fromLocal8Bit(argv[i]));
    const ProgramCommandLine asTyped(typed);
    if (asTyped.answersWithoutTheApplication()) {
        // A console application only, so that the answer is printed without building the full
        // application.
        const QCoreApplication console(argc, argv);
        return asTyped.printAnswer();
    }

    GuardedApplication app(argc, argv);
    const ProgramCommandLine commandLine(QCoreApplication::arguments());
    if (commandLine.endsHere())
        return commandLine.printAnswer();
    const DatabasePlace place = DatabaseLocation::choose(commandLine.databaseOption(), commandLine.settingsOption(),
                                                         DatabaseLocation::ofThisProgram());
    const std::unique_ptr<EmployeeApplication> employees = startProgram(app, place);
    if (!employees)
        return 0;
    return app.exec();
}
