#pragma once

#include "TestSupport.h"

#include "shell/modKestrova.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kestrova::test
{

//! A repository with two definitions, "Sales" (Id 1, read from a database, source and target
//! connections 1 and 2) and "Stock" (Id 2, made by hand, target connection 3), laid out alike:
//!
//! - tables 1 CUSTOMER (columns 1 CUST_ID Integer, 2 NAME Character, 3 PHOTO Blob) and 2 ORDERS
//!   (1 ORDER_ID Integer, 2 CUST_ID Integer, 3 ORDER_DATE Date, 4 SHIP_CUST_ID Integer);
//! - scenario 0 "System" with a default insert rule per table (1 CUSTOMER, 2 ORDERS), their
//!   column rules and a default delete rule per table; the template of ORDERS.CUST_ID reads
//!   another database (code "V", value source of kind "O" with a connection of its own);
//! - scenario 1, an insert scenario ("Create orders" / "Fill stock"): table rules 1 CUSTOMER
//!   and 2 ORDERS (both generated) and 3 CUSTOMER (parent only), every column rule; NAME of rule
//!   1 is unique, ORDER_DATE of rule 2 part of a unique combination; ORDERS.CUST_ID and
//!   ORDERS.SHIP_CUST_ID of rule 2 both resolved from rule 3; four value sources, two of kind
//!   "O" with connections (rule 1 NAME, rule 3 NAME), one "V" without (rule 2 ORDER_DATE), one
//!   "D" whose connection Id is null (rule 2 ORDER_ID);
//! - scenario 2, a delete scenario ("Remove orders" / "Empty stock"): delete rules 1 ORDERS
//!   (with a where clause) and 2 CUSTOMER;
//! - every scenario linked to both tables; folders for both definitions and their user
//!   scenarios, each holding one file. Stock's scenario-1 rule 1 still carries a "T" mark.
//!
//! The rows are written with plain SQL, independent of the procedures under test. The fixture
//! holds the repository open while it lives, as an operation of the caller would, so that each
//! step does not pay for opening the encrypted file again.
class ScenarioFixture : public RepositoryFixture
{
public:
    static constexpr long Sales = 1;
    static constexpr long Stock = 2;
    static constexpr long SystemScenario = 0;
    static constexpr long InsertScenario = 1;
    static constexpr long DeleteScenario = 2;

    ScenarioFixture();
    ~ScenarioFixture();

    bool isValid() const { return m_built; }
    //! Closes the repository the fixture holds open, so that what runs next opens its own.
    void releaseRepository() { m_repository.reset(); }

    QString definitionName(long dbsId) const;
    QString scenarioName(long dbsId, long tsoId) const;
    QString definitionFolder(long dbsId) const;
    QString scenarioFolder(long dbsId, long tsoId) const;
    //! The value-source connection Ids of a definition: scenario 1 rule 1, scenario 1 rule 3,
    //! scenario 0 template.
    static QVector<long> valueSourceConnections(long dbsId);

    //! Sets the current definition and scenario in shared state as opening the definition and
    //! clicking the scenario would, without the main window.
    void makeCurrent(long dbsId, long tsoId);

    //! Row counts of every repository table, keyed "Table" for tables without a definition,
    //! "Table d" for a definition's rows and "Table d/s" for a scenario's rows.
    QMap<QString, qint64> rowCounts() const;
    //! The keys whose count differs between two snapshots, with the difference.
    static QMap<QString, qint64> changes(const QMap<QString, qint64> &before, const QMap<QString, qint64> &after);

    qint64 count(const QString &table, const QString &where = {}, const QVariantList &params = {}) const;
    //! First column of the first row (null when none).
    QVariant value(const QString &sql, const QVariantList &params = {}) const;
    void execute(const QString &sql, const QVariantList &params = {}) const;

private:
    void build();
    bool m_built = false;
    std::optional<modKestrova::RepositoryScope> m_repository;
};

} // namespace kestrova::test
