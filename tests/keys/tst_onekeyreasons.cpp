/*
 * Data-driven Qt tests pin down, word for word, the messages that explain why a collation holds
 * two values as one key, and how a value with characters that cannot be seen is quoted. Each _data
 * slot fills rows whose column names and types must match the QFETCH calls in the slot of the same
 * name. Each test slot builds a textCollation::TextCollation, either with collationOf or through
 * TargetCollations. It then passes that collation and the two values to keys::fWhyOneKey or
 * keys::fOneKeyExplained and compares the result with the expected text. keys::fQuotedValue is
 * checked alone, on one value.
 */
#include "generation/Dialect.h"
#include "keys/KeyAdvice.h"

#include <QtTest/QTest>

using namespace kestrova;
using namespace Qt::StringLiterals;
using textCollation::Server;

//! What a message says of two values that a collation holds as one key: what made this pair one,
//! with the collation's name, and what cannot be seen in a value by its code points.
class TestOneKeyReasons : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each _data slot before the slot of the same name, and then runs that slot once
    // for each row the _data slot added.
    void theReasonIsWhatMadeThePairOne_data();
    void theReasonIsWhatMadeThePairOne();
    void whatCannotBeSeenIsShownByItsCodePoints_data();
    void whatCannotBeSeenIsShownByItsCodePoints();
    void aCollationStoodInForIsNamed_data();
    void aCollationStoodInForIsNamed();
    void aKeyOfLeadingCharactersNamesWhatItLeavesOut_data();
    void aKeyOfLeadingCharactersNamesWhatItLeavesOut();
};

void TestOneKeyReasons::theReasonIsWhatMadeThePairOne_data()
{
    // The names and types given here must match the QFETCH lines in theReasonIsWhatMadeThePairOne,
    // or the fetch fails at run time.
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("explained");
    const QString general = u"utf8mb4_general_ci"_s;
    // Every expected reason begins with a blank and sits in parentheses, so a message can append
    // it straight after its own words.
    QTest::newRow("case") << general << u"abc"_s << u"ABC"_s
                          << u" (they differ only in case under utf8mb4_general_ci)"_s;
    QTest::newRow("an accent") << general << u"\u00c5sa"_s << u"Asa"_s
                               << u" (they differ only in an accent under utf8mb4_general_ci)"_s;
    QTest::newRow("case and an accent") << general << u"\u00c9t\u00e9"_s << u"ete"_s
                                        << u" (they differ only in case and an accent under utf8mb4_general_ci)"_s;
    QTest::newRow("a trailing blank") << general << u"K1"_s << u"K1 "_s
                                      << u" (they differ only in a trailing blank under utf8mb4_general_ci)"_s;
    // Characters past U+FFFF are named by their code points, the earlier value's first, in
    // upper-case hexadecimal.
    QTest::newRow("two emoji")
        << general << u"\U0001F600"_s << u"\U0001F680"_s
        << u" (they differ only in characters past U+FFFF (U+1F600, U+1F680) under utf8mb4_general_ci)"_s;
    // A mark past U+FFFF is named as a combining mark, not lumped with other characters past
    // U+FFFF.
    QTest::newRow("a mark past U+FFFF")
        << general << u"a\U0001E944"_s << u"a\U0001E94A"_s
        << u" (they differ only in combining marks (U+1E944, U+1E94A) under utf8mb4_general_ci)"_s;
    // What weighs nothing is named by what it is and where it stands, not taken for a blank.
    const QString unicode = u"utf8mb4_unicode_ci"_s;
    // utf8mb4_unicode_ci is compared as the root collation, so each of these rows ends in the same
    // long suffix; only what differs is passed in, for example "a trailing control character
    // (U+0001)".
    const auto underRoot = [](const QString &what) -> QString {
        return u" (they differ only in "_s + what +
               u" under utf8mb4_unicode_ci, compared as the Unicode collation algorithm's root collation, the "
               "nearest collation known to the program to utf8mb4_unicode_ci)"_s;
    };
    // Where the character that weighs nothing stands is part of the reason: "leading" here,
    // "trailing" below, and no place word for one inside the value.
    QTest::newRow("a leading byte order mark")
        << unicode << u"\ufeffK1"_s << u"K1"_s << underRoot(u"a leading format character (U+FEFF)"_s);
    QTest::newRow("a trailing control character")
        << unicode << u"K1"_s << u"K1\u0001"_s << underRoot(u"a trailing control character (U+0001)"_s);
    QTest::newRow("a variation selector inside")
        << unicode << u"a\u2764\ufe0fb"_s << u"a\u2764b"_s << underRoot(u"a variation selector (U+FE0F)"_s);
    QTest::newRow("two marks alone") << unicode << u"\u0301"_s << u"\u0300"_s
                                     << underRoot(u"combining marks (U+0301, U+0300)"_s);
    // Case and a format character that together made the pair one are named in a single reason,
    // joined by "and".
    QTest::newRow("case beside a format character")
        << unicode << u"\u200babc"_s << u"ABC"_s << underRoot(u"case and a leading format character (U+200B)"_s);
    QTest::newRow("a width") << general << u"\uff21"_s << u"A"_s
                             << u" (they differ only in a width under utf8mb4_general_ci)"_s;
    // A space character besides the blank is a space, whatever its width.
    const auto spaced = [&general](const char *name, char16_t space) {
        const QString point = u"U+"_s + QString::number(space, 16).toUpper().rightJustified(4, u'0');
        // Each row compares "a b" with the same text whose blank is replaced by the given space,
        // so a space character is the only difference.
        QTest::newRow(name) << general << u"a b"_s << u"a"_s + QChar(space) + u"b"_s
                            << u" (they differ only in a space character ("_s + point +
                                   u") under utf8mb4_general_ci)"_s;
    };
    spaced("a no-break space", u'\u00a0');
    spaced("an ogham space mark", u'\u1680');
    spaced("an en space", u'\u2002');
    spaced("a figure space", u'\u2007');
    spaced("a narrow no-break space", u'\u202f');
    spaced("a medium mathematical space", u'\u205f');
    spaced("an ideographic space", u'\u3000');
    // U+00A0 appears in both values but is named only once, beside U+3000.
    QTest::newRow("two space characters")
        << general << u"a\u00a0b c"_s << u"a\u3000b\u00a0c"_s
        << u" (they differ only in a space character (U+00A0, U+3000) under utf8mb4_general_ci)"_s;
    // A space character mixed with case gets no named reason; the message falls back to the
    // collation's own weights.
    QTest::newRow("a no-break space beside case")
        << general << u"a b"_s << u"A\u00a0b"_s << u" (by the weights of utf8mb4_general_ci)"_s;
    // ß against s fits none of the named kinds of difference, so only the collation's weights are
    // cited.
    QTest::newRow("the collation's own weights")
        << general << u"\u00df"_s << u"s"_s << u" (by the weights of utf8mb4_general_ci)"_s;
    // Identical values give an empty reason.
    QTest::newRow("the same text") << general << u"a"_s << u"a"_s << QString();
    // A collation compared as another one names both, with the one it is compared as in the
    // middle.
    QTest::newRow("a stand-in is named")
        << u"latin7_estonian_ci"_s << u"a"_s << u"A"_s
        << u" (they differ only in case under latin7_estonian_ci, compared as utf8mb4_general_ci, the nearest "
           "collation known to the program to latin7_estonian_ci)"_s;
}

void TestOneKeyReasons::theReasonIsWhatMadeThePairOne()
{
    QFETCH(QString, collation);
    QFETCH(QString, earlier);
    QFETCH(QString, repeated);
    QFETCH(QString, explained);
    // Builds the collation of a MariaDB varchar column of the given name, with MariaDB's default
    // as the fallback.
    const textCollation::TextCollation compared = textCollation::collationOf(
        Server::MariaDB, collation, u"varchar"_s, false, textCollation::serverDefault(Server::MariaDB));
    // QCOMPARE needs the exact text, blanks and parentheses included, and prints both strings when
    // they differ.
    QCOMPARE(keys::fWhyOneKey(earlier, repeated, compared), explained);
}

void TestOneKeyReasons::whatCannotBeSeenIsShownByItsCodePoints_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // A value with a character that cannot be seen keeps it inside the quotes and names its code
    // point after them.
    QTest::newRow("a no-break space") << u"a\u00a0b"_s << u"\"a\u00a0b\" (with U+00A0)"_s;
    QTest::newRow("a combining accent") << u"e\u0301"_s << u"\"e\u0301\" (with U+0301)"_s;
    QTest::newRow("a format character") << u"a\u200db"_s << u"\"a\u200db\" (with U+200D)"_s;
    QTest::newRow("an ideographic space") << u"K1\u3000"_s << u"\"K1\u3000\" (with U+3000)"_s;
    // An ordinary blank and letters, accented ones too, get only the quotes.
    QTest::newRow("a blank is seen") << u"K1 "_s << u"\"K1 \""_s;
    QTest::newRow("letters") << u"\u00c5sa"_s << u"\"\u00c5sa\""_s;
}

void TestOneKeyReasons::whatCannotBeSeenIsShownByItsCodePoints()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(keys::fQuotedValue(value), shown);
}

void TestOneKeyReasons::aCollationStoodInForIsNamed_data()
{
    // How the collation is had: "script" (a script's target, which is not asked), "model" (the
    // program's own rule for a MariaDB or PostgreSQL collation, the server not asked), "unread" (a
    // column of a connected MariaDB whose definition holds no collation and that the server did
    // not name).
    QTest::addColumn<QString>("had");
    // The server is held as an int and turned back into a Server at the fetch.
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("repeated");
    // The message's words after what made the two one: the check before the run says "under ...",
    // the guard "as one key under ...".
    QTest::addColumn<QString>("named");

    const int maria = int(Server::MariaDB);
    const int pg = int(Server::PostgreSQL);
    // Shared by the nearest lambda and the rows below, so every row spells the root collation the
    // same way.
    const QString root = u"the Unicode collation algorithm's root collation"_s;
    // For example, nearest(root, "utf8mb4_turkish_ci") gives "utf8mb4_turkish_ci, compared as the
    // Unicode collation algorithm's root collation, the nearest collation known to the program to
    // utf8mb4_turkish_ci".
    const auto nearest = [](const QString &comparedAs, const QString &collation) -> QString {
        return collation + u", compared as "_s + comparedAs + u", the nearest collation known to the program to "_s +
               collation;
    };
    // The server and collation of this row are not used: the script branch builds its collations
    // from a dialect, not from the server.
    QTest::newRow("a script's target") << u"script"_s << 0 << QString() << u"abc"_s << u"ABC"_s
                                       << u"the target's collation, as MS/SQL Server usually compares texts: a "
                                          "script's target is not asked"_s;
    QTest::newRow("a language's collation") << u"model"_s << maria << u"utf8mb4_turkish_ci"_s << u"abc"_s << u"ABC"_s
                                            << nearest(root, u"utf8mb4_turkish_ci"_s);
    QTest::newRow("a collation of the algorithm's 4.0.0") << u"model"_s << maria << u"utf8mb4_unicode_ci"_s << u"abc"_s
                                                          << u"ABC"_s << nearest(root, u"utf8mb4_unicode_ci"_s);
    QTest::newRow("a collation of the algorithm's 14.0.0")
        << u"model"_s << maria << u"utf8mb4_uca1400_ai_ci"_s << u"abc"_s << u"ABC"_s
        << nearest(root, u"utf8mb4_uca1400_ai_ci"_s);
    // A character set the program does not know is compared as utf8mb4_general_ci, not as the root
    // collation.
    QTest::newRow("a character set the program does not know")
        << u"model"_s << maria << u"koi8r_general_ci"_s << u"abc"_s << u"ABC"_s
        << nearest(u"utf8mb4_general_ci"_s, u"koi8r_general_ci"_s);
    // A keyword beside the strength leads the program to the root collation, while the strength
    // alone, below, is compared as named.
    QTest::newRow("a nondeterministic collation with keywords of its own")
        << u"model"_s << pg << u"und-u-ka-shifted-ks-level2"_s << u"abc"_s << u"ABC"_s
        << nearest(root, u"und-u-ka-shifted-ks-level2"_s);
    // An empty collation stands for a column whose definition holds none.
    QTest::newRow("a column read before collations were kept")
        << u"unread"_s << maria << QString() << u"abc"_s << u"ABC"_s
        << u"utf8mb4_general_ci, the server's default, which stands in for the column's own collation: the "
           "definition holds none, and reading the definition again gives it"_s;
    // Where the program compares as the server does, the message is as short as before.
    QTest::newRow("MariaDB's general_ci")
        << u"model"_s << maria << u"utf8mb4_general_ci"_s << u"abc"_s << u"ABC"_s << u"utf8mb4_general_ci"_s;
    // Here the message carries the bare name, since the program compares as the server does.
    QTest::newRow("a nondeterministic collation at a strength")
        << u"model"_s << pg << u"und-u-ks-level2"_s << u"abc"_s << u"ABC"_s << u"und-u-ks-level2"_s;
}

//! A verdict that rests on a collation the program cannot weigh exactly names it as a stand-in,
//! before the run and in the guard alike.
void TestOneKeyReasons::aCollationStoodInForIsNamed()
{
    QFETCH(QString, had);
    QFETCH(int, server);
    QFETCH(QString, collation);
    QFETCH(QString, earlier);
    QFETCH(QString, repeated);
    QFETCH(QString, named);
    const auto kind = Server(server);
    // A script's target takes its collations from the MS SQL Server dialect, with nullptr as the
    // second argument; any other row takes them from the server kind.
    textCollation::TargetCollations target =
        had == u"script"_s
            ? modSQLWriters::fTargetCollations(modSQLWriters::dialectOf(modSQLWriters::Format::MSSQLServer), nullptr)
            : textCollation::TargetCollations(kind);
    // Taking an empty set of server columns gives a target that read the server and was told of no
    // column collation, so the server's default is used.
    if (had == u"unread"_s) {
        target.takeServerColumns({});
    }
    // Only a reference is taken, so the collation is not copied.
    const textCollation::TextCollation &compared = target.ofColumn(7, collation, {}, false);
    // Every row compares abc with ABC, so case is always what made them one; the two functions
    // differ only in the words around the shared named text.
    QCOMPARE(keys::fWhyOneKey(earlier, repeated, compared), u" (they differ only in case under "_s + named + u")"_s);
    QCOMPARE(keys::fOneKeyExplained(earlier, repeated, compared),
             u" (the target holds texts that differ only in case as one key under "_s + named + u")"_s);
}

void TestOneKeyReasons::aKeyOfLeadingCharactersNamesWhatItLeavesOut_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("explained");
    // The two values first differ at the sixth character, past the five the key keeps.
    QTest::newRow("what follows")
        << u"abcdef"_s << u"abcdeg"_s
        << u" (the target holds texts that differ only in what follows their first 5 characters (the key leaves it "
           "out) as one key under utf8mb4_general_ci)"_s;
    // Case within the first five characters is named as well as what follows them.
    QTest::newRow("case within, and what follows")
        << u"abcdef"_s << u"ABCDEg"_s
        << u" (the target holds texts that differ only in case and what follows their first 5 characters (the key "
           "leaves it out) as one key under utf8mb4_general_ci)"_s;
}

void TestOneKeyReasons::aKeyOfLeadingCharactersNamesWhatItLeavesOut()
{
    QFETCH(QString, earlier);
    QFETCH(QString, repeated);
    QFETCH(QString, explained);
    // leading(5) gives a collation whose key keeps only the first five characters.
    const textCollation::TextCollation compared =
        textCollation::collationOf(Server::MariaDB, u"utf8mb4_general_ci"_s, u"varchar"_s, false,
                                   textCollation::serverDefault(Server::MariaDB))
            .leading(5);
    QCOMPARE(keys::fOneKeyExplained(earlier, repeated, compared), explained);
}

// QTEST_GUILESS_MAIN supplies main without a GUI application. The class is declared with Q_OBJECT
// in this .cpp file, so the include of its moc output is needed after it.
QTEST_GUILESS_MAIN(TestOneKeyReasons)
#include "tst_onekeyreasons.moc"
