#pragma once
// The one application object of a test program, made on first use (widgets run offscreen).

#include <QApplication>

inline QApplication *testApp()
{
    static int argc = 1;
    static char arg0[] = "korva_test";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return app;
}
