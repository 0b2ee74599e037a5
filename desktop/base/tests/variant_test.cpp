/*
 * Checks dates, held as a count of days with the time of day as the fraction, and Variant, a value
 * that carries its kind and converts on request. Both use Dutch text forms: day-month-year with
 * hyphens, Dutch names for days and months, and a decimal comma. Variant follows the same date
 * rules as the date functions, and conversions that cannot succeed raise EConvertError. Tests that
 * depend on the current date install a manual clock first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/datetime.hpp"
#include "desktop/variant.hpp"
#include "plat/clock.hpp"

namespace {

using namespace dsk;

// Installs a manual clock for the test (its calendar starts on 1 January 2000).
class ManualTime {
public:
    ManualTime() { plat::set_clock(&m_clock); }
    // The clock was installed by address, so it has to be taken out before m_clock ceases to
    // exist.
    ~ManualTime() { plat::set_clock(nullptr); }
    plat::ManualClock& clock() { return m_clock; }

private:
    plat::ManualClock m_clock{0};
};

TEST(Dates, DaysCountFromTheLastDaysOf1899)
{
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2. Earlier dates have negative numbers,
    // and years run from 1 to 9999.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1899, 12, 31), 1.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
    for (auto [y, m, d] :
         {std::tuple{2001, 2, 29}, {2000, 13, 1}, {2000, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2000, 4, 31}})
        EXPECT_THROW(EncodeDate(y, m, d), EConvertError) << y << "-" << m << "-" << d;
    int y = 0, m = 0, d = 0;
    // The fraction .75 is 18:00 and must not affect the date.
    DecodeDate(36585.75, y, m, d);
    EXPECT_EQ(std::tuple(y, m, d), std::tuple(2000, 2, 29));
    int h = 0, n = 0, s = 0, ms = 0;
    // The last millisecond of a day is a fraction just below 1. It must come back whole, neither
    // rounded up to the next day nor short by a millisecond.
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(std::tuple(h, n, s, ms), std::tuple(23, 59, 59, 999));
    // Weekdays run from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(DayOfWeek(1.0), 1); // 31 December 1899 was a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);
}

TEST(Dates, EachFormatPattern)
{
    // Saturday 5 March 2005, 14:07:09.
    const TDateTime dt = EncodeDate(2005, 3, 5) + EncodeTime(14, 7, 9, 0);
    // Half past midnight, for the edge of the 12-hour clock: hour 0 prints as "00" by itself but
    // as "12" beside AM.
    const TDateTime morning = EncodeDate(2010, 11, 25) + EncodeTime(0, 30, 0, 0);
    // Letters in a pattern may have either case, and m is the month while n is the minute. A slash
    // stands for the date separator and prints as a hyphen, but quoted text is copied as it is. An
    // am/pm mark turns the hours to the 12-hour clock and keeps its own case. The pattern "c"
    // leaves out the time when the value is a whole day.
    const struct {
        const char* format;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"d", dt, "5"},
        {"dd", dt, "05"},
        {"ddd", dt, "za"},
        {"dddd", dt, "zaterdag"},
        {"ddddd", dt, "5-3-2005"},
        {"dddddd", dt, "zaterdag 5 maart 2005"},
        {"m", dt, "3"},
        {"mm", dt, "03"},
        {"mmm", dt, "mrt"},
        {"mmmm", dt, "maart"},
        {"yy", dt, "05"},
        {"yyyy", dt, "2005"},
        {"h", dt, "14"},
        {"hh", morning, "00"},
        {"n", dt, "7"},
        {"nn", dt, "07"},
        {"ss", dt, "09"},
        {"h:nn am/pm", dt, "2:07 pm"},
        {"hh:nn AM/PM", morning, "12:30 AM"},
        {"dd/mm/yy", dt, "05-03-05"},
        {"yyyymmdd", dt, "20050305"},
        {"yy-mm-dd", morning, "10-11-25"},
        {"\"dag\" d 'om' h", dt, "dag 5 om 14"},
        {"DD-MM-YYYY", dt, "05-03-2005"},
        {"c", dt, "5-3-2005 14:07:09"},
        {"c", EncodeDate(2005, 3, 5), "5-3-2005"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected) << c.format;
    EXPECT_EQ(DateToStr(dt), "5-3-2005");
    EXPECT_EQ(DateTimeToStr(dt), "5-3-2005 14:07:09");
    EXPECT_EQ(FormatDateTime("ddddd", 2.0), "1-1-1900");
}

TEST(Dates, StrToDateReadsTheShortDateFormat)
{
    ManualTime time; // the current year is 2000
    // Blanks round the text are ignored. A missing year becomes that of the clock, so "31-12"
    // falls in 2000, and the two-digit year 05 is read as 2005.
    const struct {
        const char* text;
        TDateTime expected;
    } good[] = {
        {"5-3-2005", EncodeDate(2005, 3, 5)},     {"05-03-2005", EncodeDate(2005, 3, 5)},
        {" 29-2-2000 ", EncodeDate(2000, 2, 29)}, {"1-1-05", EncodeDate(2005, 1, 1)},
        {"31-12", EncodeDate(2000, 12, 31)},      {"1-1-1900", 2.0},
    };
    for (const auto& c : good)
        EXPECT_EQ(StrToDate(c.text), c.expected) << c.text;
    // Leaving out the year is allowed, but not with its hyphen still there, as in "5-3-". A slash
    // is refused too, although format patterns use it.
    for (const char* bad : {"", "5", "5-3-", "29-2-2001", "5/3/2005", "5-3-2005x", "32-1-2000", "a-b-c", "5-3-12345",
                            "1-13-2000", "0-1-2000"}) {
        try {
            StrToDate(bad);
            FAIL() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid date");
        }
    }
}

TEST(Dates, NowComesFromTheClockSeam)
{
    ManualTime time;
    EXPECT_EQ(Date(), EncodeDate(2000, 1, 1));
    // 31 days and 6 hours after 1 January is 1 February at 06:00, a quarter of a day. The ull
    // suffix matters, because 31 days in milliseconds is more than a 32-bit int can hold.
    time.clock().advance_ms(86400000ull * 31 + 3600000ull * 6);
    EXPECT_EQ(Date(), EncodeDate(2000, 2, 1));
    EXPECT_DOUBLE_EQ(Now(), EncodeDate(2000, 2, 1) + 0.25);
}

// The codes are compared as plain numbers because they have gaps and do not follow from the order
// of the kinds.
TEST(Variant, KindsKeepTheirCodes)
{
    EXPECT_EQ(Variant().VarType(), 0);
    EXPECT_EQ(Variant::Null().VarType(), 1);
    EXPECT_EQ(Variant::Smallint(3).VarType(), 2);
    EXPECT_EQ(Variant(3).VarType(), 3);
    EXPECT_EQ(Variant::Single(1.5f).VarType(), 4);
    EXPECT_EQ(Variant(1.5).VarType(), 5);
    EXPECT_EQ(Variant::Currency(1.5).VarType(), 6);
    EXPECT_EQ(Variant::FromDate(2.0).VarType(), 7);
    EXPECT_EQ(Variant(true).VarType(), 11);
    EXPECT_EQ(Variant::Byte(200).VarType(), 17);
    // A literal is a pointer, which C++ would rather turn into bool than into a string class, so
    // this also guards the choice of constructor.
    EXPECT_EQ(Variant("x").VarType(), 256);
}

TEST(Variant, Conversions)
{
    // An empty variant converts to an empty value of the asked type, whereas Null raises an error.
    EXPECT_EQ(Variant().AsString(), "");
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_FALSE(Variant().AsBoolean());
    EXPECT_EQ(Variant(-12).AsString(), "-12");
    EXPECT_EQ(Variant(1.5).AsString(), "1,5");
    EXPECT_EQ(Variant(1e20).AsString(), "1E20");
    EXPECT_EQ(Variant::Currency(2.25).AsString(), "2,25");
    EXPECT_EQ(Variant::Byte(200).AsInteger(), 200);
    EXPECT_EQ(Variant(true).AsString(), "True");
    EXPECT_EQ(Variant(false).AsString(), "False");
    // True counts as -1 and not as 1 when read as an integer.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant::FromDate(EncodeDate(2005, 3, 5)).AsString(), "5-3-2005");
    // The time is printed only when the day has a fraction, here .5 for noon.
    EXPECT_EQ(Variant::FromDate(2.5).AsString(), "1-1-1900 12:00:00");
    // Rounding to an integer goes to the even neighbour at a half.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(-1.6).AsInteger(), -2);

    // Text goes through a floating-point number and is then rounded to the even neighbour at a
    // half, so "1,5" and "2,5" both give 2.
    const struct {
        const char* text;
        int asInt;
        double asDouble;
    } numbers[] = {
        {"42", 42, 42.0}, {" -7 ", -7, -7.0},      {"1,5", 2, 1.5},
        {"2,5", 2, 2.5},  {"1,5E3", 1500, 1500.0}, {"2147483647", 2147483647, 2147483647.0},
    };
    for (const auto& c : numbers) {
        EXPECT_EQ(Variant(c.text).AsInteger(), c.asInt) << c.text;
        EXPECT_EQ(Variant(c.text).AsDouble(), c.asDouble) << c.text;
    }

    // Besides the two words in any case, a number counts as true unless it is zero. "0,5" is true,
    // so it is not rounded to an integer first, which would give 0.
    const struct {
        const char* text;
        bool value;
    } booleans[] = {{"True", true}, {"FALSE", false}, {"tRuE", true}, {"0", false}, {"-1", true}, {"0,5", true}};
    for (const auto& c : booleans)
        EXPECT_EQ(Variant(c.text).AsBoolean(), c.value) << c.text;

    EXPECT_EQ(Variant("5-3-2005").AsDate(), EncodeDate(2005, 3, 5));
    // A number read as a date is taken as the day count itself.
    EXPECT_EQ(Variant(2).AsDate(), 2.0);
}

TEST(Variant, FailedAndOutOfRangeConversionsRaise)
{
    const Variant null = Variant::Null();
    EXPECT_THROW(null.AsString(), EConvertError);
    EXPECT_THROW(null.AsInteger(), EConvertError);
    EXPECT_THROW(null.AsDouble(), EConvertError);
    EXPECT_THROW(null.AsDate(), EConvertError);
    EXPECT_THROW(null.AsBoolean(), EConvertError);
    // "1.5" fails because the decimal sign is a comma, and "2147483648" is one more than an int
    // can hold.
    for (const char* text : {"", "abc", "1.5", "12a", "1,5,5", "2147483648", "Ja", "nan", "1E999"})
        EXPECT_THROW(Variant(text).AsInteger(), EConvertError) << text;
    for (const char* text : {"", "abc", "1.5", "Ja", "inf", "1E999"})
        EXPECT_THROW(Variant(text).AsDouble(), EConvertError) << text;
    // Only the English words are accepted, although dates use Dutch names.
    for (const char* text : {"", "Ja", "Nee", "waar"})
        EXPECT_THROW(Variant(text).AsBoolean(), EConvertError) << text;
    EXPECT_THROW(Variant("31-2-2000").AsDate(), EConvertError);
    EXPECT_THROW(Variant(3e9).AsInteger(), EConvertError);
    EXPECT_THROW(Variant(-3e9).AsInteger(), EConvertError);
    EXPECT_THROW(Variant(1e300).AsDate(), EConvertError);
    // A date outside the calendar has no text.
    EXPECT_THROW(Variant::FromDate(1e300).AsString(), EConvertError);
    // A million days before day 0 lies before 1 January of year 1, which is day -693593.
    EXPECT_THROW(FormatDateTime("yyyy", -1e6), EConvertError);
    // A currency value is checked when it is made, not at a later conversion.
    EXPECT_THROW(Variant::Currency(1e300), EConvertError);
    try {
        Variant("abc").AsInteger();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Could not convert variant of type (String) into type (Integer)");
    }
}

// Kinds are compared as well as values, so the integer 1 differs from the floating-point 1.0, and
// text compares with regard to case. Null equals Null, unlike in SQL, but not an empty variant.
TEST(Variant, EqualityNeedsKindAndValue)
{
    EXPECT_EQ(Variant("a"), Variant("a"));
    EXPECT_FALSE(Variant("a") == Variant("A"));
    EXPECT_FALSE(Variant(1) == Variant(1.0));
    EXPECT_EQ(Variant::Null(), Variant::Null());
    EXPECT_FALSE(Variant::Null() == Variant());
}

} // namespace
