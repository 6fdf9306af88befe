#pragma once

#include <QList>

#include <algorithm>
#include <map>
#include <vector>

namespace kestrova::keyRanges
{

//! The keys the run must watch as it writes, rule by rule, as the check before the run judged
//! them: each key as the ids of the columns the rule writes of it. A rule named nowhere here
//! has every key counted exactly, or kept apart, and costs the run nothing.
class WatchedKeys
{
public:
    void watch(long rule, QList<long> columns)
    {
        std::sort(columns.begin(), columns.end());
        std::vector<QList<long>> &keys = m_keys[rule];
        if (std::find(keys.cbegin(), keys.cend(), columns) == keys.cend()) {
            keys.push_back(std::move(columns));
        }
    }
    const std::vector<QList<long>> &of(long rule) const
    {
        static const std::vector<QList<long>> none;
        const auto found = m_keys.find(rule);
        return found == m_keys.end() ? none : found->second;
    }
    bool watches(long rule, QList<long> columns) const
    {
        std::sort(columns.begin(), columns.end());
        const std::vector<QList<long>> &keys = of(rule);
        return std::find(keys.cbegin(), keys.cend(), columns) != keys.cend();
    }
    bool empty() const { return m_keys.empty(); }

private:
    std::map<long, std::vector<QList<long>>> m_keys;
};

} // namespace kestrova::keyRanges
