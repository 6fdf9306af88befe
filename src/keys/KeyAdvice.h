#pragma once

#include "keys/KeyParts.h"
#include "keys/NarrowKey.h"
#include "keys/TextCollation.h"
#include "keys/WatchedKeys.h"
#include "platform/Database.h"

#include <QString>

//! What the user is told of a key that repeats, and the one mending the program makes itself.
namespace kestrova::keys
{

//! "The rule for table ... makes N rows, but its key ... ": what is wrong, in one sentence.
QString fNarrowKeyText(const NarrowKey &key);
//! What the user can do about a key that no range widening mends; empty for one that it does.
QString fNarrowKeyAdvice(const NarrowKey &key);

//! What to do about a key that repeats where the rule `rule` leaves its column `column` to the
//! constant default `value`, which another rule writes.
QString fDefaultRepeatAdvice(const QString &column, const QString &value, const QString &rule);

//! The advice for a key that its columns, its range or its parent's rows give too few values
//! and no value source feeds: fewer rows, a range that fits, or a value list.
QString fFewerRowsAdvice(bool oneColumn);

//! "The key takes CODE from the value list "Codes" and ORDER_ID from the 100 rows of table
//! ORDERS.": what the written columns of a key that repeated in the run take their values from,
//! with the columns that cut their ranges; empty where nothing is known of them.
QString fKeySourcesText(const std::vector<KeySource> &sources);
//! What to change in what the key takes its values from, the first source that can give a value
//! twice coming first: the value source, the range its column cuts, the parent's rows, the
//! constant, else fewer rows. `explained` says what the target takes for no difference.
QString fRepeatAdvice(const std::vector<KeySource> &sources, bool readsValueSource, size_t parts,
                      const QString &explained);

//! A value between quotes, followed by the code points of what cannot be seen in it (no-break and
//! other spaces, combining marks, format characters): "a b" (with U+00A0).
QString fQuotedValue(const QString &value);
//! " (with U+00A0)": the code points of what cannot be seen in a value; empty where all can be.
QString fUnseenCodePoints(const QString &value);
//! A value as a message shows it where it stands in a sentence or after "Value: ": as it stands,
//! between single quotes where a blank at its ends would not be seen, and followed by the code
//! points of what cannot be seen in it: 'K1 ' (with U+00A0).
QString fShownKeyValue(const QString &value);

//! What made the two texts one key under `collation`: "case", "an accent", "a width", "a trailing
//! blank", "a trailing space character (U+00A0)", "a space character (U+00A0)", characters that
//! weigh nothing or that the collation weighs alike by what they are and their code points ("a
//! leading format character (U+FEFF)", "combining marks (U+0301, U+0300)", "characters past U+FFFF
//! (U+1F600, U+1F601)"), or empty where only the collation's own weights make them one; a null
//! string for texts that are the same.
QString fWhatMadeThemOne(const QString &earlier, const QString &repeated,
                         const textCollation::TextCollation &collation);

//! " (they differ only in case under utf8mb4_unicode_ci)": why two texts are one key; empty for
//! texts that are the same.
QString fWhyOneKey(const QString &earlier, const QString &repeated, const textCollation::TextCollation &collation);

//! " (the target holds texts that differ only in case as one key under utf8mb4_unicode_ci)": the
//! explanation of two texts that a key's collation holds as one; empty for texts that are the same.
QString fOneKeyExplained(const QString &earlier, const QString &repeated,
                         const textCollation::TextCollation &collation);

//! "the 100 rows of table orders": the rows of the parent rule a column takes its values from;
//! a parent rule that the rule tree does not show is named by its range in Set Foreign Keys.
QString fParentRowsText(const KeyPart &part);

//! Widens the range the key's values come from so that it gives a value for every row.
void WidenKeyRange(db::Database &db, long dbsId, long tsoId, const NarrowKey &key);

} // namespace kestrova::keys
