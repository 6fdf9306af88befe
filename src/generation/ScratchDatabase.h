#pragma once

#include "platform/Database.h"
#include "platform/RegularFile.h"

#include <QString>

#include <memory>

namespace kestrova::scratch
{

//! A file of the embedded engine in which a run keeps what it needs of many values instead of
//! holding them in memory: made in the scenario's folder, as the run's guard is, written without
//! a journal, and deleted when it is dropped.
class ScratchDatabase
{
public:
    //! A new file named for what it holds (`kind`, e.g. "list").
    explicit ScratchDatabase(const QString &kind);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    db::Database &db() { return *m_db; }
    //! Counts one row written: they are committed in batches, so the open transaction stays small.
    void written();
    //! Commits what is written, for reading.
    void commit();
    //! Runs `sql` with the database file at `path` attached as [Source], read through a small
    //! cache, and commits: a table of another file is copied in one statement, with no value
    //! passing through the program.
    void copyFrom(const QString &path, const QString &sql, const QVariantList &params);

private:
    std::unique_ptr<MakingBesideScope> m_scope;
    QString m_path;
    std::unique_ptr<db::Database> m_db;
    long m_uncommitted = 0;
};

//! While it lives, `db` keeps only a small cache of pages, then the one it had: for a long list
//! read once from end to end, whose pages would otherwise fill the cache for nothing.
class SmallCacheScope
{
public:
    explicit SmallCacheScope(db::Database &db);
    ~SmallCacheScope();
    SmallCacheScope(const SmallCacheScope &) = delete;
    SmallCacheScope &operator=(const SmallCacheScope &) = delete;

private:
    db::Database &m_db;
    qlonglong m_cache;
};

//! Keeps a set of texts, and says of each new one whether it was kept before. A few are held in
//! memory; past that many they move to a scratch file, so that memory stays flat.
class KeptTexts
{
public:
    KeptTexts();
    ~KeptTexts();
    KeptTexts(const KeptTexts &) = delete;
    KeptTexts &operator=(const KeptTexts &) = delete;

    //! Keeps the text; false when it was kept before.
    bool keep(const QString &text);
    //! The different texts kept.
    qint64 size() const { return m_size; }

private:
    struct Held;
    std::unique_ptr<Held> m_held;
    std::unique_ptr<ScratchDatabase> m_file;
    std::unique_ptr<db::Statement> m_insert;
    qint64 m_size = 0;
};

} // namespace kestrova::scratch
