#include "report/screen.h"
#include "report/output.h"

#include <QPainter>

namespace report {

ScreenPageSource::ScreenPageSource(Report &report, QObject *parent) : QObject(parent), report_(report) {}
ScreenPageSource::~ScreenPageSource() = default;

void ScreenPageSource::setStatus(const QString &s)
{
    if (s == status_)
        return;
    status_ = s;
    emit statusChanged(s);
}

void ScreenPageSource::start()
{
    gen_ = std::make_unique<Generator>(report_);
    started_ = false;
    complete_ = false;
    produced_ = 0;
    genNext_ = 1;
    checkpoints_.clear();
    cache_.clear();
    setStatus(QStringLiteral("Gerando página 1"));
    gen_->begin();
    started_ = true;
    page(1);
}

std::shared_ptr<const Page> ScreenPageSource::produceNext()
{
    const int n = genNext_;
    if ((n - 1) % kCheckpointEvery == 0 && static_cast<int>(checkpoints_.size()) == (n - 1) / kCheckpointEvery)
        checkpoints_.push_back(gen_->checkpoint());
    auto p = std::make_shared<const Page>(gen_->nextPage());
    ++genNext_;
    cache_.push_front(p);
    if (cache_.size() > kCacheSize)
        cache_.pop_back();
    if (n > produced_) {
        produced_ = n;
        frontier_ = gen_->checkpoint();
        if (gen_->done()) {
            complete_ = true;
            setStatus(QStringLiteral("%1 páginas").arg(produced_));
        } else {
            setStatus(QStringLiteral("Gerando página %1").arg(produced_ + 1));
        }
        emit pageCountChanged(produced_);
    }
    return p;
}

std::shared_ptr<const Page> ScreenPageSource::page(int n)
{
    if (!started_ || n < 1)
        return nullptr;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if ((*it)->number == n) {
            auto p = *it;
            cache_.splice(cache_.begin(), cache_, it);
            return p;
        }
    if (n > produced_) {
        if (complete_)
            return nullptr;
        if (genNext_ != produced_ + 1) {
            gen_->restore(frontier_);
            genNext_ = produced_ + 1;
        }
        std::shared_ptr<const Page> p;
        while (produced_ < n && !gen_->done())
            p = produceNext();
        return produced_ >= n ? p : nullptr;
    }
    // An earlier page: regenerate from the checkpoint before it.
    const size_t cp = static_cast<size_t>((n - 1) / kCheckpointEvery);
    if (!(genNext_ <= n && genNext_ > static_cast<int>(cp) * kCheckpointEvery)) {
        gen_->restore(checkpoints_[cp]);
        genNext_ = static_cast<int>(cp) * kCheckpointEvery + 1;
    }
    std::shared_ptr<const Page> p;
    while (genNext_ <= n)
        p = produceNext();
    return p;
}

bool ScreenPageSource::paintPage(int n, QPainter &painter)
{
    auto p = page(n);
    if (!p)
        return false;
    report::paintPage(*p, painter);
    return true;
}

void ScreenPageSource::generateAll()
{
    if (!started_)
        start();
    while (!complete_)
        page(produced_ + 1);
}

} // namespace report

namespace report {

bool ScreenPageSource::generateMore(int pages)
{
    if (!started_)
        start();
    const int target = produced_ + std::max(0, pages);
    while (!complete_ && produced_ < target)
        page(produced_ + 1);
    return complete_;
}

} // namespace report
