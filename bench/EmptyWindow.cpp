// An empty Qt Widgets program, the yardstick of the employee program's start: shows one empty
// window of the login window's size, writes "drawn" once it has been drawn, and ends.

#include "BenchTools.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(342, 227);
    BenchTools::FirstPaint drawn(&window, BenchTools::sayDrawnAndQuit);
    window.show();
    return app.exec();
}
