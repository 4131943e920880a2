// The date comparisons DATE8 (YYYYMMDD) and DATE6 (YYMMDD): dates become
// day numbers counted from 1800.
#include "matcher/comparisons.h"
#include "matcher/weights.h"

namespace vorn {
namespace {

// Scores how far apart two dates lie. compareDate cuts both fields to the length of a date, turns
// them into day numbers through readDate, and interpolates a weight from the distance in days. A
// field that cannot be read as a date is scored as missing, not as a disagreement. The century
// values of the context matter only for six-character dates.
constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// C++ division rounds toward zero, so a negative remainder needs one step down: -1 / 4 gives 0 and
// becomes -1. The divisor must be positive.
int64_t floorDiv(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

// Years divisible by 4 from 0 up to but not including year (negative below 0).
int64_t leapYearsBefore(int64_t year) { return floorDiv(year + 3, 4); }

// month must be 1 to 12, as readDate ensures, because it indexes the table. Only differences of
// day numbers reach a weight, so the starting year cancels out.
int64_t dayNumber(int64_t year, int64_t month, int64_t day) {
  int64_t days = 365 * (year - 1800) + leapYearsBefore(year) - leapYearsBefore(1800);
  days += kDaysBeforeMonth[month - 1];
  if (month > 2 && year % 4 == 0) ++days;
  return days + day;
}

// Cuts one part out by position: in "20240315" the month begins at 4 and the day at 6. value is
// set even when the part is not numeric, so the caller must go by the result.
bool readPart(const Field &date, int32_t begin, int32_t length, int64_t *value) {
  if (date.length < begin + length) return false;
  Number number = readNumber(Field{date.text + begin, length, date.missingType});
  *value = number.value;
  return number.numeric;
}

// The day number of a date field, or false when it cannot be read as a date.
bool readDate(int16_t type, const Field &date, const CompareContext &context, int64_t *days) {
  int32_t yearLength = type == kDate8 ? 4 : 2;
  int64_t year, month, day;
  if (!readPart(date, 0, yearLength, &year) || !readPart(date, yearLength, 2, &month) ||
      !readPart(date, yearLength + 2, 2, &day) || month < 1 || month > 12) {
    return false;
  }
  if (type == kDate6) {
    // With a base of 2000 and a pivot of 30, year 25 becomes 2025 and year 85 becomes 1985; the
    // pivot year itself belongs to the base century.
    year += year <= context.centuryPivot ? context.centuryBase : context.centuryBase - 100;
  }
  *days = dayNumber(year, month, day);
  return true;
}

}  // namespace

Field datePart(int16_t type, const Field &value) { return firstCharacters(value, type == kDate8 ? 8 : 6); }

Score compareDate(int16_t type, const Field &caseValue, const Field &candidate,
                  const MatchDefinition &definition, const CompareContext &context) {
  Field caseDate = datePart(type, caseValue);
  Field candidateDate = datePart(type, candidate);
  if (uint8_t sides = missingSides(isMissing(caseDate), isMissing(candidateDate))) {
    return missingScore(definition, sides);
  }
  int64_t caseDays = 0, candidateDays = 0;
  bool caseRead = readDate(type, caseDate, context, &caseDays);
  bool candidateRead = readDate(type, candidateDate, context, &candidateDays);
  if (uint8_t sides = missingSides(!caseRead, !candidateRead)) return missingScore(definition, sides);

  WeightSet weights = weightsOf(definition);
  int64_t distance = caseDays >= candidateDays ? caseDays - candidateDays : candidateDays - caseDays;
  // The distance has no sign, so the flag tells tolerance which date is later; equal dates count
  // as the case date being later.
  return scored(interpolate(weights, distance, tolerance(definition, caseDays >= candidateDays)));
}

}  // namespace vorn
