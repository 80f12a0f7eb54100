#include "lookup/shared.h"

#include "ui/application.h"

namespace lookup {

QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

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

template <class T> void free(QPointer<T> &ref)
{
    QPointer<T> dialog = ref;
    ref.clear();
    if (!dialog)
        return;
    ui::PluginApplication *app = ui::PluginApplication::instance();
    if (app && app->owns(dialog.data()))
        app->release(dialog.data());
    else
        delete dialog.data();
}

} // namespace

void createSharedInstances()
{
    instance(F_PesquisaGlobal2);
    instance(F_PesquisaGlobal5);
}

void freeSharedInstances()
{
    free(F_PesquisaGlobal2);
    free(F_PesquisaGlobal5);
}

TF_PesquisaGlobal2 &pesquisaGlobal2()
{
    return instance(F_PesquisaGlobal2);
}

TF_PesquisaGlobal5 &pesquisaGlobal5()
{
    return instance(F_PesquisaGlobal5);
}

} // namespace lookup
