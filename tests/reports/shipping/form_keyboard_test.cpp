// The shipping report form as a person uses it from the keyboard (offscreen): the focus back where
// it was after a run, a lookup or a failed run; Tab and Enter in the order of the screen; a click in
// a date field and digits typed; Esc; minimising and restoring the window.
#include "../../support/modal.h"
#include "form_fixture.h"

#include "forms/numedit.h"
#include "windows/preview.h"
#include "reports/shipping/form/tf_rexpedicao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace shipping;
using shipping_fixture::ShippingWindowTest;


namespace {

qint64 someManifest()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select max(sequencial_romaneio) from korva_ven.pedido where codigo_empresa = 1")});
    q.open();
    return q.field(0).value().toInt();
}

class FormKeyboardTest : public ShippingWindowTest {
protected:
    void SetUp() override
    {
        ShippingWindowTest::SetUp();
        setEmpresa(1);
        form = std::make_unique<TF_RExpedicaoV2>();
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override
    {
        form.reset();
        ShippingWindowTest::TearDown();
    }
    QString focused() const { return form->focusWidget() ? form->focusWidget()->objectName() : QString(); }
    // The names along the focus chain from `from`, `n` steps by `key`.
    QStringList walk(QWidget *from, Qt::Key key, int n)
    {
        from->setFocus();
        QStringList names;
        for (int i = 0; i < n; ++i) {
            QTest::keyClick(form->focusWidget(), key);
            names << focused();
        }
        return names;
    }

    std::unique_ptr<TF_RExpedicaoV2> form;
};

} // namespace

TEST_F(FormKeyboardTest, FocusComesBackAfterARunUnlessACheckMovedIt)
{
    const qint64 manifest = someManifest();
    struct Case {
        const char *name;
        std::function<void()> setUp;
        bool preview;            // the run opens the preview (closed by the user)
        const char *focusAfter;
    };
    const Case cases[] = {
        {"preview closed", [&] { form->nEdit1->setValue(double(manifest)); }, true, "nEdit1"},
        {"nothing to print", [&] { form->nEdit1->setValue(999999999.0); }, false, "nEdit1"},
        {"reversed production dates",
         [&] {
             form->nEdit1->setValue(double(manifest));
             form->cbProducao->click();
             form->AdrockDateTimeEdit1->setDate(QDate(2026, 12, 2));
             form->AdrockDateTimeEdit2->setDate(QDate(2026, 12, 1));
         },
         false, "AdrockDateTimeEdit1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        form->nEdit1->setFocus();
        ASSERT_EQ(focused(), QStringLiteral("nEdit1"));
        script.messages.clear();
        if (c.preview)
            EXPECT_TRUE(whileModal([&] { form->B_Visualiza->click(); }, [](QWidget *w) { w->close(); }));
        else
            form->B_Visualiza->click();
        EXPECT_EQ(focused().toStdString(), c.focusAfter);
        EXPECT_EQ(c.preview, script.messages.empty());
        if (form->cbProducao->isChecked())
            form->cbProducao->click();
    }
    // The user types the next manifest and runs again (the keyboard's way is in tests/display/).
    form->nEdit1->setFocus();
    form->nEdit1->selectAll();
    QTest::keyClicks(form->nEdit1, QString::number(manifest));
    EXPECT_TRUE(whileModal([&] { form->B_Visualiza->click(); }, [](QWidget *w) { w->close(); }));
    EXPECT_EQ(focused().toStdString(), "nEdit1");
}

TEST_F(FormKeyboardTest, FocusComesBackAfterALookup)
{
    form->nEdit1->setFocus();
    EXPECT_TRUE(whileModal([&] { QTest::keyClick(form->nEdit1, Qt::Key_F3); },
                           [](QWidget *w) { w->findChild<QToolButton *>(QStringLiteral("B_OK"))->click(); }));
    EXPECT_NE(form->nEdit1->Value(), 0);
    EXPECT_EQ(focused().toStdString(), "nEdit1");
}

TEST_F(FormKeyboardTest, TabAndEnterFollowTheScreenAtTheBottom)
{
    // Analytic layout: the break selector is hidden.
    const QStringList analytic{"rgTipoImpressaoNovo0", "EdtNomeRelatorio"};
    EXPECT_EQ(walk(form->cbCodRastreabilidade, Qt::Key_Tab, 2).join(' ').toStdString(), analytic.join(' ').toStdString());
    EXPECT_EQ(walk(form->cbCodRastreabilidade, Qt::Key_Return, 2).join(' ').toStdString(), analytic.join(' ').toStdString());
    // Synthetic: the type, the break, then the report name, each at its checked item.
    form->rgTipoImpressaoNovo->findChild<QRadioButton *>(QStringLiteral("rgTipoImpressaoNovo1"))->click();
    ASSERT_TRUE(form->rdgQuebra->isVisible());
    const QStringList synthetic{"rgTipoImpressaoNovo1", "rdgQuebra0", "EdtNomeRelatorio"};
    EXPECT_EQ(walk(form->cbCodRastreabilidade, Qt::Key_Tab, 3).join(' ').toStdString(), synthetic.join(' ').toStdString());
    EXPECT_EQ(walk(form->cbCodRastreabilidade, Qt::Key_Return, 3).join(' ').toStdString(), synthetic.join(' ').toStdString());
    // Backwards the same way.
    form->EdtNomeRelatorio->setFocus();
    QTest::keyClick(form->EdtNomeRelatorio, Qt::Key_Backtab);
    EXPECT_EQ(focused().toStdString(), "rdgQuebra0");
}

TEST_F(FormKeyboardTest, AClickInADateFieldAndDigitsReplaceTheDate)
{
    form->cbProducao->click();
    form->cbMovimento->click();
    struct Case {
        QDateTimeEdit *edit;
        const char *digits;
        QDateTime expected;
    };
    const Case cases[] = {
        {form->AdrockDateTimeEdit1, "17122026", QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
        {form->AdrockDateTimeEdit3, "170320250830", QDateTime(QDate(2025, 3, 17), QTime(8, 30))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        form->EdtNomeRelatorio->setFocus();
        auto *line = c.edit->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        // The click lands on the year, near the right end of the date.
        const QPoint at(line->width() * 3 / 4, line->height() / 2);
        QTest::mouseClick(line, Qt::LeftButton, {}, at);
        ASSERT_TRUE(c.edit->hasFocus());
        QTest::keyClicks(c.edit, QString::fromLatin1(c.digits));
        EXPECT_EQ(c.edit->dateTime(), c.expected) << c.edit->text().toStdString();
    }
    // A second click inside the field already focused keeps the caret where the user put it.
    QDateTimeEdit *edit = form->AdrockDateTimeEdit3;
    ASSERT_TRUE(edit->hasFocus());
    auto *line = edit->findChild<QLineEdit *>();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() * 3 / 4, line->height() / 2));
    EXPECT_NE(edit->currentSection(), QDateTimeEdit::DaySection);
}

TEST_F(FormKeyboardTest, EscNeverClosesTheForm)
{
    form->nEdit1->setFocus();
    QTest::keyClick(form->nEdit1, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(focused().toStdString(), "nEdit1");

    // Modal: Esc leaves it open with what was typed; Sair closes it through its close steps.
    form->hide();
    form->nEdit1->setValue(4711);
    bool stillOpen = false;
    QTimer::singleShot(0, form.get(), [&] {
        QTest::keyClick(form->nEdit1, Qt::Key_Escape);
        stillOpen = form->isVisible();
        form->B_Sair->click();
    });
    form->exec();
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->nEdit1->Value(), 4711);
}

TEST_F(FormKeyboardTest, MinimisingAndRestoringKeepsWhatTheUserChose)
{
    form->EdtNomeRelatorio->setText(QStringLiteral("Meu relatório"));
    form->cbProducao->click();
    form->AdrockDateTimeEdit1->setDate(QDate(2025, 1, 2));
    ASSERT_GT(form->DBLookupComboBox1->count(), 1);
    const int company = form->DBLookupComboBox1->currentIndex() == 0 ? 1 : 0;
    form->DBLookupComboBox1->setCurrentIndex(company);
    form->showMinimized();
    QCoreApplication::processEvents();
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->EdtNomeRelatorio->text(), QStringLiteral("Meu relatório"));
    EXPECT_TRUE(form->cbProducao->isChecked());
    EXPECT_EQ(form->AdrockDateTimeEdit1->date(), QDate(2025, 1, 2));
    EXPECT_EQ(form->DBLookupComboBox1->currentIndex(), company);
}
