#pragma once
#include <QApplication>

// One application object for the whole test program (widgets run offscreen).
inline QApplication *uiTestApp()
{
    static int argc = 1;
    static char arg0[] = "korva_ui_test";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return app;
}
