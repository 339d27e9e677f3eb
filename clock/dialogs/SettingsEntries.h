#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pyon {

// The rules of the settings dialog's text boxes and value labels, apart from the widgets.

// The numeric value of a text: its leading number (blanks before it skipped, an optional
// sign, digits, an optional fraction); 0 when the text holds none. Fullwidth digits count
// as digits, as the dialog's own messages write them ("０～２３").
double leadingNumber(const QString& text);

// The whole number an hour or minute box stands for: its leading number with the fraction
// dropped, so that 7.5 is hour 7 and AlarmTime always keeps its four characters.
double wholeEntry(const QString& text);

// A number right-aligned in two characters, padded with a blank (7 gives " 7").
QByteArray alarmHalf(int value);

// What the hour and minute boxes show for an AlarmTime: the first two characters as they
// stand (" 9"), and the value of the last two with two digits ("05").
QString openingHour(const QByteArray& AlarmTime);
QString openingMinute(const QByteArray& AlarmTime);

struct EntryProblem {
    QString text;
    QString title;
};

// The four checks of a save, in their order; the first that fails, or nothing.
// A box holding nothing but blanks counts as empty.
std::optional<EntryProblem> checkAlarmEntries(const QString& hour, const QString& minute,
                                              bool alarmUsed);

// The AlarmTime of entries that passed the checks: always four characters.
QByteArray alarmTimeFrom(const QString& hour, const QString& minute);

// Rounding to the nearest whole number, halves to the even neighbour (3.5 gives 4,
// 2.5 gives 2).
double roundHalfEven(double value);

}  // namespace pyon
