// The allocation-free conversions must agree with the general ones wherever they answer.
#include "hostdb/bridge/fast_format.h"
#include "hostdb/bridge/oracle_format.h"
#include "db/format.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <limits>

using namespace hostdb::bridge;

TEST(FastFormat, ToCharDateAgreesWithGeneralPath)
{
    const char *formats[] = {"DD/MM/YYYY", "DDMMYY", "DD/MM/YYYY HH24:MI:SS", "YYYY-MM-DD", "HH24MI", "YY.MM",
                             "DDD", "DY", "MON", "FMDD", "dd/mm/yyyy", "DD\"x\"", "YYYYMMDD1", "Q", "RR"};
    int answered = 0;
    for (const char *f : formats) {
        const QString qf = QString::fromLatin1(f);
        // Leap days, century years, both ends of the range, fractions that round up to midnight.
        for (double base : {-693593.0, -1.0, 0.0, 59.0, 60.0, 366.0, 36585.0, 46327.0, 73050.0, 2958464.0}) {
            for (double frac : {0.0, 0.25, 0.5, 0.999994, 0.9999999, 23.0 / 24.0 + 59.0 / 1440.0}) {
                const double days = base + frac;
                char out[fast::kMaxDateText];
                int len = 0;
                if (!fast::toCharDate(days, f, int(strlen(f)), out, len))
                    continue;
                ++answered;
                EXPECT_EQ(QString::fromLatin1(out, len), fmt::toCharDate(days, qf)) << f << " " << days;
            }
        }
    }
    EXPECT_GT(answered, 200);
    char out[fast::kMaxDateText];
    int len = 0;
    // Outside what the fast path handles: years before 1 and non-finite values.
    EXPECT_FALSE(fast::toCharDate(-700000.0, "DD/MM/YYYY", 10, out, len));
    EXPECT_FALSE(fast::toCharDate(std::numeric_limits<double>::infinity(), "DD/MM/YYYY", 10, out, len));
}

TEST(FastFormat, DaysBeforeTheEpochReadAsTheDataLayerWritesThem)
{
    // The integral part is the day and the fraction counts forward (-1.25 is 29/12/1899 06:00), on
    // both paths of the bridge as in the data layer.
    for (double days : {-1.25, -0.75, -1.0 - 86399.9999 / 86400.0, -36522.5, -693000.25}) {
        const QString expected = db::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), days);
        EXPECT_EQ(fmt::toCharDate(days, QStringLiteral("DD/MM/YYYY HH24:MI:SS")), expected) << days;
        char out[fast::kMaxDateText];
        int len = 0;
        ASSERT_TRUE(fast::toCharDate(days, "DD/MM/YYYY HH24:MI:SS", 21, out, len)) << days;
        EXPECT_EQ(QString::fromLatin1(out, len), expected) << days;
    }
    EXPECT_EQ(fmt::toCharDate(-1.25, QStringLiteral("DD/MM/YYYY HH24:MI")), QStringLiteral("29/12/1899 06:00"));
    EXPECT_DOUBLE_EQ(fmt::toDate(QStringLiteral("29/12/1899 06:00"), QStringLiteral("DD/MM/YYYY HH24:MI")), -1.25);
    EXPECT_DOUBLE_EQ(fmt::truncDate(-1.25, QString()), -1.0);
}

TEST(FastFormat, ToDateDefaultAgreesWithGeneralPath)
{
    // Every day of a leap and a common year and of 1900 and 2000, by civil date and back.
    int checked = 0;
    for (int y : {1900, 2000, 2025, 2026, 2028, 1}) {
        for (int m = 0; m <= 13; ++m) {
            for (int d = 0; d <= 32; ++d) {
                const QString text = QStringLiteral("%1/%2/%3").arg(d, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(y, 4, 10, QLatin1Char('0'));
                const QByteArray b = text.toLatin1();
                double fastDays = 0;
                const bool ok = fast::toDateDefault(b.constData(), int(b.size()), fastDays);
                bool generalOk = true;
                double generalDays = 0;
                try {
                    generalDays = fmt::toDate(text, QString());
                } catch (const fmt::FormatError &) {
                    generalOk = false;
                }
                if (ok) {
                    ++checked;
                    ASSERT_TRUE(generalOk) << b.constData();
                    EXPECT_EQ(fastDays, generalDays) << b.constData();
                    EXPECT_EQ(fmt::toCharDate(fastDays, QStringLiteral("DD/MM/YYYY")), text);
                } else {
                    EXPECT_FALSE(generalOk) << b.constData();   // only invalid dates are left to the general path here
                }
            }
        }
    }
    EXPECT_EQ(checked, 4 * 365 + 2 * 366);
    // Other shapes go to the general path.
    double days = 0;
    for (const char *t : {"1/2/2026", "01/02/26", "01A02/2026", "01/02/2026 ", " 1/02/2026", "01/02/20x6"})
        EXPECT_FALSE(fast::toDateDefault(t, int(strlen(t)), days)) << t;
    EXPECT_TRUE(fast::toDateDefault("01-02.2026", 10, days));
    EXPECT_EQ(days, fmt::toDate(QStringLiteral("01-02.2026"), QString()));
}

TEST(FastFormat, ToCharIntegerAgreesWithGeneralPath)
{
    const char *formats[] = {"999999", "0000", "09", "9990", "9", "0", "999999999999999999", "90099", "FM999", "FM9999999999",
                             "FM0000", "9,999", "99.9", "fm999", "FM", ""};
    const long long values[] = {0, 1, -1, 7, 42, -42, 99, 100, 999, 1000, 9999, 10000, -99999, 123456, 999999, 1000000,
                                -1000000, 12345678901234LL, -999999999999999LL};
    int answered = 0;
    for (const char *f : formats) {
        for (long long v : values) {
            char out[24];
            int len = 0;
            if (!fast::toCharInteger(v, f, int(strlen(f)), out, len))
                continue;
            ++answered;
            EXPECT_EQ(QString::fromLatin1(out, len), fmt::toCharNumber(double(v), QString::fromLatin1(f))) << f << " " << v;
        }
    }
    EXPECT_EQ(answered, 11 * 19);
    // FM twice is an invalid format for the general path; the fast one must not answer it (found by fuzzing).
    char out[24];
    int len = 0;
    EXPECT_FALSE(fast::toCharInteger(353, "FMFM9990", 8, out, len));
    EXPECT_THROW(fmt::toCharNumber(353, QStringLiteral("FMFM9990")), fmt::FormatError);
    // Found by fuzzing: 16-digit integers a double holds exactly print every digit on both paths.
    ASSERT_TRUE(fast::toCharInteger(7099792349986816LL, "FM9999999999999999", 18, out, len));
    EXPECT_EQ(QString::fromLatin1(out, len), QStringLiteral("7099792349986816"));
    EXPECT_EQ(fmt::toCharNumber(7099792349986816.0, QStringLiteral("FM9999999999999999")), QStringLiteral("7099792349986816"));
}
