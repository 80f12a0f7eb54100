/*
 * Holds one instance of each of four lookup dialogs behind guarded pointers. Start-up and the
 * accessors share instance, which builds a dialog when its pointer is null, so one destroyed in
 * between is built again on next use. A returned reference is good only while that dialog lives.
 */
#include "lookup/shared.h"

#include "ui/application.h"

namespace lookup {

QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;
QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {

template <class T> T &instance(QPointer<T> &ref)
{
    if (!ref) {
        ref = new T;
        if (ui::PluginApplication *app = ui::PluginApplication::instance())
            app->adopt(ref.data());
    }
    return *ref;
}

template <class T> void freeInstance(QPointer<T> &ref)
{
    QPointer<T> dialog = ref;
    ref.clear();
    if (!dialog)
        return;
    ui::PluginApplication *app = ui::PluginApplication::instance();
    // A dialog owned by the application object is handed to its release; one created without that
    // object is deleted here.
    if (app && app->owns(dialog.data()))
        app->release(dialog.data());
    else
        delete dialog.data();
}

} // namespace

void createSharedInstances()
{
    instance(F_PesquisaGlobal);
    instance(F_PesquisaGlobal2);
    instance(F_PesquisaGlobal5);
    instance(F_PesquisaGlobal5Report);
}

void freeSharedInstances()
{
    freeInstance(F_PesquisaGlobal);
    freeInstance(F_PesquisaGlobal2);
    freeInstance(F_PesquisaGlobal5);
    freeInstance(F_PesquisaGlobal5Report);
}

TF_PesquisaGlobal &pesquisaGlobal()
{
    return instance(F_PesquisaGlobal);
}

TF_PesquisaGlobal2 &pesquisaGlobal2()
{
    return instance(F_PesquisaGlobal2);
}

TF_PesquisaGlobal5 &pesquisaGlobal5()
{
    return instance(F_PesquisaGlobal5);
}

TF_PesquisaGlobal5Report &pesquisaGlobal5Report()
{
    return instance(F_PesquisaGlobal5Report);
}

} // namespace lookup
