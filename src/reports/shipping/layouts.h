#pragma once
// The two printed layouts of the shipping report (ppAnalitico, ppSintetico) and their events.
// The layouts live as long as this object; run settings are made by prepareRun() before every
// run, the band events read the filter state while pages are produced.

#include "reports/shipping/composition.h"
#include "reports/shipping/filter_state.h"

#include "report/model.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>

namespace report { class Pipeline; }

namespace shipping {

class ShippingLayouts {
public:
    using LogoFn = std::function<std::optional<QImage>()>;
    using UserFn = std::function<QString()>;

    // `state` is read by the events at print time and must outlive this object.
    ShippingLayouts(const FilterState &state, UserFn usuarioBanco, LogoFn logoEmpresa);
    ~ShippingLayouts();

    report::Report &ppAnalitico() { return *analitico_; }
    report::Report &ppSintetico() { return *sintetico_; }
    report::Report &forLayout(Layout l) { return l == Layout::Sintetico ? *sintetico_ : *analitico_; }

    // Pipelines of the main query and the slaughter-lot summary (both layouts).
    void bindPipelines(report::Pipeline *main, report::Pipeline *summary);

    // Settings each run makes before the query opens: notes regions, traceability column,
    // order-detail region and header height. `observacoes` is ObservacoesRomaneio's text, used
    // only when the manifest notes are printed.
    void prepareRun(const RunPlan &plan, const QString &observacoes);

    // How many times a logo was read (at most once per image in the life of the object).
    int logoLoads() const { return logoLoads_; }

private:
    void bindHandlers();
    void loadLogo(report::Element &image);
    void fillEcho(report::Report &r, bool analytic);

    const FilterState &state_;
    UserFn user_;
    LogoFn logo_;
    std::unique_ptr<report::Report> analitico_;
    std::unique_ptr<report::Report> sintetico_;
    double region1Height_ = 0;
    bool image1Loaded_ = false;
    bool image2Loaded_ = false;
    int logoLoads_ = 0;
};

} // namespace shipping
