#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrova::textCollation
{

//! The weights a server gives each character under one collation, at each level the collation
//! compares at, as read from the server. A character's weights at a level are its share of the
//! level's part of a text's key; the parts follow each other, level by level.
struct CharacterWeights {
    //! The levels the collation compares at: 1 for most, up to 3 for those that count accents and
    //! case after the letters.
    int levels = 1;
    //! The code points read: the Basic Multilingual Plane, or also the plane after it where the
    //! collation weighs those characters one by one.
    char32_t read = 0x10000;
    //! Of each code point read and each level, where its weights start in `units`; one more entry
    //! closes the last. Entry (code point * levels + level).
    std::vector<quint32> starts;
    //! The weights, one byte a unit.
    std::vector<char16_t> units;
    //! A character past those read weighs as `beyond` where they all weigh alike; otherwise each
    //! weighs as itself at the first level and as `beyond` at the others.
    bool beyondAlike = true;
    std::vector<QString> beyond;
    //! The weights of the blank, by level, that trailing characters of a padded text are compared with.
    std::vector<QString> blank;
    //! Two or three letters that the collation weighs as one, with their weights by level.
    QHash<QString, std::vector<QString>> contractions;
    //! Letters that start a contraction.
    QString contractionStarts;
    //! Of each code point read, whether a text holding it is weighed whole by the server: a
    //! character that the collation may weigh with its neighbours (a combining mark, a follower of
    //! one of the algorithm's contractions, a vowel written before its consonant). Empty where no
    //! character is.
    std::vector<bool> weighedWhole;
    //! A character past those read is weighed whole by the server (each of them weighs otherwise).
    bool beyondWeighedWhole = false;
    //! Of each code point read, whether the server's comparisons part it from the characters the
    //! table weighs alike: it is weighed by its own code point. Empty where none is.
    std::vector<bool> ownWeight;
    //! Of each code point read, whether the column's character set holds it; empty where all are.
    //! One it does not hold is refused by the server, never stored as another character.
    std::vector<bool> held;
    //! Whether characters past those read are held.
    bool beyondHeld = true;

    bool weighsWhole(char32_t c) const
    {
        return c < read ? c < weighedWhole.size() && weighedWhole[c] : beyondWeighedWhole;
    }
    bool holds(char32_t c) const { return c < read ? held.empty() || held[c] : beyondHeld; }

    //! The weights of a code point read, at a level.
    QStringView at(char32_t c, int level) const
    {
        const size_t entry = size_t(c) * size_t(levels) + size_t(level);
        return {units.data() + starts[entry], qsizetype(starts[entry + 1] - starts[entry])};
    }
};

//! The server's weights of whole texts, as `CharacterWeights::at` gives a character's, level after
//! level, each level's apart from the next by the unit 0x100: asked of the server once per text
//! while the run lasts, and texts handed ahead asked together, many in one round trip.
class WholeTextWeights
{
public:
    //! The weights of each text by level, in the texts' order; none where the server did not answer,
    //! and then `refused` says which question failed and the server's words.
    using Ask = std::function<std::optional<std::vector<std::vector<QString>>>(const QStringList &, QString &refused)>;
    explicit WholeTextWeights(Ask ask) : m_ask(std::move(ask)) {}

    QString of(const QString &text) const
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_known.constFind(text);
        if (found != m_known.cend()) {
            return *found;
        }
        if (m_collecting) {
            if (!m_collected.contains(text)) {
                m_collected.insert(text);
                m_ahead << text;
            }
            return {};
        }
        askFor({text});
        return m_known.value(text);
    }

    //! Runs `weighing`, which weighs texts by the collation; the texts it meets that the server
    //! weighs are then asked together, a batch in one round trip.
    void ahead(const std::function<void()> &weighing) const
    {
        {
            const std::lock_guard lock(m_mutex);
            m_collecting = true;
        }
        weighing();
        const std::lock_guard lock(m_mutex);
        m_collecting = false;
        m_collected.clear();
        // The texts handed ahead are kept together: what would not fit beside them goes first.
        if (m_known.size() + m_ahead.size() > Kept) {
            m_known.clear();
        }
        for (qsizetype from = 0; from < m_ahead.size(); from += Batch) {
            askFor(m_ahead.mid(from, Batch));
        }
        m_ahead.clear();
    }

    //! What the server said where it did not weigh texts it was asked for, the first time; empty
    //! while it answered every ask. A text it did not weigh is one key only with the same text, so
    //! that a verdict of two texts apart then rests on nothing the server said.
    QString refused() const
    {
        const std::lock_guard lock(m_mutex);
        return m_refused;
    }

    //! Runs `weighing` as `ahead` does, asking nothing: whether every text it met that the server
    //! weighs is known, so that the weights it took are the server's.
    bool weighsKnown(const std::function<void()> &weighing) const
    {
        {
            const std::lock_guard lock(m_mutex);
            m_collecting = true;
        }
        weighing();
        const std::lock_guard lock(m_mutex);
        m_collecting = false;
        const bool known = m_ahead.isEmpty();
        m_collected.clear();
        m_ahead.clear();
        return known;
    }

    //! The texts asked together in one round trip.
    static constexpr qsizetype Batch = 100;
    //! The texts whose weights are kept while the run lasts.
    static constexpr qsizetype Kept = 100000;

private:
    //! Asks the server for the texts' weights and keeps them. A text the server did not weigh is
    //! kept as itself, apart from every weight: it is one key only with the same text.
    void askFor(const QStringList &texts) const
    {
        QString refused;
        const std::optional<std::vector<std::vector<QString>>> asked = m_ask(texts, refused);
        if (!asked && m_refused.isEmpty()) {
            m_refused = refused.isEmpty() ? QStringLiteral("the server did not weigh the texts") : refused;
        }
        if (m_known.size() + texts.size() > Kept) {
            m_known.clear();
        }
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (!asked || size_t(i) >= asked->size()) {
                m_known.insert(texts[i], QChar(char16_t(0xFFFF)) + texts[i]);
                continue;
            }
            const std::vector<QString> &levels = (*asked)[size_t(i)];
            QString key;
            for (size_t level = 0; level < levels.size(); ++level) {
                if (level > 0) {
                    key += QChar(char16_t(0x100));
                }
                key += levels[level];
            }
            m_known.insert(texts[i], key);
        }
    }

    Ask m_ask;
    mutable std::mutex m_mutex;
    mutable QHash<QString, QString> m_known;
    mutable bool m_collecting = false;
    mutable QSet<QString> m_collected;
    mutable QStringList m_ahead;
    mutable QString m_refused;
};

} // namespace kestrova::textCollation
