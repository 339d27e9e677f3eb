/*
 * Turns the text of the hour and minute boxes into the four-character AlarmTime and back. Both the
 * checks and the conversion read a box through wholeEntry, so what passes the range check is the
 * number that gets stored. Call checkAlarmEntries before alarmTimeFrom, which checks nothing
 * itself. The functions keep no state.
 */
#include "dialogs/SettingsEntries.h"

#include <QCoreApplication>
#include <cmath>

#include "dialogs/DialogLook.h"

namespace pyon {

namespace {

// 0 to 9 for an ASCII or a fullwidth digit, -1 for anything else.
int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'０' && u <= u'９') return u - u'０';
    return -1;
}

bool isBlankOnly(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

double leadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace()) ++i;
    double sign = 1;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-') sign = -1;
        ++i;
    }
    // Digits gather in a double: 300 of them make a huge number or infinity, both of which
    // the range checks turn away, never an overflow.
    double value = 0;
    while (i < n && digitValue(text[i]) >= 0) value = value * 10 + digitValue(text[i++]);
    // The point needs no digit before it: ".5" gives 0.5, and "7." stays 7.
    if (i < n && (text[i] == u'.' || text[i] == u'．')) {
        ++i;
        double scale = 0.1;
        for (; i < n && digitValue(text[i]) >= 0; ++i, scale /= 10)
            value += digitValue(text[i]) * scale;
    }
    return sign * value;
}

// Adding 0.0 turns a negative zero into a plain one: "-0.5" truncates to -0.0 and comes out as 0.
double wholeEntry(const QString& text) { return std::trunc(leadingNumber(text)) + 0.0; }

QByteArray alarmHalf(int value) { return QByteArray::number(value).rightJustified(2, ' '); }

QString openingHour(const QByteArray& AlarmTime) { return shiftJisText(AlarmTime.left(2)); }

// Reading the number first drops the padding blank, so " 5" is shown as "05".
QString openingMinute(const QByteArray& AlarmTime) {
    const double minute = wholeEntry(shiftJisText(AlarmTime.right(2)));
    return QStringLiteral("%1").arg(qint64(minute), 2, 10, QChar(u'0'));
}

std::optional<EntryProblem> checkAlarmEntries(const QString& hour, const QString& minute,
                                              bool alarmUsed) {
    const QString hourTitle =
        QCoreApplication::translate("pyon::SettingsEntries", "時間がおかしいよ");
    const QString minuteTitle =
        QCoreApplication::translate("pyon::SettingsEntries", "分がおかしいよ");
    // Only a used alarm needs an entry; otherwise a blank box reads as 0 and passes the range
    // check below.
    if (alarmUsed && isBlankOnly(hour))
        return EntryProblem{
            QCoreApplication::translate("pyon::SettingsEntries",
                                        "アラームを使う事になってるのに時間が入っていないよ"),
            hourTitle};
    const double h = wholeEntry(hour);
    // This runs even when the alarm is unused. An infinite value from a very long entry fails
    // here, before alarmTimeFrom casts to int.
    if (!(h >= 0 && h <= 23))
        return EntryProblem{
            QCoreApplication::translate("pyon::SettingsEntries", "時間は０～２３の範囲にしてね"),
            hourTitle};
    if (alarmUsed && isBlankOnly(minute))
        return EntryProblem{
            QCoreApplication::translate("pyon::SettingsEntries",
                                        "アラームを使う事になってるのに分が入っていないよ"),
            minuteTitle};
    const double m = wholeEntry(minute);
    if (!(m >= 0 && m <= 59))
        return EntryProblem{
            QCoreApplication::translate("pyon::SettingsEntries", "時間は０～５９の範囲にしてね"),
            minuteTitle};
    return std::nullopt;
}

// "7.5" and "05" give " 7 5": both halves are padded with a blank, not a zero.
QByteArray alarmTimeFrom(const QString& hour, const QString& minute) {
    return alarmHalf(int(wholeEntry(hour))) + alarmHalf(int(wholeEntry(minute)));
}

// nearbyint follows the current floating-point rounding mode; halves go to even under the default
// one.
double roundHalfEven(double value) { return std::nearbyint(value); }

}  // namespace pyon
