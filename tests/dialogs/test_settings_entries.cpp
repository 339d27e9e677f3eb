// The rules of the settings dialog's boxes: the value of a typed text and the rounding of
// the stroke count.
#include <QtTest>

#include "dialogs/SettingsEntries.h"

using namespace pyon;

// A column of the current data row, for use inside an expression.
template <typename T>
T Fetched(const char* column) {
    // The type id lets Qt check T against the type given to addColumn. A mismatch aborts the run
    // instead of reading the cell as the wrong type.
    return *static_cast<T*>(QTest::qData(column, qMetaTypeId<T>()));
}

class SettingsEntriesTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt pairs this with leadingNumber() by the _data suffix and runs that slot once for each row.
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("digits") << "23" << 23.0;
        QTest::newRow("leading blank") << " 9" << 9.0;
        QTest::newRow("leading zero") << "07" << 7.0;
        QTest::newRow("minus") << "-1" << -1.0;
        QTest::newRow("plus") << "+4" << 4.0;
        QTest::newRow("fraction") << "7.5" << 7.5;
        QTest::newRow("fraction alone") << ".5" << 0.5;
        QTest::newRow("letters after") << "12ab" << 12.0;
        QTest::newRow("letters") << "ab" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        // One sign may lead. Here the second stops the reading before a digit is reached, so the
        // value is 0.
        QTest::newRow("two signs") << "+-3" << 0.0;
        QTest::newRow("blank inside ends it") << "1 2" << 1.0;
        QTest::newRow("fullwidth") << "２３" << 23.0;
        QTest::newRow("fullwidth point") << "７．５" << 7.5;
        // U+0663 is the Arabic-Indic three. Unicode counts it as a digit, so a general digit test
        // would give 3 here.
        QTest::newRow("other digits are not digits") << "\u0663" << 0.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        // The slot's own name hides the function under test, so the pyon:: prefix is needed.
        QCOMPARE(pyon::leadingNumber(text), Fetched<double>("value"));
    }

    void hugeNumbersStayOutOfRange() {
        // 400 nines exceed the largest double, about 1.8e308. Only being above 23 matters, so
        // infinity passes too.
        QVERIFY(pyon::leadingNumber(QString(400, u'9')) > 23);
        QCOMPARE(pyon::checkAlarmEntries(QString(400, u'9'), "0", true)->text,
                 QStringLiteral("時間は０～２３の範囲にしてね"));
    }

    // Halves go to the even neighbour: 2.5 gives 2, where rounding away from zero would give 3.
    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("3.5") << 3.5 << 4.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1000.5") << 1000.5 << 1000.0;
        QTest::newRow("10") << 10.0 << 10.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
    }
    void roundHalfEven() {
        QCOMPARE(pyon::roundHalfEven(Fetched<double>("value")), Fetched<double>("rounded"));
    }

    void alarmTimeHalves_data() {
        QTest::addColumn<QByteArray>("AlarmTime");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::newRow("blank-padded") << QByteArray(" 930") << " 9"
                                      << "30";
        // The first two bytes are the hour and the last two the minute. The hour keeps its blank,
        // but " 5" becomes "05".
        QTest::newRow("both padded") << QByteArray(" 9 5") << " 9"
                                     << "05";
        QTest::newRow("noon") << QByteArray("1200") << "12"
                              << "00";
        QTest::newRow("empty") << QByteArray("") << ""
                               << "00";
        // An unreadable hour is passed through as text, while an unreadable minute becomes "00".
        QTest::newRow("letters") << QByteArray("abcd") << "ab"
                                 << "00";
    }
    void alarmTimeHalves() {
        // QFETCH looks the column up by the variable's name, so the two must match.
        QFETCH(QByteArray, AlarmTime);
        QCOMPARE(pyon::openingHour(AlarmTime), Fetched<QString>("hour"));
        QCOMPARE(pyon::openingMinute(AlarmTime), Fetched<QString>("minute"));
    }
};

QTEST_MAIN(SettingsEntriesTest)
#include "test_settings_entries.moc"
