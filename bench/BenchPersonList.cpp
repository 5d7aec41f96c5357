// Times filling the employee list with every employee the user may see, beside the bare
// query that reads the same rows, on a generated database.
//
//   bench-person-list [employees] [departments] [runs]

#include "DataGenerator.h"

#include "data/DMUnt.h"
#include "employees/EmployeeListPage.h"
#include "employees/PersonListView.h"
#include "accounts/CurrentUser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

double bestOf(int runs, const std::function<void()> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

int argument(int argc, char **argv, int index, int fallback)
{
    return argc > index ? QByteArray(argv[index]).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    DataGenerator::Shape shape;
    shape.employees = argument(argc, argv, 1, 100000);
    shape.departments = argument(argc, argv, 2, 50);
    const int runs = std::max(1, argument(argc, argv, 3, 5));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    QElapsedTimer generation;
    generation.start();
    DataGenerator generator;
    generator.createDatabase(path, shape);
    std::printf("generated %d employees in %d departments in %.0f ms\n", shape.employees, shape.departments,
                double(generation.elapsed()));

    TDataModuleSMS data;
    data.setDatabasePath(path);
    data.reconnect();
    CurrentUser::set(shape.userNumber, 1);

    EmployeeListPage page(data);
    page.resize(815, 640);
    page.show();
    QApplication::processEvents();

    // The statement the list runs for all granted departments, read column by column.
    int rawRows = 0;
    const double rawMs = bestOf(runs, [&] {
        QSqlQuery query(data.AC_SMS.handle());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral(" select * from Person where BMID in (select deptID from userDept where userNum = :userNum) order by 姓名"));
        query.bindValue(QStringLiteral(":userNum"), shape.userNumber);
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        const int columns = query.record().count();
        rawRows = 0;
        QVariant sink;
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                sink = query.value(c);
            ++rawRows;
        }
    });

    int listed = 0;
    const double fillMs = bestOf(runs, [&] {
        listed = page.FillPersonList(0);
        // Layout and painting the fill leaves behind.
        QApplication::processEvents();
    });

    std::printf("rows read by the raw query   %8d\n", rawRows);
    std::printf("rows listed by FillPersonList %7d (widget holds %d)\n", listed, page.personList()->model()->rowCount());
    std::printf("raw query, best of %d         %8.1f ms\n", runs, rawMs);
    std::printf("FillPersonList, best of %d    %8.1f ms\n", runs, fillMs);
    std::printf("ratio fill / raw              %8.2f\n", fillMs / rawMs);
    std::printf("peak resident memory          %8.1f MB\n", peakMegabytes());
    return listed == rawRows ? 0 : 1;
}
