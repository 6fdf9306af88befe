#pragma once

#include <QString>

//! The reader of value sources that are generic value lists: the values of a category of the
//! values database in their sort order.
namespace kestrova::modCategoryValueSource
{

//! Reads the next value of the current value source, a category, into value as it is stored.
//! False when the values ended (gEndOfValues is "EOF") or the category has no values.
bool fGetCategoryValue(QString &value);

//! While it lives, a long list copied to a scratch file for one reader (the key check's count,
//! the staging pass, a column of the run) is kept for the next, not copied again: for the span
//! of one run, in which the values database does not change. The copies go with it.
class ListCopiesScope
{
public:
    ListCopiesScope();
    ~ListCopiesScope();
    ListCopiesScope(const ListCopiesScope &) = delete;
    ListCopiesScope &operator=(const ListCopiesScope &) = delete;

private:
    bool m_outermost = false;
};

} // namespace kestrova::modCategoryValueSource
