// open-database-probe FILE NUMBER PASSWORD: opens a database file as the login does, signs the user
// in and adds a department, saying what it did on standard output. TestDatabaseDisk runs it inside a
// mount namespace of its own, through a bind mount.

#include "accounts/AccountStore.h"
#include "accounts/Session.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/DatabaseDisk.h"
#include "records/DepartmentStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString number = QString::fromLocal8Bit(argv[2]);
    try {
        if (const std::optional<QString> share = DatabaseDisk::networkFilesystemOf(path)) {
            std::printf("on a network share: %s\n", qPrintable(*share));
            return 1;
        }
        std::printf("on this computer's disk\n");
        TDataModuleSMS data;
        data.setDatabasePath(path);
        data.reconnect();
        Session session(data.AC_SMS);
        const LoginOutcome login = AccountStore(session).login(number, QString::fromLocal8Bit(argv[3]));
        if (login.result != LoginOutcome::Result::LoggedIn) {
            std::printf("login refused\n");
            return 1;
        }
        session.begin({number, login.authority});
        const int id = DepartmentStore(session).addDepartment(1, QStringLiteral("绑定挂载"), number);
        std::printf("added a department %d\n", id);
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
