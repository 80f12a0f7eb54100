// Oracle format models with arbitrary formats and values: TO_CHAR of numbers and dates, TO_DATE,
// TO_NUMBER. Each either gives a text/value or fails with Oracle's "ORA-" message; the
// allocation-free fast paths agree with the general ones wherever they answer.
//
// Input: 8 bytes of a double, then the format, a NUL byte, and the text to read.

#include "fuzz_common.h"
#include "hostdb/bridge/fast_format.h"
#include "hostdb/bridge/oracle_format.h"

#include <cmath>
#include <cstring>

namespace fmt = hostdb::bridge::fmt;
namespace fast = hostdb::bridge::fast;

namespace {

template <typename F>
bool attempt(F &&f, const char *what)
{
    try {
        f();
        return true;
    } catch (const fmt::FormatError &e) {
        fuzz::check(fuzz::clearOracleError(e.message), what, e.message);
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8 || size > 512)
        return 0;
    double number;
    std::memcpy(&number, data, 8);
    const char *rest = reinterpret_cast<const char *>(data + 8);
    const size_t restSize = size - 8;
    const void *nul = std::memchr(rest, 0, restSize);
    const size_t formatLen = nul ? size_t(static_cast<const char *>(nul) - rest) : restSize;
    const QByteArray formatBytes(rest, int(formatLen));
    const QByteArray textBytes = nul ? QByteArray(rest + formatLen + 1, int(restSize - formatLen - 1)) : QByteArray();
    const QString format = QString::fromUtf8(formatBytes);
    const QString text = QString::fromUtf8(textBytes);
    // Dates the host database can hold: years 1 to 9999, as Oracle's DATE.
    const double days = std::isfinite(number) ? std::fmod(number, 3652059.0) : 0;

    QString general;
    const bool dateOk = attempt([&] { general = fmt::toCharDate(days, format); }, "TO_CHAR(date) error");
    char out[fast::kMaxDateText];
    int outLen = 0;
    if (fast::toCharDate(days, formatBytes.constData(), formatBytes.size(), out, outLen)) {
        fuzz::check(dateOk && QString::fromUtf8(out, outLen) == general, "fast TO_CHAR(date) differs",
                    format + QLatin1String(" -> ") + QString::fromUtf8(out, outLen) + QLatin1String(" / ") + general);
    }

    QString numberText;
    const bool numberOk = attempt([&] { numberText = fmt::toCharNumber(number, format); }, "TO_CHAR(number) error");
    // Whole numbers a double holds exactly, so both paths see the same value.
    if (std::isfinite(number) && std::fabs(number) <= 9007199254740992.0) {
        const long long whole = static_cast<long long>(number);
        QByteArray buf(formatBytes.size() + 1, '\0');
        int len = 0;
        if (fast::toCharInteger(whole, formatBytes.constData(), formatBytes.size(), buf.data(), len)) {
            QString slow;
            const bool ok = attempt([&] { slow = fmt::toCharNumber(double(whole), format); }, "TO_CHAR(number) error");
            fuzz::check(ok && QString::fromUtf8(buf.constData(), len) == slow, "fast TO_CHAR(integer) differs",
                        format + QLatin1String(" -> ") + QString::fromUtf8(buf.constData(), len) + QLatin1String(" / ") + slow);
        }
    }
    (void)numberOk;

    double read = 0;
    attempt([&] { read = fmt::toDate(text, format); }, "TO_DATE error");
    double fastDays = 0;
    if (fast::toDateDefault(textBytes.constData(), textBytes.size(), fastDays)) {
        double slow = 0;
        const bool ok = attempt([&] { slow = fmt::toDate(text, fmt::defaultDateFormat()); }, "TO_DATE error");
        fuzz::check(ok && slow == fastDays, "fast TO_DATE differs", text);
    }
    attempt([&] { read = fmt::toNumber(text); }, "TO_NUMBER error");
    fuzz::check(fmt::looksLikeNumber(text) == attempt([&] { fmt::toNumber(text); }, "TO_NUMBER error")
                    || !fmt::looksLikeNumber(text),
                "a text that looks like a number is refused by TO_NUMBER", text);
    if (std::isfinite(number)) {
        fmt::roundNumber(number, int(days) % 64);
        fmt::truncNumber(number, int(days) % 64);
        attempt([&] { fmt::truncDate(days, format); }, "TRUNC(date) error");
        fmt::addMonths(days, int(std::fmod(number, 100000.0)));
        fmt::lastDay(days);
    }
    return 0;
}
