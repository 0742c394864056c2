// The tolerance and deviation texts of the percent-of-value check.
//
// Both show a two-digit whole number of units of 10^decimalClass. Classes 0
// down to -5 have fixed-point rows: the tolerance right-aligned in 6
// characters (the class -5 row needs 7), a deviation that is not negative as
// the tolerance with one more blank in front, a negative one with the minus
// sign in that blank before its leading "0", except at classes -1 and 0,
// where it is right-aligned in 6 as the tolerance is. Finer classes print
// the value itself with one decimal ("%3.1e"); deviations of class 1 and
// above read ">100.0".
#include <algorithm>
#include <cmath>
#include <cstring>

#include "check_digits.h"
#include "decimal/decimal.h"

namespace tovrak3 {

namespace {

constexpr int32_t kFinestFixedClass = -5;
constexpr int32_t kCoarsestFixedClass = 0;

constexpr char kAboveHundred[] = ">100.0";
constexpr char kBelowMinusHundred[] = "> -100.0";

constexpr int kToleranceWidth = 6;
constexpr int kNegativeDeviationWidth = 7;
constexpr int kNegativeWholeOrTenthsWidth = 6;  // classes 0 and -1

bool hasFixedPointRow(int32_t decimalClass) {
    return decimalClass >= kFinestFixedClass && decimalClass <= kCoarsestFixedClass;
}

// Copies a text of 6 to 9 characters and its terminating zero (`size` 7 to
// 10 bytes) with three overlapping 4-byte moves: no call, no branch, and not
// one byte past the zero.
void copyText(const char* text, size_t size, char* target) {
    std::memcpy(target, text, 4);
    std::memcpy(target + 3, text + 3, 4);
    std::memcpy(target + size - 4, text + size - 4, 4);
}

constexpr int kMostDecimals = -kFinestFixedClass;
constexpr int kMostUnits = 100;
// Every fixed-point number, its padding included, fits in 8 characters.
constexpr int kFixedPointField = 8;

// A number of units with its decimals, right-aligned in a field of blanks.
struct FixedPointText {
    char text[kFixedPointField];
    int length;
};

// `units` (0 to 100) units of 10^-decimals, with exactly `decimals`
// decimals and a leading zero before the point ("0.05", "10.0", "100").
constexpr FixedPointText fixedPointText(int units, int decimals) {
    FixedPointText result{{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, 0};
    int position = kFixedPointField;
    for (int place = 0; place <= decimals || units > 0; ++place) {
        if (place == decimals && decimals > 0) {
            result.text[--position] = '.';
        }
        result.text[--position] = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    result.length = kFixedPointField - position;
    return result;
}

// One whole report text and its terminating zero.
struct ReportText {
    char text[kReportTextCapacity];
    uint8_t size;  // with the terminating zero
};

// `first` in front of the number, right-aligned in `width` characters (or
// as long as it needs).
constexpr ReportText alignedText(char first, const FixedPointText& number, int width) {
    ReportText result{};
    const int length = number.length + 1 > width ? number.length + 1 : width;
    for (int i = 0; i < length; ++i) {
        result.text[i] = ' ';
    }
    result.text[length - number.length - 1] = first;
    for (int i = 0; i < number.length; ++i) {
        result.text[length - number.length + i] = number.text[kFixedPointField - number.length + i];
    }
    result.size = static_cast<uint8_t>(length + 1);
    return result;
}

constexpr ReportText fixedText(const char* text) {
    ReportText result{};
    int i = 0;
    for (; text[i] != '\0'; ++i) {
        result.text[i] = text[i];
    }
    result.size = static_cast<uint8_t>(i + 1);
    return result;
}

// Rows of the table: row 0 for classes 1 and above, then one a class from 0
// down to -5.
constexpr int kRows = 1 + kMostDecimals + 1;
constexpr int rowOf(int32_t decimalClass) { return 1 - decimalClass; }

// Every deviation text but the exponent forms, formed once at compile time,
// by sign, row and count; the tolerance text of a class is the deviation
// text that is not negative without its first blank. The count 100 occurs
// for tolerances only: at classes -2 to -5, whose rows hold two digits, it
// shows as 10 units of the next class, the same value.
struct ReportTextTable {
    ReportText texts[2][kRows][kMostUnits + 1];
};

constexpr ReportTextTable makeReportTextTable() {
    ReportTextTable table{};
    for (int units = 0; units <= kMostUnits; ++units) {
        table.texts[0][0][units] = fixedText(kAboveHundred);
        table.texts[1][0][units] = fixedText(kBelowMinusHundred);
        for (int decimals = 0; decimals <= kMostDecimals; ++decimals) {
            const bool twoDigitRow = decimals >= 2;
            const FixedPointText number =
                units == kMostUnits && twoDigitRow ? fixedPointText(10, decimals - 1) : fixedPointText(units, decimals);
            const int row = rowOf(-decimals);
            table.texts[0][row][units] = alignedText(' ', number, kToleranceWidth + 1);
            table.texts[1][row][units] =
                alignedText('-', number, decimals <= 1 ? kNegativeWholeOrTenthsWidth : kNegativeDeviationWidth);
        }
    }
    return table;
}

constexpr ReportTextTable kReportTexts = makeReportTextTable();

// A value in "%3.1e" form from its two significant digits: "2.5e-06",
// "-1.0e-300". Only finite values reach it.
void writeExponentForm(const DecimalDigits& rounded, char* target) {
    char* c = target;
    if (rounded.negative) {
        *c++ = '-';
    }
    *c++ = static_cast<char>('0' + rounded.digits / 10);
    *c++ = '.';
    *c++ = static_cast<char>('0' + rounded.digits % 10);
    *c++ = 'e';
    *c++ = rounded.exponent < 0 ? '-' : '+';
    const int32_t exponent = rounded.exponent < 0 ? -rounded.exponent : rounded.exponent;
    if (exponent >= 100) {  // at least two exponent digits, three when needed
        *c++ = static_cast<char>('0' + exponent / 100);
    }
    *c++ = static_cast<char>('0' + exponent / 10 % 10);
    *c++ = static_cast<char>('0' + exponent % 10);
    *c = '\0';
}

// The tolerance to two significant digits for its exponent form. Its three
// rendered digits rounded half up give them, unless the third is a 5: only
// then can the value lie on the other side of the half that decides.
DecimalDigits toleranceToTwoDigits(const ToleranceDigits& tolerance) {
    constexpr int32_t kUndecidedThirdDigit = 5;
    if (tolerance.threeDigits % 10 == kUndecidedThirdDigit) {
        return roundToSignificantDigits(tolerance.value, 2);
    }
    const auto twoDigits = static_cast<uint64_t>((tolerance.threeDigits + 5) / 10);
    const int32_t exponent = tolerance.decimalClass + 1;
    const bool negative = std::signbit(tolerance.value);
    // 9.96 and up carry into the next decade.
    return twoDigits == 100 ? DecimalDigits{10, exponent + 1, negative} : DecimalDigits{twoDigits, exponent, negative};
}

}  // namespace

void writeToleranceText(const ToleranceDigits& tolerance, char* target) {
    if (!hasFixedPointRow(tolerance.decimalClass)) {
        writeExponentForm(toleranceToTwoDigits(tolerance), target);
        return;
    }
    const ReportText& text = kReportTexts.texts[0][rowOf(tolerance.decimalClass)][tolerance.mantissa];
    copyText(text.text + 1, text.size - 1U, target);
}

void writeDeviationText(const DeviationDigits& deviation, char* target) {
    // Below the fixed-point rows only against a tolerance below 0.0001.
    if (deviation.decimalClass < kFinestFixedClass) {
        writeExponentForm(roundToSignificantDigits(deviation.negative ? -deviation.magnitude : deviation.magnitude, 2),
                          target);
        return;
    }
    const int row = rowOf(std::min(deviation.decimalClass, kCoarsestFixedClass + 1));
    const ReportText& text = kReportTexts.texts[deviation.negative ? 1 : 0][row][deviation.count];
    copyText(text.text, text.size, target);
}

}  // namespace tovrak3
