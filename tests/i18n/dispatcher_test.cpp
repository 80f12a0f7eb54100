/*
 * Checks how a language number set on a LangDispatcher reaches the forms bound to it. A
 * FormTranslator holds three texts per property and per dialog string, and writes the matching one
 * into its widgets when the dispatcher's number changes or when it is bound with setDispatcher.
 * The tests follow that path through a small form, including numbers outside the list, forms bound
 * late, and a dispatcher and forms that are destroyed in either order.
 */
#include "i18n/dispatcher.h"
#include "i18n/form_translator.h"
#include "i18n/standard_texts.h"
#include "../support/test_app.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace i18n;

namespace {

// A small form with the print frame's kind of texts.
struct Form {
    // Owns the window; sair is its child and is deleted with it, so the raw pointers below are
    // valid only as long as w.
    std::unique_ptr<QWidget> w;
    QPushButton *sair = nullptr;
    FormTranslator *tr = nullptr;

    Form()
    {
        // Qt needs the application object before the first widget is created.
        testApp();
        w = std::make_unique<QWidget>();
        w->setObjectName(QStringLiteral("F_Teste"));
        w->setWindowTitle(QStringLiteral("Relatorio"));
        sair = new QPushButton(QStringLiteral("&Sair"), w.get());
        sair->setObjectName(QStringLiteral("B_Sair"));
        sair->setToolTip(QStringLiteral("Fechar a janela"));
        tr = new FormTranslator(w.get());
        // An empty object name means the form itself. The texts stand in the order of the language
        // numbers: 1 Portuguese, 2 Spanish, 3 English.
        tr->addProperty({}, "windowTitle", {"Relatorio", "Reporte", "Report"});
        tr->addProperty("B_Sair", "text", {"&Sair", "&Salir", "E&xit"});
        tr->addProperty("B_Sair", "toolTip", {"Fechar a janela", "Cierre la ventana", "Close the window"});
        // No widget has this name; switching languages must simply pass over it.
        tr->addProperty("B_NaoExiste", "text", {"a", "b", "c"});
        addStandardDialogTexts(*tr);
    }
    QString texts() const { return w->windowTitle() + "|" + sair->text() + "|" + sair->toolTip(); }
};

} // namespace

TEST(LangDispatcher, StartsInPortugueseWithThreeLanguages)
{
    LangDispatcher d;
    EXPECT_EQ(d.activeLanguage(), 1);
    EXPECT_EQ(d.languageName(), "Portuguese");
    EXPECT_EQ(d.languageNames(), QStringList({"Portuguese", "Spanish", "English"}));
}

TEST(LangDispatcher, SequenceOfLanguageNumbers)
{
    // Each step: number set -> active language, dispatcher's name, the form's texts.
    struct Step {
        int n;
        const char *name;
        const char *texts;
    };
    // The steps run on one dispatcher and one form, so an out-of-list number is expected to show
    // the texts left by the step before it.
    const Step steps[] = {
        {2, "Spanish", "Reporte|&Salir|Cierre la ventana"},
        {7, "Spanish", "Reporte|&Salir|Cierre la ventana"},   // outside the list: nothing changes
        {3, "English", "Report|E&xit|Close the window"},
        {0, "English", "Report|E&xit|Close the window"},
        {-1, "English", "Report|E&xit|Close the window"},
        {1, "Portuguese", "Relatorio|&Sair|Fechar a janela"},
        {4, "Portuguese", "Relatorio|&Sair|Fechar a janela"},
    };
    LangDispatcher d;
    Form f;
    f.tr->setDispatcher(&d);
    for (const Step &s : steps) {
        d.setActiveLanguage(s.n);
        SCOPED_TRACE(s.n);
        // The number is stored even when it is outside the list: after 7, activeLanguage() is 7
        // while the name stays Spanish.
        EXPECT_EQ(d.activeLanguage(), s.n);
        EXPECT_EQ(d.languageName(), s.name);
        EXPECT_EQ(f.texts(), s.texts);
    }
}

TEST(LangDispatcher, TellsTranslatorsOnlyWhenTheNumberChanges)
{
    LangDispatcher d;
    Form f;
    f.tr->setDispatcher(&d);
    int told = 0;
    QObject::connect(f.tr, &FormTranslator::languageChanged, [&told](int) { ++told; });
    // 1 is already the starting number, so setting it is no change.
    d.setActiveLanguage(1);
    EXPECT_EQ(told, 0);
    d.setActiveLanguage(3);
    d.setActiveLanguage(3);
    EXPECT_EQ(told, 1);
    // A form whose text was changed by hand keeps it while the number stays the same.
    f.sair->setText("x");
    d.setActiveLanguage(3);
    EXPECT_EQ(f.sair->text(), "x");
}

TEST(LangDispatcher, FormCreatedLaterTakesTheActiveLanguage)
{
    LangDispatcher d;
    d.setActiveLanguage(2);
    Form f;
    // A new form starts in language 1 and takes the dispatcher's 2 only on being bound.
    EXPECT_EQ(f.tr->language(), 1);
    f.tr->setDispatcher(&d);
    EXPECT_EQ(f.tr->language(), 2);
    EXPECT_EQ(f.texts(), "Reporte|&Salir|Cierre la ventana");

    // Bound while the dispatcher holds a number outside the list: the form keeps its own texts.
    d.setActiveLanguage(9);
    Form g;
    g.tr->setDispatcher(&d);
    EXPECT_EQ(g.texts(), "Relatorio|&Sair|Fechar a janela");
}

TEST(LangDispatcher, DestroyedFormsLeaveTheDispatcher)
{
    LangDispatcher d;
    {
        Form f;
        f.tr->setDispatcher(&d);
        Form g;
        g.tr->setDispatcher(&d);
        EXPECT_EQ(d.translators().size(), 2u);
    }
    // Both forms are gone here, so a translator still listed would be a dangling pointer that the
    // next language change would follow.
    EXPECT_TRUE(d.translators().empty());
    d.setActiveLanguage(2);   // must not touch the destroyed translators

    // And a dispatcher destroyed before its forms leaves them usable.
    Form f;
    {
        LangDispatcher d2;
        f.tr->setDispatcher(&d2);
    }
    // The dispatcher must clear this pointer as it is destroyed, or the translator would keep the
    // address of a dead object.
    EXPECT_EQ(f.tr->dispatcher(), nullptr);
    f.tr->setLanguage(3);
    EXPECT_EQ(f.sair->text(), "E&xit");
}

TEST(FormTranslator, StandardDialogTextsFollowTheLanguage)
{
    LangDispatcher d;
    Form f;
    f.tr->setDispatcher(&d);
    // Language 1 gives the standard dialog texts in English, although the form's own texts are
    // Portuguese.
    EXPECT_EQ(f.tr->string(ids::Yes), "&Yes");
    EXPECT_EQ(f.tr->string(ids::TitleWarning), "Warning");
    d.setActiveLanguage(2);
    EXPECT_EQ(f.tr->string(ids::Yes), QString::fromUtf8("&Sí"));
    EXPECT_EQ(f.tr->string(ids::Ignore), "&Pasar por alto");
    EXPECT_EQ(f.tr->string(ids::TitleInformation), QString::fromUtf8("Información"));
    d.setActiveLanguage(3);
    EXPECT_EQ(f.tr->string(ids::NoToAll), "N&o to All");
    // An unknown identifier comes back unchanged.
    EXPECT_EQ(f.tr->string("not in the table"), "not in the table");
}
