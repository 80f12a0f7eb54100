// The layouts' static texts: exactly the layouts' own without a catalogue (Portuguese, the command
// line), the language's with the plug-in's catalogue installed; every caption is in the catalogue.

#include "reports/shipping/layout_texts.h"
#include "reports/shipping/layouts.h"

#include "report/model.h"

#include <QCoreApplication>
#include <QImage>
#include <QTranslator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace shipping;

namespace {

// Label captions by element name, sub-reports and regions included.
std::map<QString, QString> captions(report::Report &r)
{
    // Keyed by element name, so a later label with the same name would replace an earlier one
    // within one report.
    std::map<QString, QString> out;
    std::function<void(const std::vector<std::unique_ptr<report::Element>> &)> walk;
    // The two closures call each other: bands hands the elements of each band to walk, and walk
    // comes back to bands for a sub-report's own report. Both capture by reference, so walk may be
    // declared empty here, but it must be assigned before bands(r) runs.
    std::function<void(report::Report &)> bands = [&](report::Report &rep) {
        for (report::Band *b : rep.bands())
            walk(b->elements);
    };
    walk = [&](const std::vector<std::unique_ptr<report::Element>> &elements) {
        for (const auto &e : elements) {
            if (e->kind == report::ElementKind::Label)
                out[e->name] = e->caption;
            walk(e->children);
            if (e->subReport && e->subReport->report)
                bands(*e->subReport->report);
        }
    };
    bands(r);
    return out;
}

// The state comes before the layouts because members are built in declaration order and the
// layouts take it in their initialiser. The image callback yields no picture, since only captions
// matter here.
struct Layouts {
    FilterState state;
    ShippingLayouts layouts{state, [] { return QStringLiteral("DEMO"); }, [] { return std::optional<QImage>(); }};
};

} // namespace

TEST(ShippingLayoutTexts, EveryCaptionIsInTheCatalogueAndStaysExactWithoutOne)
{
    // Translators are installed on the application object, so one must exist before any catalogue
    // is used.
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name};
    QCoreApplication app(argc, argv);
    const QStringList texts = layoutTexts();
    // Captions allowed to be missing from the catalogue, the empty one included.
    const QStringList namesAndCodes{"-", "NomeUsuario", "QUORVELA Software", "VEN087", ""};
    std::map<QString, QString> portuguese;
    {
        Layouts l;
        for (report::Report *r : {&l.layouts.ppAnalitico(), &l.layouts.ppSintetico()})
            for (const auto &[element, caption] : captions(*r)) {
                EXPECT_TRUE(texts.contains(caption) || namesAndCodes.contains(caption))
                    << element.toStdString() << ": \"" << caption.toStdString() << "\" not in the catalogue";
                // The report's name is part of the key, so that elements with the same name in
                // both reports keep separate entries.
                portuguese[element + QLatin1Char('/') + r->name] = caption;
            }
    }

    const struct {
        const char *suffix;
        const char *romaneio;
        const char *nota;
    } languages[] = {{"es", "Manifiesto:", "Factura:"}, {"en", "Manifest:", "Invoice:"}};
    for (const auto &lang : languages) {
        SCOPED_TRACE(lang.suffix);
        QTranslator catalogue;
        ASSERT_TRUE(catalogue.load(QStringLiteral(KORVA_BINARY_DIR "/i18n/expedicao_") + QLatin1String(lang.suffix)));
        // QTranslator::translate gives an empty string when the context and source text have no
        // entry, so each text that is not translated is reported by itself.
        for (const QString &t : texts)
            EXPECT_FALSE(catalogue.translate("shipping::Layouts", t.toUtf8().constData()).isEmpty())
                << "no translation of \"" << t.toStdString() << "\"";
        QCoreApplication::installTranslator(&catalogue);
        // Built and read while the catalogue is installed; the captions are copied out before it
        // is removed.
        Layouts l;
        std::map<QString, QString> shown;
        for (report::Report *r : {&l.layouts.ppAnalitico(), &l.layouts.ppSintetico()})
            for (const auto &[element, caption] : captions(*r))
                shown[element + QLatin1Char('/') + r->name] = caption;
        QCoreApplication::removeTranslator(&catalogue);
        QStringList values;
        for (const auto &[key, caption] : shown)
            values << caption;
        EXPECT_TRUE(values.contains(QString::fromUtf8(lang.romaneio)));
        EXPECT_TRUE(values.contains(QString::fromUtf8(lang.nota)));
        EXPECT_FALSE(values.contains(QStringLiteral("Romaneio:")));
        EXPECT_FALSE(values.contains(QStringLiteral("Nota Fiscal:")));
    }
    // Without a catalogue again: the layouts' own texts, exactly.
    Layouts l;
    // Comparing the whole map shows that no translated caption outlives its catalogue. The literal
    // check after it guards the baseline itself, which equality alone would not do if both maps
    // were wrong alike.
    std::map<QString, QString> again;
    for (report::Report *r : {&l.layouts.ppAnalitico(), &l.layouts.ppSintetico()})
        for (const auto &[element, caption] : captions(*r))
            again[element + QLatin1Char('/') + r->name] = caption;
    EXPECT_EQ(again, portuguese);
    EXPECT_TRUE(std::any_of(again.begin(), again.end(), [](const auto &p) { return p.second == QStringLiteral("Romaneio:"); }));
}
