// Times the main window's first load of the three department trees for a user who sees 1,000
// departments, beside one plain query that reads the same rows. The tree load runs the
// visibility query once per node and the child query once per node below the root: 2N+1
// queries per tree, three trees.

#include "data/DMUnt.h"
#include "setup/DatabaseCreator.h"
#include "data/DbTransaction.h"
#include "data/DefaultSettings.h"
#include "departments/DeptTrees.h"
#include "accounts/CurrentUser.h"
#include "accounts/UserAccounts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kDepartments = 1000; // the root included
constexpr int kFanOut = 10;
constexpr int kRuns = 5;

const QString kUser = QStringLiteral("admin");

// Departments 2..N, each below the department (id - 2) / fan-out + 1: a tree ten wide and
// four levels deep, every one granted to the user.
void buildDepartments(TDataModuleSMS &data)
{
    runInTransaction(data.AC_SMS, [&] {
        UserAccounts accounts(data);
        DbCommand &insert = data.ADOCmdLXR;
        for (int id = 2; id <= kDepartments; ++id) {
            insert.setCommandText(QStringLiteral("insert into Department(id, pid, name) values(:id, :pid, :name)"));
            insert.setParam(QStringLiteral("id"), id);
            insert.setParam(QStringLiteral("pid"), (id - 2) / kFanOut + 1);
            insert.setParam(QStringLiteral("name"), QStringLiteral("班组%1").arg(id));
            insert.execute();
            accounts.AddUserDept(kUser, id);
        }
    });
}

int nodeCount(const QTreeWidget &tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&tree)); *it; ++it)
        ++count;
    return count;
}

struct TreeLoadRun
{
    double ms = 0;
    int queries = 0;
    int nodes[3] = {0, 0, 0};
};

TreeLoadRun timeTreeLoad(TDataModuleSMS &data)
{
    QTreeWidget bm, import, lb;
    DeptTrees trees(data, &bm, &import, &lb);
    TreeLoadRun run;
    const auto counter = QObject::connect(&data.ADOQueryBM, &DbQuery::resultChanged, [&run] { ++run.queries; });
    QElapsedTimer timer;
    timer.start();
    trees.initialLoad();
    run.ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(counter);
    run.nodes[0] = nodeCount(bm);
    run.nodes[1] = nodeCount(import);
    run.nodes[2] = nodeCount(lb);
    return run;
}

double timePlainQuery(TDataModuleSMS &data, int &rows)
{
    DbQuery query(data.AC_SMS, QStringLiteral("BenchPlainQuery"));
    QElapsedTimer timer;
    timer.start();
    query.setSql(QStringLiteral("select * from Department where pid = 0 or id in(select deptID from UserDept where userNum = :userNum)"));
    query.setParam(QStringLiteral("userNum"), kUser);
    query.open();
    rows = 0;
    for (; !query.eof(); query.next()) {
        // Read what a node's record holds.
        (void)query.fieldAsInt(QStringLiteral("PID"));
        (void)query.fieldAsInt(QStringLiteral("ID"));
        (void)query.fieldAsText(QStringLiteral("Name"));
        ++rows;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    Schema::NewDatabase setup;
    setup.rootDepartmentName = QStringLiteral("总公司");
    setup.adminNumber = kUser;
    setup.adminName = QStringLiteral("管理员");
    setup.adminPassword = QStringLiteral("bench-only");
    setup.desKey = DefaultSettings::desKey();
    setup.newUserPassword = DefaultSettings::newUserPassword();
    DatabaseCreator::createFile(path, setup);

    TDataModuleSMS data;
    setDataModuleSMS(&data);
    data.setDatabasePath(path);
    data.reconnect();
    CurrentUser::set(kUser, 1);
    buildDepartments(data);

    TreeLoadRun best;
    best.ms = -1;
    for (int i = 0; i < kRuns; ++i) {
        const TreeLoadRun run = timeTreeLoad(data);
        for (int nodes : run.nodes) {
            if (nodes != kDepartments) {
                std::fprintf(stderr, "a tree holds %d nodes instead of %d\n", nodes, kDepartments);
                return 1;
            }
        }
        if (best.ms < 0 || run.ms < best.ms)
            best = run;
    }

    double plainBest = -1;
    int rows = 0;
    for (int i = 0; i < kRuns; ++i) {
        const double ms = timePlainQuery(data, rows);
        if (plainBest < 0 || ms < plainBest)
            plainBest = ms;
    }

    std::printf("departments shown per tree:          %d\n", kDepartments);
    std::printf("three-tree initial load (best of %d): %9.2f ms, %d queries (3 x (2N+1) = %d)\n", kRuns, best.ms,
                best.queries, 3 * (2 * kDepartments + 1));
    std::printf("one plain query, same %d rows:      %9.2f ms\n", rows, plainBest);
    std::printf("ratio tree load / plain query:       %9.1f\n", best.ms / plainBest);
    setDataModuleSMS(nullptr);
    return 0;
}
