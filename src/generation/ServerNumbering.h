#pragma once

#include "generation/RunState.h"
#include "keys/TargetKeyFacts.h"

#include <QString>

#include <optional>

//! A run that writes the values of a column the server numbers leaves the server's numbering
//! behind them: the application's next insert would take a number the run already wrote. At the
//! run's end the numbering is moved past the values the column holds, once per column.
namespace kestrova::serverNumbering
{

using modGenerateData::ColumnRule;
using modGenerateData::RunState;

//! A sequence as it stands, and the numbers it may give.
struct SequenceState {
    qint64 lastValue = 0;
    //! The last value was given (the next is one increment on), or is the next to be given.
    bool isCalled = false;
    qint64 increment = 1;
    qint64 minValue = 0;
    qint64 maxValue = 0;
};

//! What a sequence is set to (as its last value given) so that its next number is past every
//! value from lowest to highest: beyond the highest for a rising sequence, below the lowest for
//! a falling one. None when its next number already is.
struct SequenceMove {
    qint64 lastValue = 0;
    //! The values reach past the sequence's bounds: it cannot give a number past them.
    bool outOfBounds = false;
};
std::optional<SequenceMove> fSequenceMove(const SequenceState &state, qint64 lowest, qint64 highest);

//! Notes that the statements of the current table rule write the column of this rule (called on
//! a rule's first row, after its statement head).
void NoteWrittenColumn(RunState &run, const ColumnRule &rule);

//! What the connected target says, at the run's start, of the columns that the scenario's rules
//! may leave out: where the numbering of each column it numbers stands and between which bounds
//! it cycles (a PostgreSQL sequence, serial's, an identity's or a default's; a MariaDB
//! AUTO_INCREMENT or sequence), and, of a table more than one rule writes, each column's default. Nothing is known of a
//! server that does not say, or of a column whose numbering cannot be read.
keys::TargetKeyFacts fTargetKeyFacts(db::Database &repository, long dbsId, long tsoId,
                                     const target::TargetQuestions &questions);

//! Notes that the target took a row of the current table rule (called once a rule's first row
//! was sent): only the columns of a table that took rows hold values the run wrote.
void NoteRowsSent(RunState &run);

//! Moves the numbering of every column noted past the values the target now holds in it, and
//! tells the run window of each sequence it moved. A numbering that cannot be read or moved is
//! told too; the run's outcome stands. Read through the run's questions.
void MoveNumberingPastWritten(RunState &run, db::Database &target);

} // namespace kestrova::serverNumbering
