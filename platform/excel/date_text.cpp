/*
 * Formats a serial day number through the date and time tokens of a format section. dateTimeText
 * first scans the tokens for AM/PM and for a point after a seconds code, which fixes how finely
 * the time is rounded. It then splits the rounded serial into a calendar day and a time of day
 * held in a Moment. Each token is then written out: codeText turns a date or time code into text,
 * and isMinute decides whether an m code means months or minutes.
 */
#include "date_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace excel_server {

namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Days between the two systems' serial 0.
constexpr long long kDays1900To1904 = 1462;
// 1 January 10000 in the 1900 system: the first day no date format shows.
constexpr double kYear10000 = 2958466;

struct CalendarDay {
    int year;
    unsigned month;  // 1-12
    unsigned day;
    unsigned weekday;  // 0 Sunday
};

CalendarDay calendarDay(long long days, bool dates1904) {
    using namespace std::chrono;
    // Weekdays are always counted in the 1900 system, whichever system the workbook uses.
    const long long serial1900 = dates1904 ? days + kDays1900To1904 : days;
    // The 1900 system's serial 1 is a Sunday, a day early before its 29 February.
    const auto weekday = static_cast<unsigned>((serial1900 + 6) % 7);
    // Up to serial 60 the 1900 days are counted by hand: 0 to 31 are January (0 being "0
    // January"), 32 to 59 are 1 to 28 February, and 60 is the 29 February the calendar lacks.
    if (!dates1904 && days <= 60) {
        if (days == 60) return {1900, 2, 29, weekday};
        if (days > 31) return {1900, 2, static_cast<unsigned>(days - 31), weekday};
        return {1900, 1, static_cast<unsigned>(days), weekday};
    }
    // From serial 61 on, counting from 30 December 1899 absorbs that extra day: 61 is 1 March
    // 1900.
    const sys_days epoch = dates1904 ? sys_days(year(1904) / January / 1) : sys_days(year(1899) / December / 30);
    const year_month_day date{epoch + std::chrono::days(days)};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
            weekday};
}

std::string padded(long long n, std::size_t width) {
    std::string digits = std::to_string(n);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

bool isHourCode(const std::string& code) { return code[0] == 'h' || code.starts_with("[h"); }
bool isSecondCode(const std::string& code) { return code[0] == 's' || code.starts_with("[s"); }
bool isAmPm(const std::string& code) { return code.find('/') != std::string::npos; }

// Whether the "m" or "mm" at `index` means minutes: it follows an hour or comes before a second.
bool isMinute(const std::vector<Token>& tokens, std::size_t index) {
    // Three or more m's name a month.
    if (tokens[index].text.size() > 2) return false;
    // Looks back to the nearest date or time code, skipping AM/PM: an hour there makes this
    // minutes, and anything else ends the look back. It then looks forward to the next such code,
    // which makes minutes only if it is a second. "h:mm" and "mm:ss" give minutes; "mm/dd" gives
    // the month.
    for (std::size_t i = index; i-- > 0;) {
        if (tokens[i].code != Code::DateTime || isAmPm(tokens[i].text)) continue;
        if (isHourCode(tokens[i].text)) return true;
        break;
    }
    for (std::size_t i = index + 1; i < tokens.size(); ++i) {
        if (tokens[i].code != Code::DateTime || isAmPm(tokens[i].text)) continue;
        return isSecondCode(tokens[i].text);
    }
    return false;
}

// A moment split for its codes.
struct Moment {
    CalendarDay date;
    long long days;  // whole days, for elapsed time
    long long seconds;  // of the day
    long long subsecond;  // in the shown fraction of a second
    bool twelveHour;
};

std::string codeText(const std::vector<Token>& tokens, std::size_t index, const Moment& m) {
    const std::string& code = tokens[index].text;
    const std::size_t n = code.size();
    const long long hour = m.seconds / 3600, minute = m.seconds / 60 % 60, second = m.seconds % 60;
    if (code[0] == '[') {
        // The brackets are left out of the width, so "[hh]" pads to 2 digits. Elapsed codes
        // include whole days: 1.5 under [h] gives 24 + 12 = 36.
        const std::size_t width = n - 2;
        if (code[1] == 'h') return padded(m.days * 24 + hour, width);
        if (code[1] == 'm') return padded(m.days * 1440 + m.seconds / 60, width);
        return padded(m.days * 86400 + m.seconds, width);
    }
    if (isAmPm(code)) {  // in the case the format writes it: "AM/PM", "am/pm", "A/P", "a/p"
        // The two halves around the slash: "AM/PM" gives "AM" or "PM" and "A/P" gives "A" or "P",
        // in the format's own case.
        const std::size_t half = n / 2;
        return hour < 12 ? code.substr(0, half) : code.substr(half + 1);
    }
    switch (code[0]) {
    // "y" and "yy" give two digits; three or more y's give four.
    case 'y': return n <= 2 ? padded(m.date.year % 100, 2) : padded(m.date.year, 4);
    case 'm': {
        if (isMinute(tokens, index)) return padded(minute, n);
        const std::string name = kMonths[m.date.month - 1];
        // m and mm give the number, mmm the abbreviation and mmmmm the first letter; mmmm, or six
        // or more m's, give the full name.
        if (n <= 2) return padded(m.date.month, n);
        if (n == 3) return name.substr(0, 3);
        if (n == 5) return name.substr(0, 1);
        return name;
    }
    case 'd':
        if (n <= 2) return padded(m.date.day, n);
        return n == 3 ? std::string(kWeekdays[m.date.weekday]).substr(0, 3) : kWeekdays[m.date.weekday];
    case 'h': {
        long long shown = hour;
        // Under AM/PM, hours 0 and 12 both show as 12.
        if (m.twelveHour) shown = hour % 12 == 0 ? 12 : hour % 12;
        return padded(shown, std::min<std::size_t>(n, 2));
    }
    // Any other code reaching here is a seconds code; its width is capped at 2.
    default: return padded(second, std::min<std::size_t>(n, 2));
    }
}

}  // namespace

std::optional<std::string> dateTimeText(const FormatSection& section, double serial, bool dates1904) {
    const std::vector<Token>& tokens = section.tokens;
    // "ss.00": the point after a second and the zeros after it show a fraction of a second.
    std::size_t fractionAt = tokens.size();
    int decimals = 0;
    bool twelveHour = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].code == Code::DateTime && isAmPm(tokens[i].text)) twelveHour = true;
        const bool afterSecond = i > 0 && tokens[i - 1].code == Code::DateTime && isSecondCode(tokens[i - 1].text);
        // Only the first point after a second counts, and up to three "0" digits after it set the
        // decimals: "ss.00" gives 2, so the time is kept in hundredths of a second.
        if (tokens[i].code == Code::Point && afterSecond && fractionAt == tokens.size()) {
            fractionAt = i;
            for (std::size_t j = i + 1; decimals < 3 && j < tokens.size(); ++j, ++decimals)
                if (tokens[j].code != Code::Digit || tokens[j].text != "0") break;
        }
    }
    constexpr long long kUnitsPerSecond[] = {1, 10, 100, 1000};  // by shown decimals
    const long long unitsPerSecond = kUnitsPerSecond[decimals];
    const long long unitsPerDay = 86400 * unitsPerSecond;
    double whole = std::floor(serial);
    // The time 23:59:59.6 with no decimals is 86399.6 seconds; it rounds to 86400 and carries into
    // the next day with units 0.
    auto units = static_cast<long long>(std::round((serial - whole) * static_cast<double>(unitsPerDay)));
    if (units >= unitsPerDay) {
        whole += 1;
        units -= unitsPerDay;
    }
    // The limit moves back by the 1462 days between the systems, so both stop at 1 January 10000.
    if (whole >= (dates1904 ? kYear10000 - kDays1900To1904 : kYear10000)) return std::nullopt;
    const auto days = static_cast<long long>(whole);
    const Moment moment{calendarDay(days, dates1904), days, units / unitsPerSecond, units % unitsPerSecond,
                        twelveHour};

    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.code) {
        case Code::DateTime: out += codeText(tokens, i, moment); break;
        case Code::Point:
            out += '.';
            if (i == fractionAt) {
                out += padded(moment.subsecond, static_cast<std::size_t>(decimals));
                // The decimal zeros are already written as the fraction, so their tokens are
                // skipped.
                i += static_cast<std::size_t>(decimals);
            }
            break;
        case Code::Comma: out += ','; break;
        case Code::Slash: out += '/'; break;
        case Code::Exponent: out += "E" + t.text; break;
        case Code::Literal:
        case Code::Digit:
        case Code::Denominator: out += t.text; break;
        case Code::Percent:  // its sign is a literal of its own
        case Code::General:
        case Code::TextAt: break;
        }
    }
    return out;
}

}  // namespace excel_server
