/*
 * Reads a column's value source apart from the run, so that values the run will meet later can be
 * weighed now. readAhead builds a scratch RunState holding only a few of the run's fields, and
 * ReadingApart installs a SilentUi that swallows message boxes and notes that one came. Lent moves
 * the run's SourceData into the scratch state and back. Values are then made one row at a time,
 * stopping at the first refusal or exception. keyWeighedAhead runs readAhead inside
 * collation.ahead, so the server is asked for many texts' weights together.
 */
#include "generation/ReadingApart.h"

#include "generation/ValueSourceReading.h"
#include "generation/modColumnValues.h"
#include "keys/KeySameness.h"
#include "shell/modKestrova.h"

#include <cstdlib>
#include <utility>

namespace kestrova::modValueSources
{

using namespace Qt::StringLiterals;
using modGenerateData::ColumnRule;
using modGenerateData::isCode;
using modGenerateData::RunState;

//! Holds back every message box and notes that one came; everything else goes to the service shown.
class SilentUi : public UiService
{
public:
    explicit SilentUi(UiService &shown) : m_shown(shown) {}

    // Sets the flag that refused() reports and answers with safeAnswer's choice for these buttons,
    // without showing anything.
    MsgAnswer msgBox(const QString &, MsgButtons buttons, MsgIcon, const QString &) override
    {
        m_spoke = true;
        return safeAnswer(buttons);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        return m_shown.inputBox(prompt, title, defaultText);
    }
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        return m_shown.openFileName(title, folder, filter);
    }
    QString saveFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        return m_shown.saveFileName(title, folder, filter);
    }
    QString folderName(const QString &title, const QString &folder) override
    {
        return m_shown.folderName(title, folder);
    }
    int execDialog(QDialog &dialog) override { return m_shown.execDialog(dialog); }
    bool printDocument(const PrintJob &job) override { return m_shown.printDocument(job); }
    void setBusy(bool busy) override { m_shown.setBusy(busy); }
    [[noreturn]] void endProgram(int code) override
    {
        m_shown.endProgram(code);
        std::abort(); // the service shown never comes back
    }

    bool spoke() const { return m_spoke; }

private:
    UiService &m_shown;
    bool m_spoke = false;
};

// Members initialize in declaration order. m_silent wraps the current service before install takes
// ownership of it, and m_shown keeps the service that install hands back, which the SilentUi's
// reference needs alive.
ReadingApart::ReadingApart(RunState &made)
    : m_run(made), m_endOfValues(modKestrova::gEndOfValues), m_silent(new SilentUi(UiService::instance())),
      m_shown(UiService::install(std::unique_ptr<UiService>(m_silent)))
{
}

// Drops the made state's hold on its source and sources, restores the end of values saved at
// construction, and reinstalls the service that was shown before.
ReadingApart::~ReadingApart()
{
    forgetSource(m_run, nullptr);
    m_run.sources.reset();
    modKestrova::gEndOfValues = m_endOfValues;
    UiService::install(std::move(m_shown));
}

bool ReadingApart::refused() const
{
    return m_silent->spoke();
}

namespace
{

//! The run's data of a source, lent to a reading apart and given back whatever happens.
class Lent
{
public:
    // After the swap the owner holds no data until the destructor swaps back, so the data returns
    // even when the reading throws.
    Lent(std::unique_ptr<SourceData> &owner, std::unique_ptr<SourceData> &borrower)
        : m_owner(owner), m_borrower(borrower)
    {
        std::swap(m_owner, m_borrower);
    }
    ~Lent() { std::swap(m_owner, m_borrower); }
    Lent(const Lent &) = delete;
    Lent &operator=(const Lent &) = delete;

private:
    std::unique_ptr<SourceData> &m_owner;
    std::unique_ptr<SourceData> &m_borrower;
};

} // namespace

void readAhead(const RunState &run, const ColumnRule &rule, AheadPlace &place, long count,
               const std::function<void(const QString &)> &take)
{
    auto *sources = dynamic_cast<SourcesOfRun *>(run.sources.get());
    // Nothing happens when the run keeps no SourcesOfRun or count is zero or negative.
    if (sources == nullptr || count <= 0) {
        return;
    }
    const SourceKey key{rule.id, run.tableRuleId, rule.colId, run.tableId, modKestrova::gDBSId, modKestrova::gTSOId};
    const auto found = sources->sources.find(key);
    if (found == sources->sources.end() || !found->second.data) {
        return;
    }
    SourceState &runs = found->second;
    const bool random = runs.settings.randomOrder();
    // An in-turn source reads again only once the run reaches nextRow. With count 1000, row 5 sets
    // nextRow to 1005, so rows 6 to 1004 return here. A random source stops for good once round is
    // set.
    if (random ? place.round : run.stagingRowId < place.nextRow) {
        return;
    }
    place.nextRow = run.stagingRowId + count;

    // A range drawn at random would draw the run's own random numbers; only a value joined to the
    // row's number takes it.
    ColumnRule own = rule;
    if (isCode(own.rangeOrder, u'R')) {
        own.startRange = 0;
    }
    // Only these fields are copied. tableRuleId and tableId make key match the made state's entry,
    // and columnRule points at the adjusted copy.
    RunState made;
    made.options = run.options;
    made.dateTimesBound = run.dateTimesBound;
    made.countsCodePoints = run.countsCodePoints;
    made.tableRuleId = run.tableRuleId;
    made.tableId = run.tableId;
    made.columnRule = &own;
    const ReadingApart apart(made);
    SourceState state;
    state.settings = runs.settings;
    state.settings.fileReadHoldFrequency = 1;
    state.totalRows = runs.totalRows;
    state.totalColumns = runs.totalColumns;
    // A random source is read here in turn, continuing from the row and column kept in place. An
    // in-turn source continues from the run's own position, which stays untouched because only the
    // copy is advanced.
    if (random) {
        state.settings.readFileOrder = u"S"_s;
        state.settings.fileReadInterval = 1;
        state.settings.ifEndOfFile = u"S"_s;
        state.lastRowProcessed = place.lastRow;
        state.lastColumnProcessed = place.lastColumn;
    } else {
        state.lastRowProcessed = runs.lastRowProcessed;
        state.lastColumnProcessed = runs.lastColumnProcessed;
    }
    SourceState &reading = sourcesOf(made).sources[key];
    reading = std::move(state);
    // lent is declared after apart, so the data goes back to the run before apart's destructor
    // forgets the made state's source.
    const Lent lent(runs.data, reading.data);
    bool ended = false;
    try {
        for (long read = 1; read <= count; ++read) {
            // The value for the k-th row ahead is made as row stagingRowId + k, with the range
            // counter advanced by the same k.
            made.stagingRowId = run.stagingRowId + read;
            made.rangeCounter = run.rangeCounter + read;
            modKestrova::gEndOfValues.clear();
            if (!modColumnValues::fGenerateColumnValue(made) || apart.refused()) {
                ended = true;
                break;
            }
            take(made.value);
        }
    } catch (const std::exception &) {
        // What the source holds further on is the run's to meet and tell when it reads it.
        ended = true;
    }
    // round becomes true only when a reading stopped early, so a random source that yields all
    // count values is read further on the next call.
    if (random) {
        place.lastRow = reading.lastRowProcessed;
        place.lastColumn = reading.lastColumnProcessed;
        place.round = ended;
    }
}

bool weighsAhead(const ColumnRule &rule, const textCollation::TextCollation &collation)
{
    return collation.asksServer() && !modColumnValues::fHasConstantValue(rule) &&
           isCode(rule.codeGenerateDataType, u'V');
}

QString keyWeighedAhead(const RunState &run, const ColumnRule &rule, const QString &value,
                        const textCollation::TextCollation &collation, AheadPlace &place, long count)
{
    QString key;
    // When weighsKnown returns true, the key made in its callback is returned and no ask is
    // batched.
    if (collation.weighsKnown([&] { key = keyValues::fKeySameness(rule, value, collation); })) {
        return key;
    }
    // One round trip for the texts of many rows to come, not one for each row.
    collation.ahead([&] {
        (void)keyValues::fKeySameness(rule, value, collation);
        readAhead(run, rule, place, count,
                  [&](const QString &next) { (void)keyValues::fKeySameness(rule, next, collation); });
    });
    return keyValues::fKeySameness(rule, value, collation);
}

} // namespace kestrova::modValueSources
