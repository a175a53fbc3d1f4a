// Regional formats taken from Qt locales, and the display form they give.
#include <QtTest>

#include "convert/RegionalFormats.h"

using namespace marovel;

// Checks the conversion from a QLocale to date and time formats in two ways: fixed expectations
// for two named locales, then a round trip of one moment through the formats of every locale Qt
// lists.
class TestRegionalFormats : public QObject {
  Q_OBJECT
 private slots:
  void localesGiveTheirShortForms_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("en_US") << "en_US"
                           << "M/d/yy"
                           << "h:mm AP";
    QTest::newRow("en_GB") << "en_GB"
                           << "dd/MM/yyyy"
                           << "HH:mm";
  }
  void localesGiveTheirShortForms() {
    QFETCH(QString, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    const TRegionalFormats f = RegionalFormatsOf(QLocale(locale));
    QCOMPARE(QString::fromStdString(f.ShortDateFormat), date);
    QCOMPARE(QString::fromStdString(f.ShortTimeFormat), time);
  }

  void everyLocaleReadsBackWhatItShows() {
    TTimeContext context;
    context.Now = 40000.5;
    // The moment is chosen to expose mix-ups: day 28 cannot pass for a month, 14:02 reads as 2:02
    // if an AM/PM mark is lost, and zero seconds lose nothing in a format such as HH:mm.
    const TDateTimeZ value = ParseIso8601("2010-05-28T14:02:00+02:00", context);
    QVERIFY(value.Exists);
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
      const TRegionalFormats f = RegionalFormatsOf(locale);
      const std::string shown = FormatDisplayDateTime(value, f);
      const TDateTimeZ back = ParseDisplayDateTime(shown, f, context);
      // The offset +02:00 must come back as 120 minutes and the time exactly equal, without
      // tolerance. The first locale that fails ends the test, so the message names it with its
      // text.
      QVERIFY2(back.Exists && back.TimeZone == 120 && back.DateTime == value.DateTime,
               qPrintable(locale.name() + ": " + QString::fromStdString(shown)));
    }
  }
};

QTEST_MAIN(TestRegionalFormats)
#include "tst_regionalformats.moc"
