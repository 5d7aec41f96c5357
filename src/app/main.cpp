#include "EmployeeApplication.h"
#include "ProgramStart.h"

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    const std::unique_ptr<EmployeeApplication> employees = startProgram(app);
    return app.exec();
}
