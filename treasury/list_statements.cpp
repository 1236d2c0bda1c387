/*
 * Lays out a treasury list's rows as a printed statement, replacing account, family and
 * third-party keys with readable names. The kind of statement selects both the layout and a table
 * of names, each pairing a key column with the query that resolves it. The sources wrap the
 * caller's dataset and add one computed field per name, filled only when the report asks for it.
 * The preview then binds these sources, sets the title and period, and runs the layout.
 */
#include "treasury/list_statements.h"

#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"

#include <QHash>
#include <vector>

namespace vorta::treasury {

using data::Dataset;

namespace {

// A name a row's key stands for: `sql` gives it for the key bound to :ID.
struct Name
{
    const char* field;
    const char* key;
    const char* sql;
};

// Used whole where the printed field is NOM_CPTE; the other statements borrow only its query,
// under their own field and key names.
constexpr Name kAccountName{"NOM_CPTE", "ID_CPTE",
                            "SELECT NOM_CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :ID"};

std::vector<Name> namesOf(ListStatement statement)
{
    switch (statement) {
    case ListStatement::Settlements:
    case ListStatement::GroupedSettlements:
        return {{"COMPTE", "ID_CPTE", kAccountName.sql},
                {"CODE", "ID_TIER", "SELECT CODE FROM CLIENTS WHERE ID_CLIENT = :ID"}};
    case ListStatement::Expenses:
        return {kAccountName,
                {"FAMILLE", "ID_CHARGE", "SELECT FAMILLE FROM FAMILLES_CHARGES WHERE ID_FAM = :ID"},
                {"DENOMINATION", "ID_TIERS", "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"}};
    case ListStatement::Receipts:
        return {kAccountName,
                {"FAMILLE", "ID_TYPE_REC", "SELECT FAMILLE FROM FAMILLES_RECETTES WHERE ID_FAM_REC = :ID"}};
    case ListStatement::FundTransfers:
        return {{"COMPTE_CREDIT", "ID_COMPTE_CREDIT", kAccountName.sql},
                {"COMPTE_DEBIT", "ID_COMPTE_DEBIT", kAccountName.sql}};
    }
    // Reached only by a value outside the enumeration; the cases have no default, so a compiler
    // can warn when a new statement is not handled.
    return {};
}

// The rows with the names of their keys, each key looked up once, and the company.
struct StatementSources
{
    StatementSources(TDM& dm, Dataset& rows, const std::vector<Name>& names)
        : rows(rows), source(rows), company(documents::opened(dm.DOSSIERS())), tr(dm.TR_VORTA)
    {
        for (const Name& n : names) {
            const QString field = QLatin1String(n.field);
            const data::Field* key = rows.findField(QLatin1String(n.key));
            // A dataset without this key column gets no such name field, and the remaining names
            // are still added.
            if (!key)
                continue;
            // The column is resolved once here, so that reading a row needs no search by name.
            const int index = key->index();
            const QString sql = QLatin1String(n.sql);
            source.addField(field, [this, index, sql, field](int row) -> QVariant {
                // Written with this-> because plain rows would mean the constructor's parameter,
                // which the lambda does not capture.
                const QVariant id = this->rows.valueAt(row, index);
                if (id.isNull())
                    return {};
                // One cache per field, since equal keys can stand for different things: key 12 may
                // be an account in one column and a family in another. An account met in both
                // COMPTE_CREDIT and COMPTE_DEBIT is thus looked up once for each.
                QHash<QString, QVariant>& known = cache[field];
                const QString k = id.toString();
                auto it = known.find(k);
                if (it == known.end())
                    it = known.insert(k, db::selectValue(tr, sql, {{QStringLiteral("ID"), id}}));
                return *it;
            });
        }
    }

    Dataset& rows;
    report::DatasetSource source, company;
    db::Transaction& tr;
    QHash<QString, QHash<QString, QVariant>> cache; // field -> key -> name
};

} // namespace

QString listStatementLayout(ListStatement statement)
{
    switch (statement) {
    case ListStatement::Settlements:
        return QStringLiteral("ETAT_REGLT_TIERS");
    case ListStatement::GroupedSettlements:
        return QStringLiteral("ETAT_REG_TIERS_REGROUPE");
    case ListStatement::Expenses:
        return QStringLiteral("ETAT_DEPENSES");
    case ListStatement::Receipts:
        return QStringLiteral("ETAT_RECETTES");
    case ListStatement::FundTransfers:
        return QStringLiteral("ETAT_VIR_FONDS");
    }
    return {};
}

bool expenseSupplierShown(TDM& dm)
{
    return documents::opened(dm.PARAMETRES()).field(QStringLiteral("FOURN_DEP")).asInt() == 1;
}

report::Document previewListStatement(TDM& dm, const report::ReportProject& project, ListStatement statement,
                                      data::Dataset& rows, const QString& title, const QDate& from,
                                      const QDate& to, const QString& archiveFolder)
{
    report::ReportRunner runner(project);
    documents::prepareRun(runner, dm, archiveFolder);
    // The runner is given pointers into this local, which stays alive until the preview below has
    // returned.
    StatementSources sources(dm, rows, namesOf(statement));
    runner.bindSource(rows.name(), &sources.source);
    runner.bindSource(QStringLiteral("DOSSIERS"), &sources.company);
    runner.setParameter(QStringLiteral("TITRE"), title);
    runner.setParameter(QStringLiteral("DU"), formatDate(from));
    runner.setParameter(QStringLiteral("AU"), formatDate(to));
    // The statement is tested first, so the settings are opened only for expenses; otherwise the
    // parameter is not set at all, rather than set to 0.
    if (statement == ListStatement::Expenses && expenseSupplierShown(dm))
        runner.setParameter(QStringLiteral("fournisseur"), QStringLiteral("1"));
    return runner.preview(listStatementLayout(statement));
}

} // namespace vorta::treasury
