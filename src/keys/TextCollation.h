#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

//! When two texts are one key: the text as a column's collation weighs it. Every place that holds
//! key texts apart (the counts before a run, the staging pass, the run's guard, the comparison of
//! two rules' constants and ranges) turns a text into its key here, so that none of them keeps
//! apart what the server would call one key, or calls one what the server keeps apart.
namespace kestrova::textCollation
{

//! How a collation weighs a text.
enum class Weighing {
    Exact,      //!< by its characters as they stand (binary types, *_bin, a deterministic collation)
    GeneralCi,  //!< MariaDB's *_general_ci: one code point at a time, by the server's own weights
    AsciiCase,  //!< SQLite's NOCASE: A to Z as a to z, every other character as it stands
    Lower,      //!< PostgreSQL's citext: each character by its lower case
    CaseFolded, //!< without regard to case (a script's target whose collation is not known)
    Unicode,    //!< the Unicode collation algorithm at a strength, through ICU
    Weights,    //!< each character by the weights its server gives it, as read from the server
    Locale,     //!< ICU opened with a locale and its keywords, as the server opens it
};

//! The weights a server gives each character under one collation, as read from the server.
struct CharacterWeights;
//! The server's weights of whole texts.
class WholeTextWeights;

//! The strengths of the Unicode collation algorithm that a collation compares at.
enum class Strength {
    Primary = 1,   //!< base letters only: neither case nor accents count
    Secondary = 2, //!< base letters and accents: case does not count
    Tertiary = 3,  //!< base letters, accents and case
};

//! A collation as the program compares by it.
struct Rule {
    Weighing weighing = Weighing::Exact;
    //! Trailing blanks make no difference (the server pads the shorter text with blanks).
    bool padded = false;
    Strength strength = Strength::Tertiary;
    //! Every character past U+FFFF weighs the same (MariaDB's collations of the algorithm's
    //! version 4.0.0, which weigh them all as U+FFFD).
    bool beyondBmpAlike = false;
    bool operator==(const Rule &) const = default;
};

//! The servers whose collations the program knows by name.
enum class Server { None, MariaDB, PostgreSQL, SQLite };

//! A column's collation: the rule that two of its texts are compared by, with what it is called.
class TextCollation
{
public:
    //! Texts compared exactly as they stand.
    TextCollation();
    //! name: the collation compared by, as the server calls it, or a description of it; nearestTo:
    //! the collation that the column has, where the program does not know it and compares by the
    //! nearest one it knows.
    explicit TextCollation(Rule rule, QString name = {}, QString nearestTo = {});
    //! A collation weighed character by character as its server weighs it, and a text the
    //! characters' weights cannot answer by `whole`, the server asked, where it is given.
    TextCollation(std::shared_ptr<const CharacterWeights> weights, bool padded, QString name,
                  std::shared_ptr<const WholeTextWeights> whole = {});
    //! A collation that ICU opens with `locale` (a BCP 47 tag, or ICU's own form with keywords
    //! after '@'); empty where ICU does not know it.
    static std::optional<TextCollation> icu(const QString &locale, bool padded, QString name);

    //! The text as the collation compares it: two texts are one key where their keys are equal.
    QString keyOf(const QString &text) const;
    //! The same collation for a key that holds only the leading `length` characters of a text
    //! (MariaDB's prefix; bytes of a binary column's text as it is written): texts whose leading
    //! parts are one are one key.
    TextCollation leading(qint32 length) const;
    //! The leading characters (bytes of a binary column) a key holds of a text; 0: the whole text.
    qint32 leadingLength() const { return m_leading; }
    //! Its leading characters are counted in bytes: a binary column's.
    bool leadsByBytes() const;
    //! The part of the text the key holds: the whole text where it holds the whole.
    QString leadingOf(const QString &text) const;

    const Rule &rule() const { return m_rule; }
    const QString &name() const { return m_name; }
    const QString &nearestTo() const { return m_nearestTo; }
    //! Texts that differ only in the case of their letters are one key.
    bool ignoresCase() const;
    //! Texts that differ only in the accents of their letters are one key.
    bool ignoresAccents() const;
    bool ignoresTrailingBlanks() const { return m_rule.padded; }
    //! The character weighs as the blank that the collation pads texts with.
    bool weighsAsBlank(char32_t c) const;
    //! Where the program stood in for a collation it does not know: ", compared as N, the nearest
    //! collation known to the program to X", or why it compares as it does where it does not know
    //! which collation the column has; empty for a collation it knows.
    QString standIn() const;
    //! The same collation, standing in for one the program does not know: `why` is what standIn()
    //! then says.
    TextCollation standingIn(QString why) const;
    //! The same collation, standing in because asking the server failed: `why` names the question
    //! and the server's answer, and standIn() says it.
    TextCollation askFailed(QString why) const;
    //! A collation the server did not say how it weighs texts (`why`: which question failed and
    //! the server's words): texts are one key only where they are the same, as under any
    //! collation, and a key of its texts is the server's to check.
    static TextCollation notProven(QString name, QString why);
    //! Why the texts it holds apart are not proven apart: the question the server did not
    //! answer, and its words; empty where every text was weighed as the server weighs it.
    QString unproven() const;
    //! Some of the texts it compares are weighed by the server, asked while the run lasts.
    bool asksServer() const { return m_whole != nullptr; }
    //! Runs `weighing`, which takes the keys of texts under the collation; the texts it meets that
    //! the server weighs are then asked of it together, so that their keys are later known at once.
    void ahead(const std::function<void()> &weighing) const;
    //! Runs `weighing`, which takes the keys of texts under the collation, asking the server
    //! nothing: true where each text it met is one the collation weighs without asking, or whose
    //! weight the server gave before, so that the keys it took are the collation's.
    bool weighsKnown(const std::function<void()> &weighing) const;
    //! The first character of the text that the column's character set does not hold, as the
    //! weights read from the server tell; none where it holds them all. The server refuses a text
    //! with one, rather than store it as another character.
    std::optional<char32_t> notHeldIn(const QString &text) const;

    bool operator==(const TextCollation &other) const
    {
        return m_rule == other.m_rule && m_nearestTo == other.m_nearestTo && m_weights == other.m_weights &&
               m_collator == other.m_collator && m_leading == other.m_leading && m_notProven == other.m_notProven;
    }

private:
    //! The text's key under the collation, the whole text weighed.
    QString wholeKeyOf(const QString &text) const;

    Rule m_rule;
    qint32 m_leading = 0;
    QString m_name;
    QString m_nearestTo;
    QString m_standIn;
    QString m_askFailed;
    QString m_notProven;
    //! The ICU collator of a Unicode rule, shared by every collation of its strength.
    std::shared_ptr<const void> m_collator;
    std::shared_ptr<const CharacterWeights> m_weights;
    std::shared_ptr<const WholeTextWeights> m_whole;
};

//! The collation that a text column of a server compares by, from what the definition holds of it:
//! its collation's name (empty where none is stored) and its native type (citext, char, bpchar,
//! varbinary, ...), fixedWidth when the type is a text of fixed width. A column with neither
//! compares by targetDefault.
TextCollation collationOf(Server server, const QString &collation, const QString &nativeType, bool fixedWidth,
                          const TextCollation &targetDefault);

//! The collation a server gives a text column that names none (MariaDB: utf8mb4_general_ci;
//! PostgreSQL and SQLite: their characters as they stand).
TextCollation serverDefault(Server server);

//! The collations of one target's columns: its server's, or for a script or file the usual one of
//! the format's target, with each column's own where the definition holds it. A run keeps one, so
//! that each collation is chosen once, not per value.
class TargetCollations
{
public:
    //! Texts compared exactly as they stand, in every column.
    TargetCollations();
    //! A server's columns: their own collations, the server's default where none is stored.
    explicit TargetCollations(Server server);
    //! A target whose collations are not known by name: every column compares by usual, a column
    //! of fixed width (char(n)) by fixedWidth.
    TargetCollations(TextCollation usual, TextCollation fixedWidth);

    Server server() const { return m_server; }
    //! What the server itself says of a collation (its name, the column's native type and whether
    //! it is of fixed width), where it can be asked; empty where the program's own rule stands.
    using Asked = std::function<std::optional<TextCollation>(const QString &, const QString &, bool)>;
    //! Each collation a column names is asked of `asked` once, the first time a column names it;
    //! copies of these collations share what was asked.
    void askServer(Asked asked);
    //! What the connected server holds of a column whose definition holds no collation (a
    //! definition read before collations were kept): its collation as a definition stores it, and
    //! its native type where that decides (citext).
    struct ServerColumn {
        QString collation;
        QString nativeType;
        //! The question of its collation the server did not answer, as told: its texts are then
        //! one key only where they are the same, and its keys are the server's to check.
        QString notAnswered = {};
    };
    //! The columns asked of the server, by column id; a column of the definition that holds no
    //! collation and is not among them compares by the server's default, named as a stand-in.
    void takeServerColumns(QHash<long, ServerColumn> columns);
    //! The collation of a column by its id: as of(), and where the definition holds no collation,
    //! what the server was asked of it.
    const TextCollation &ofColumn(long columnId, const QString &collation, const QString &nativeType,
                                  bool fixedWidth) const;
    //! The collation of a column: collation and nativeType as the definition stores them (empty
    //! where it stores none), fixedWidth when its type is char(n).
    const TextCollation &of(const QString &collation, const QString &nativeType, bool fixedWidth) const;

private:
    Server m_server = Server::None;
    TextCollation m_usual;
    TextCollation m_fixedWidth;
    //! The collations of the columns that name their own, by what names them, shared by the
    //! copies a run hands to its judgement and its guard.
    struct Named {
        QHash<QString, TextCollation> collations;
        Asked asked;
    };
    std::shared_ptr<Named> m_named = std::make_shared<Named>();
    struct Columns {
        QHash<long, ServerColumn> asked;
        //! The server's default, for a column the definition and the server say nothing of.
        TextCollation unread;
        TextCollation unreadFixedWidth;
        //! Of the columns whose collation the server did not answer for.
        QHash<long, TextCollation> unanswered;
    };
    std::shared_ptr<const Columns> m_columns;
};

} // namespace kestrova::textCollation
