// Times the main window's load of the three department trees for a user who sees every
// department, beside one plain query that reads the same rows, for 1,000 and 10,000 departments.
// With --postgresql, on a scratch database of the server the libpq environment names, where the
// 1,000 must also load in under a second.
//
//   bench-dept-trees [--postgresql [--latency-ms N]]

#include "BenchDatabase.h"
#include "BenchTools.h"

#include "accounts/Session.h"
#include "accounts/UserStore.h"
#include "data/DMUnt.h"
#include "data/DefaultSettings.h"
#include "gui/departments/DepartmentTreeView.h"
#include "gui/departments/DeptTrees.h"
#include "setup/DatabaseCreator.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each department gets at most ten children.
constexpr int kFanOut = 10;
constexpr int kRuns = 5;

const QString kUser = QStringLiteral("admin");

// Departments 2..N, each below the department (id - 2) / fan-out + 1: a tree ten wide,
// every one granted to the user.
void buildDepartments(Database &database, int departments)
{
    database.writeTransaction([&] {
        Session admin(database);
        admin.begin({QStringLiteral("admin"), 1});
        UserStore users(admin);
        for (int id = 2; id <= departments; ++id) {
            database.execute(QStringLiteral("insert into Department(id, pid, name) values(:id, :pid, :name)"),
                             {{QStringLiteral("id"), id},
                              {QStringLiteral("pid"), (id - 2) / kFanOut + 1},
                              {QStringLiteral("name"), QStringLiteral("班组%1").arg(id)}},
                             Database::Reuse::Prepared);
            users.AddUserDept(kUser, id);
        }
    });
}

// Counts every node at every depth below parent, the top level included. A tree holding all
// departments therefore gives the same number as departments.
int nodeCount(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    int count = model.rowCount(parent);
    for (int row = 0; row < model.rowCount(parent); ++row)
        count += nodeCount(model, model.index(row, 0, parent));
    return count;
}

bool measure(int departments, bool onServer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    DatabaseSetup setup;
    setup.rootDepartmentName = QStringLiteral("总公司");
    setup.adminNumber = kUser;
    setup.adminName = QStringLiteral("管理员");
    setup.adminPassword = QStringLiteral("bench-only");
    setup.newUserPassword = DefaultSettings::newUserPassword();
    DatabaseCreator::createFile(path, setup);
    {
        // Closed at the end of the block, so the file is no longer open when BenchDatabase reads
        // it or moves it to the server.
        TDataModuleSMS generating;
        generating.setDatabasePath(path);
        generating.reconnect();
        buildDepartments(generating.AC_SMS, departments);
    }
    const BenchDatabase records(path, onServer);

    TDataModuleSMS data;
    data.setDatabase(records.settings());
    data.reconnect();
    Session session(data.AC_SMS);
    session.begin({kUser, 1});

    DepartmentTreeView bm(QStringLiteral("TeTVBM")), import(QStringLiteral("TTVImport")), lb(QStringLiteral("TTVLB"));
    DeptTrees trees(session, &bm, &import, &lb);
    const double treesMs = BenchTools::bestMilliseconds(kRuns, [&] { trees.initialLoad(); });
    // Loads once more, to count its statements and round trips.
    const QString cost = records.costOf(data.AC_SMS, [&] { trees.initialLoad(); });
    for (const DepartmentTreeView *tree : {&bm, &import, &lb}) {
        // Each of the three trees must hold every department, or the run stops with exit code 1.
        if (nodeCount(*tree->model()) != departments) {
            std::fprintf(stderr, "a tree holds %d nodes instead of %d\n", nodeCount(*tree->model()), departments);
            return false;
        }
    }

    int rows = 0;
    const double plainMs = BenchTools::bestMilliseconds(kRuns, [&] {
        // The root department (pid 0) and every department granted to the user, which are the rows
        // the trees show.
        DbCursor visible = data.AC_SMS.query(QStringLiteral("select * from Department where pid = 0 or id in(select "
                                                            "deptID from UserDept where userNum = :userNum)"),
                                             {{QStringLiteral("userNum"), kUser}});
        rows = 0;
        while (visible.next()) {
            // What a node's record holds.
            (void)visible.integer(QStringLiteral("PID"));
            (void)visible.integer(QStringLiteral("ID"));
            (void)visible.text(QStringLiteral("Name"));
            ++rows;
        }
    });

    // The under-a-second verdict applies only on the server and only for 1,000 departments.
    std::printf("%6d departments: three trees %9.2f ms (%s a load), one plain query of the same %d rows %8.2f ms, "
                "ratio %6.1f (limit 10) %s%s%s\n",
                departments, treesMs, qPrintable(cost), rows, plainMs, treesMs / plainMs,
                BenchTools::verdict(treesMs / plainMs <= 10), onServer && departments == 1000 ? ", under 1 s: " : "",
                onServer && departments == 1000 ? BenchTools::verdict(treesMs < 1000) : "");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool onServer = BenchDatabase::serverRequested(argc, argv);
    QApplication app(argc, argv);
    std::printf("Department trees of a user who sees every department, on %s (best of %d runs)\n",
                onServer ? "PostgreSQL" : "a database file", kRuns);
    for (int departments : {1000, 10000}) {
        if (!measure(departments, onServer))
            return 1;
    }
    return BenchTools::exitCode();
}
