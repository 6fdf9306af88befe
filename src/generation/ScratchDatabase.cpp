#include "generation/ScratchDatabase.h"

#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <utility>

namespace kestrova::scratch
{

using namespace Qt::StringLiterals;

namespace
{

//! Rows are committed in batches of this many.
constexpr long RowsPerCommit = 50000;

//! Texts past this many go to a file.
constexpr qsizetype TextsHeld = 1 << 12;

//! The scenario's folder, where the run keeps its other files; the system's temporary folder
//! without one.
QString scratchFolder()
{
    const QString folder = modKestrova::gTSODirectory;
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::tempPath();
}

} // namespace

ScratchDatabase::ScratchDatabase(const QString &kind)
{
    // A name of its own beside TestData.<kind>, for one run may keep several at once; what a run
    // stopped on the way left there goes with the next one, as for every file made beside a path.
    const QString beside = QDir(scratchFolder()).filePath(u"TestData."_s + kind);
    m_scope = std::make_unique<MakingBesideScope>(beside);
    m_path = freeNameBeside(beside);
    try {
        m_db = db::Database::createFile(m_path);
        m_db->execute(u"PRAGMA synchronous = OFF"_s);
        m_db->execute(u"PRAGMA journal_mode = OFF"_s);
        // Its pages are read in turn: a small cache serves them as well as the engine's default one.
        m_db->execute(u"PRAGMA cache_size = -512"_s);
        m_db->beginTransaction();
    } catch (...) {
        // A file that could not be made (a full disk) goes at once: no destructor runs for it.
        m_db.reset();
        db::Database::removeJournals(m_path);
        QFile::remove(m_path);
        throw;
    }
}

ScratchDatabase::~ScratchDatabase()
{
    if (m_db) {
        try {
            m_db->close();
        } catch (const std::exception &) {
            // A scratch file: it goes whatever its state.
        }
        m_db.reset();
    }
    QFile::remove(m_path);
}

void ScratchDatabase::written()
{
    if (++m_uncommitted >= RowsPerCommit) {
        commit();
    }
}

void ScratchDatabase::commit()
{
    m_db->commit();
    m_db->beginTransaction();
    m_uncommitted = 0;
}

SmallCacheScope::SmallCacheScope(db::Database &db) : m_db(db), m_cache(db.scalar(u"PRAGMA cache_size"_s).toLongLong())
{
    m_db.execute(u"PRAGMA cache_size = -512"_s);
}

SmallCacheScope::~SmallCacheScope()
{
    try {
        m_db.execute(u"PRAGMA cache_size = "_s + QString::number(m_cache));
    } catch (const std::exception &) {
        // The database closed under it: there is no cache left to size.
    }
}

void ScratchDatabase::copyFrom(const QString &path, const QString &sql, const QVariantList &params)
{
    // A file is attached only outside a transaction.
    m_db->commit();
    m_db->execute(u"ATTACH DATABASE ? AS [Source]"_s, {path});
    const auto detach = qScopeGuard([this] {
        try {
            if (m_db->inTransaction()) {
                m_db->rollback();
            }
            m_db->execute(u"DETACH DATABASE [Source]"_s);
            m_db->beginTransaction();
        } catch (const std::exception &) {
            // Left attached, the file goes with the scratch file.
        }
    });
    m_db->execute(u"PRAGMA [Source].cache_size = -512"_s);
    m_db->beginTransaction();
    m_db->execute(sql, params);
    m_db->commit();
    m_uncommitted = 0;
}

struct KeptTexts::Held {
    QSet<QString> texts;
};

KeptTexts::KeptTexts() : m_held(std::make_unique<Held>()) {}

KeptTexts::~KeptTexts()
{
    m_insert.reset();
}

bool KeptTexts::keep(const QString &text)
{
    if (!m_file) {
        const qsizetype before = m_held->texts.size();
        m_held->texts.insert(text);
        if (m_held->texts.size() == before) {
            return false;
        }
        ++m_size;
        if (m_held->texts.size() >= TextsHeld) {
            m_file = std::make_unique<ScratchDatabase>(u"keys"_s);
            m_file->db().execute(u"create table [Kept] ([Text] text primary key) without rowid"_s);
            m_insert = m_file->db().prepare(u"insert or ignore into [Kept] values (?)"_s);
            for (const QString &held : std::as_const(m_held->texts)) {
                m_insert->execute({QVariant(held)});
                m_file->written();
            }
            m_held.reset();
        }
        return true;
    }
    const bool added = m_insert->execute({QVariant(text)}) > 0;
    m_file->written();
    if (added) {
        ++m_size;
    }
    return added;
}

} // namespace kestrova::scratch
