#pragma once

#include "generation/RunState.h"

#include <QStringList>

#include <vector>

//! The rows of a parent table that the run's child rows may name: those that the rules of the
//! parent table write in the run, whichever rule wrote them, a rule made for the parent table
//! alone never counting. Asked before a run for the ranges the keys were given, and checked in
//! the output pass for the rows a rule wrote before its values ran out.
namespace kestrova::writtenParents
{

using modGenerateData::RunState;

//! A child row that would name a parent row which the run did not write.
struct Orphan {
    long childRow = 0; //!< 0: there is none
    long childTable = 0;
    long parentTable = 0;
    long parentRow = 0; //!< of the rule that gives the key
    std::vector<long> columns;
    QStringList values;
    //! How its key is set, when it is set in part.
    QString setInPart;
};

//! Before the rows of the current table rule of the output pass: the first of its staged rows
//! that would name, through one of its keys, a row of a parent table that no rule of that table
//! writes in this run, once one of them ended when its values ran out (the rules still to come
//! count with all their staged rows), or, for a key set in part, whether or not one ended. One
//! statement per key; none while no rule has ended early and every key is set whole.
Orphan fFirstOrphan(RunState &run);
//! The message of the orphan: the child row, the parent row and its key, and where the parent
//! table's rule ended.
void ShowOrphan(RunState &run, const Orphan &orphan);
//! After the table rule endedRule ended when its values ran out: false, after the message, when
//! a row that a child rule wrote already names a row of its table that the run did not write.
bool fWrittenChildrenHaveParents(RunState &run, long endedRule);

//! Before a run: the child rules whose keys come from a parent-only rule whose range names rows
//! beyond those that the parent table's own rules write in the run. When there are any, asks
//! whether to go on (those rows may be in the target already); true for Yes and when there are
//! none.
bool fChildrenNameRowsTheRunWrites();

//! Before a run: the keys of the generated rules that take some of their columns from a parent's
//! rows and the others from their own rules. When there are any, names them with what to do and
//! asks whether to go on (the run then stops before a row that names a parent row that is not
//! there); true for Yes and when there are none.
bool fKeysAreSetWhole();

} // namespace kestrova::writtenParents
