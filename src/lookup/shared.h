#pragma once
// The shared instances of the lookup dialogs. The plug-in's start-up creates them hidden (owned by
// the application object) and its shut-down frees them; every lookup of every form reuses them.
// A reference is cleared when its dialog is destroyed, whoever destroys it and in whatever order.
//
// A form opens a lookup through the accessors, which create the instance on first use when the
// start-up has not (a form run outside the plug-in, a test):
//   const db::Value code = lookup::pesquisaGlobal5().Open(sql, 1, 2, 3, lookup::pgWordSearch, {});
//   if (!code.isNull()) ...

#include "lookup/pesquisa_global.h"
#include "lookup/pesquisa_global5_report.h"
#include "lookup/word_search.h"

#include <QPointer>

namespace lookup {

extern QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
extern QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
extern QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;
extern QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

// Creates the instances not yet created, hidden, in start-up order; each is adopted by the
// application object when there is one.
void createSharedInstances();
// Frees the instances in start-up order; each reference is cleared before its dialog is destroyed.
void freeSharedInstances();

TF_PesquisaGlobal &pesquisaGlobal();
TF_PesquisaGlobal2 &pesquisaGlobal2();
TF_PesquisaGlobal5 &pesquisaGlobal5();
TF_PesquisaGlobal5Report &pesquisaGlobal5Report();

} // namespace lookup
