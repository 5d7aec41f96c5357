// Times the prefix search by mobile number and by name among 100,000 and 1,000,000 employees,
// beside the same statement made to read every employee: the searched column written +column,
// which no index serves. Both run as the search ran them, every column of every row fetched.
//
//   bench-search [runs]

#include "BenchTools.h"
#include "DataGenerator.h"
#include "RawReads.h"

#include "accounts/Session.h"
#include "data/DMUnt.h"
#include "records/PersonStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double kLimit = 20;

struct Search
{
    PersonStore::SearchKind kind;
    QString what;
    QString typed;
};

bool measure(int employees, int runs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    DataGenerator::Shape shape;
    shape.employees = employees;
    QElapsedTimer generation;
    generation.start();
    DataGenerator().createDatabase(path, shape);
    std::printf("generated %d employees in %d departments in %.1f s\n", employees, shape.departments,
                generation.elapsed() / 1000.0);

    TDataModuleSMS data;
    data.setDatabasePath(path);
    data.reconnect();
    Database &database = data.AC_SMS;

    // What a clerk types: the first seven digits of a number, a whole name; and the broad
    // beginnings, a network's three digits and a family name, whose results are large.
    const DbRows someone = database.queryAll(QStringLiteral("select 姓名, 联系方式 from Person where id = :id"),
                                             {{QStringLiteral("id"), employees / 2}});
    const QString name = someone.text(0, QStringLiteral("姓名"));
    const QString mobile = someone.text(0, QStringLiteral("联系方式"));
    const QList<Search> searches{
        {PersonStore::SearchKind::Mobile, QStringLiteral("mobile, 7 digits"), mobile.left(7)},
        {PersonStore::SearchKind::Name, QStringLiteral("name, whole"), name},
        {PersonStore::SearchKind::Mobile, QStringLiteral("mobile, 3 digits"), mobile.left(3)},
        {PersonStore::SearchKind::Name, QStringLiteral("name, family"), name.left(1)},
    };

    for (const Search &search : searches) {
        // The statement as the search runs it; both it and the full scan are then run alike.
        ExecutedStatement statement;
        const int watch = database.addObserver([&](const ExecutedStatement &ran) { statement = ran; });
        const Session user(database);
        PersonStore(user).search(shape.userNumber, search.kind, search.typed);
        database.removeObserver(watch);

        const QString column
            = search.kind == PersonStore::SearchKind::Mobile ? QStringLiteral("联系方式") : QStringLiteral("姓名");
        ExecutedStatement scanning = statement;
        scanning.sql.replace(QStringLiteral(" and ") + column + QStringLiteral(" like"),
                             QStringLiteral(" and +") + column + QStringLiteral(" like"));
        if (scanning.sql == statement.sql) {
            std::fprintf(stderr, "the search statement has changed its shape: %s\n", qPrintable(statement.sql));
            return false;
        }
        int found = 0;
        const double indexedMs
            = BenchTools::bestMilliseconds(runs, [&] { found = readEveryColumn(database.handle(), statement); });
        int scanned = 0;
        const double scanMs
            = BenchTools::bestMilliseconds(runs, [&] { scanned = readEveryColumn(database.handle(), scanning); });
        if (scanned != found) {
            std::fprintf(stderr, "the search finds %d rows, the full scan %d\n", found, scanned);
            return false;
        }
        // A beginning that finds one in a hundred or more is held to no limit (see the note printed last).
        const bool broad = found * 100 >= employees;
        std::printf("%9d  %-17s %-12s %8d found %10.2f ms %10.2f ms   1/%-7.0f (limit 1/%.0f) %s\n", employees,
                    qPrintable(search.what), qPrintable(search.typed), found, indexedMs, scanMs, scanMs / indexedMs,
                    kLimit, broad ? "broad" : BenchTools::verdict(scanMs / indexedMs >= kLimit));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    std::printf(
        "Prefix search among the employees of the granted departments, best of %d runs: the search's statement\n"
        "as the program runs it, beside the same with the searched column written +column (a full scan)\n",
        runs);
    std::printf("%9s  %-17s %-12s %14s %13s %13s   %s\n", "employees", "typed", "text", "", "search", "full scan",
                "search / scan");
    for (int employees : {100000, 1000000}) {
        if (!measure(employees, runs))
            return 1;
    }
    std::printf("The broad beginnings find 1 to 6 in 100 of all employees: fetching those rows is most of the work\n"
                "of either plan, so they cannot come near the limit; it is met where a seek is what a search costs.\n");
    return BenchTools::exitCode();
}
