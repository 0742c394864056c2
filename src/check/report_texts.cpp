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
// Every fixed-point text, its sign and its padding included, fits in 8
// characters: the longest is "-0.00025".
constexpr int kFixedPointField = 8;

// A number of units with its decimals, right-aligned in a field of blanks
// and followed by the terminating zero.
struct FixedPointText {
    char text[kFixedPointField + 1];
    int length;
};

// Every fixed-point number there is, formed once at compile time: `units`
// (0 to 100) units of 10^-decimals, with exactly `decimals` decimals and a
// leading zero before the point ("0.05", "10.0", "100").
constexpr FixedPointText fixedPointText(int units, int decimals) {
    FixedPointText result{{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '\0'}, 0};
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

struct FixedPointTable {
    FixedPointText texts[kMostDecimals + 1][kMostUnits + 1];
};

constexpr FixedPointTable makeFixedPointTable() {
    FixedPointTable table{};
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals) {
        for (int units = 0; units <= kMostUnits; ++units) {
            table.texts[decimals][units] = fixedPointText(units, decimals);
        }
    }
    return table;
}

constexpr FixedPointTable kFixedPointTable = makeFixedPointTable();

// The fixed-point text, signed if `negative`, right-aligned in `width`
// characters (or as long as it needs). Copied straight from the table, then
// the sign stored over the blank before the number; stored, never read back.
void writeFixedPoint(bool negative, int32_t units, int decimals, int width, char* target) {
    const FixedPointText& number = kFixedPointTable.texts[decimals][units];
    const int signedLength = number.length + (negative ? 1 : 0);
    // Never more than the field: a bound the compiler sees as well (GCC 12
    // for RISC-V otherwise fears a copy from before the table).
    const int length = std::min(std::max(signedLength, width), kFixedPointField);
    copyText(number.text + kFixedPointField - length, static_cast<size_t>(length) + 1, target);
    // Without a sign this rewrites the number's first character as it is.
    const char firstCharacter = number.text[kFixedPointField - number.length];
    target[length - signedLength] = negative ? '-' : firstCharacter;
}

// The value itself in "%3.1e" form: "2.5e-06", "-1.0e-300". Only finite
// values reach it.
void writeExponentForm(double value, char* target) {
    const DecimalDigits rounded = roundToSignificantDigits(value, 2);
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

}  // namespace

void writeToleranceText(const ToleranceDigits& tolerance, char* target) {
    int32_t mantissa = tolerance.mantissa;
    int32_t decimalClass = tolerance.decimalClass;
    // The rows of classes -2 to -5 hold two digits: a mantissa of 100 there
    // shows as 10 units of the next class, the same value.
    if (mantissa == 100 && decimalClass >= kFinestFixedClass && decimalClass <= -2) {
        mantissa = 10;
        ++decimalClass;
    }
    if (hasFixedPointRow(decimalClass)) {
        writeFixedPoint(false, mantissa, -decimalClass, kToleranceWidth, target);
    } else {
        writeExponentForm(tolerance.value, target);
    }
}

void writeDeviationText(const DeviationDigits& deviation, char* target) {
    const int32_t decimalClass = deviation.decimalClass;
    if (decimalClass > kCoarsestFixedClass) {
        if (deviation.negative) {
            copyText(kBelowMinusHundred, sizeof kBelowMinusHundred, target);
        } else {
            copyText(kAboveHundred, sizeof kAboveHundred, target);
        }
    } else if (decimalClass >= kFinestFixedClass && !deviation.negative) {
        // The tolerance's layout with one more blank in front.
        target[0] = ' ';
        writeFixedPoint(false, deviation.count, -decimalClass, kToleranceWidth, target + 1);
    } else if (decimalClass >= kFinestFixedClass) {
        const int width = decimalClass >= -1 ? kNegativeWholeOrTenthsWidth : kNegativeDeviationWidth;
        writeFixedPoint(true, deviation.count, -decimalClass, width, target);
    } else {
        writeExponentForm(deviation.negative ? -deviation.magnitude : deviation.magnitude, target);
    }
}

}  // namespace tovrak3
