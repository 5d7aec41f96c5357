// An empty Qt Widgets program, the yardstick of the employee program's start: shows one empty
// window of the login window's size, writes "drawn" once it has been drawn, and ends.
//
//   bench-empty-window [--chinese-label]
//
// With --chinese-label the window holds one label of Chinese text in the program's fonts: what
// any program pays to draw Chinese at all (the font list read, a CJK face opened), printed
// beside the empty window so that the program's own share of its start can be seen.

#include "BenchTools.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(342, 227);
    if (argc > 1 && QByteArray(argv[1]) == "--chinese-label") {
        QFont font = app.font();
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans CJK SC")});
        app.setFont(font);
        auto *label = new QLabel(QStringLiteral("员工档案管理系统"), &window);
        label->move(20, 20);
    }
    BenchTools::FirstPaint drawn(&window, BenchTools::sayDrawnAndQuit);
    window.show();
    return app.exec();
}
