#pragma once

#include "generation/RunState.h"
#include "keys/TextCollation.h"
#include "platform/UiService.h"

#include <QString>

#include <functional>
#include <memory>

//! A column's source read apart from the run's own reading of it, each value made as the run makes
//! it (read, converted, filled and checked): the judgement before the run reads a value list, and
//! the run's guard reads what a source will give the rows ahead.
namespace kestrova::modValueSources
{

class SilentUi;

//! While it lives, the messages of a reading are held back (what the run would refuse is told by
//! the run; everything else goes to the service shown); when it ends, what the reading changed
//! beyond its own run state is restored: the end of values, the source being read and the service
//! that shows messages.
class ReadingApart
{
public:
    explicit ReadingApart(modGenerateData::RunState &made);
    ~ReadingApart();
    ReadingApart(const ReadingApart &) = delete;
    ReadingApart &operator=(const ReadingApart &) = delete;

    //! A message of the reading was held back: the run would refuse a value.
    bool refused() const;

private:
    modGenerateData::RunState &m_run;
    QString m_endOfValues;
    SilentUi *m_silent;
    std::unique_ptr<UiService> m_shown;
};

//! Where the reading ahead of one column's source stands, for the rest of its table rule.
struct AheadPlace {
    //! The row of the rule from which a source read in turn is read ahead again.
    long nextRow = 0;
    //! Of a source drawn at random: the last row and column read ahead, in turn from its first.
    long lastRow = 0;
    long lastColumn = 0;
    //! Of a source drawn at random: every value was read ahead once.
    bool round = false;
};

//! Hands `take` up to `count` values that the source of the rule's column will give: read in turn,
//! those after the row under way, from where the run's reading stands; drawn at random, its values
//! in turn from the first, `count` more each time until all were read once. A source read in turn
//! is read ahead at most once every `count` rows: a value met sooner that was not known is one the
//! reading did not foresee. The run's own reading is left as it stands and no random number of the
//! run is drawn; the run's data of the source is read, not read again. Nothing where the run holds
//! no data of it yet, and nothing more once a value cannot be made.
void readAhead(const modGenerateData::RunState &run, const modGenerateData::ColumnRule &rule, AheadPlace &place,
               long count, const std::function<void(const QString &)> &take);

//! The values of a source weighed ahead at once: ten of the server's batches of texts, a small
//! share of the texts whose weights it keeps.
constexpr long ValuesWeighedAhead = 1000;

//! Whether the keys of the column's values are weighed ahead: its collation asks the server for
//! some texts' weights, and the column reads a value source while the pass runs.
bool weighsAhead(const modGenerateData::ColumnRule &rule, const textCollation::TextCollation &collation);

//! The key of a value the column's source gave, under `collation`. Where the collation asks the
//! server for this text's weights and does not know them yet, the values the source gives next
//! (up to `count`, from `place` on, as readAhead hands them) are weighed with it in one ask.
QString keyWeighedAhead(const modGenerateData::RunState &run, const modGenerateData::ColumnRule &rule,
                        const QString &value, const textCollation::TextCollation &collation, AheadPlace &place,
                        long count);

} // namespace kestrova::modValueSources
