#include "shell/modEditPatterns.h"

#include <QLocale>
#include <QtTest>

using namespace kestrova::modEditPatterns;

class tst_EditPatterns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void display_data();
    void display();
    void format_data();
    void format();

private:
    // Locale in force before the run, kept by initTestCase so cleanupTestCase can put it back.
    QLocale m_previousLocale;
};

void tst_EditPatterns::initTestCase()
{
    // Month and day names follow the locale: the expected names below are English.
    m_previousLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_EditPatterns::cleanupTestCase()
{
    QLocale::setDefault(m_previousLocale);
}

void tst_EditPatterns::display_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("display");
    // A group not in the table, such as Q001, adds nothing. So does a group in the wrong case,
    // such as y001. A trailing group shorter than four characters is dropped, such as the C0 at
    // the end or the whole of Y00.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("default date") << "Y001C002M001C002D001"
                                  << "YYYY-MM-DD";
    QTest::newRow("default time") << "H001C009I001C009S001"
                                  << "HH:MI:SS";
    QTest::newRow("default timestamp") << "Y001C002M001C002D001C002H001C003I001C003S001C003N001"
                                       << "YYYY-MM-DD-HH.MI.SS.NNNNNN";
    QTest::newRow("every code") << "Y001Y002M001M002D001D002H001I001S001N001"
                                   "C001C002C003C004C005C006C007C008C009"
                                << "YYYYYYMMMMMDDDDDHHMISSNNNNNN/-.,; _\\:";
    QTest::newRow("unknown group") << "Y001Q001D001"
                                   << "YYYYDD";
    QTest::newRow("codes are case-sensitive") << "y001Y001"
                                              << "YYYY";
    QTest::newRow("incomplete last group") << "Y001C0"
                                           << "YYYY";
    QTest::newRow("shorter than a code") << "Y00"
                                         << "";
}

void tst_EditPatterns::display()
{
    QFETCH(QString, pattern);
    // Seeded with text so the empty rows prove the output is replaced, not appended to.
    QString display = QStringLiteral("previous text");
    EditPatternToDisplay(pattern, display);
    QTEST(display, "display");
}

void tst_EditPatterns::format_data()
{
    // kind says how value is read: D for a date, T for a time, S for a timestamp. The X row shows
    // that any other letter fills no field.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("formatted");

    // This timestamp has a dash between date and time, while the default-timestamp row uses a
    // blank there, so both forms are read.
    const QString timestamp = QStringLiteral("2001-07-06-15:26:01.123456");
    QTest::newRow("empty pattern") << "D"
                                   << "2000-01-31"
                                   << ""
                                   << "";
    QTest::newRow("default date") << "D"
                                  << "2000-01-31"
                                  << "Y001C002M001C002D001"
                                  << "2000-01-31";
    QTest::newRow("day name") << "D"
                              << "2000-01-31"
                              << "D002"
                              << "Mon";
    QTest::newRow("month name") << "D"
                                << "2000-01-31"
                                << "M002C006D001C004C006Y001"
                                << "Jan 31, 2000";
    QTest::newRow("two-digit year") << "D"
                                    << "2000-01-31"
                                    << "Y002C001M001C001D001"
                                    << "00/01/31";
    QTest::newRow("separators") << "D"
                                << "2000-01-31"
                                << "D001C003M001C005C007C008Y001"
                                << "31.01;_\\2000";
    // A date spelled out in the locale's words is read too, while 31st of Jan below is not.
    QTest::newRow("date in the locale's words") << "D"
                                                << "Monday, January 31, 2000"
                                                << "Y001C002M001C002D001"
                                                << "2000-01-31";
    // Fields that cannot be filled add nothing, but separator groups still appear. Here Y001 and
    // M001 vanish and only C002's dash is left. The same rule gives -15 for a date field on a
    // time, and drops N001 on a plain date.
    QTest::newRow("unreadable date") << "D"
                                     << "31st of Jan"
                                     << "Y001C002M001"
                                     << "-";
    QTest::newRow("time") << "T"
                          << "15:26:01"
                          << "H001C009I001C009S001"
                          << "15:26:01";
    // 24:00:00 keeps hour 24 instead of rolling over to 00.
    QTest::newRow("end of day") << "T"
                                << "24:00:00"
                                << "H001I001S001"
                                << "240000";
    QTest::newRow("time has no date") << "T"
                                      << "15:26:01"
                                      << "Y001C002H001"
                                      << "-15";
    QTest::newRow("timestamp time and fraction") << "S" << timestamp << "H001C009I001C009S001C003N001"
                                                 << "15:26:01.123456";
    QTest::newRow("default timestamp") << "S"
                                       << "2001-07-06 15:26:01.123456"
                                       << "Y001C002M001C002D001C002H001C003I001C003S001C003N001"
                                       << "2001-07-06-15.26.01.123456";
    // A two-digit fraction is padded on the right with blanks to the six places N001 shows. So .12
    // becomes 12 and four blanks between the colons.
    QTest::newRow("short fraction is padded") << "S"
                                              << "2001-07-06 15:26:01.12"
                                              << "C009N001C009"
                                              << ":12    :";
    QTest::newRow("date has no fraction") << "D"
                                          << "2000-01-31"
                                          << "D001N001"
                                          << "31";
    QTest::newRow("unknown kind") << "X"
                                  << "2000-01-31"
                                  << "Y001C002N001"
                                  << "-";
    // An unknown group is skipped and the groups after it still format.
    QTest::newRow("unknown group") << "D"
                                   << "2000-01-31"
                                   << "Q001Y001"
                                   << "2000";
}

void tst_EditPatterns::format()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QTEST(fEditPatternToFormat(kind, value, pattern), "formatted");
}

QTEST_GUILESS_MAIN(tst_EditPatterns)
#include "tst_editpatterns.moc"
