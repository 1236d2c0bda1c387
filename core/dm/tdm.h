#pragma once
// The central data module: the two live connections (company database `VORTA`, company-file list
// `GEST_DOS`), the database being created, the next fiscal year's database, their transactions
// and every shared dataset. One instance, made by the application and handed to whoever needs it.
#include "core/dataset/dataset.h"
#include "core/db/database.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>

namespace vorta {

// Names of the replaceable lines of the data module's select texts (Dataset::setSlot).
namespace select_slots {
inline constexpr auto kPeriod = "PERIOD";          // the date range of a document list
inline constexpr auto kSaleType = "SALE_TYPE";     // "Type vente" of the sales list
inline constexpr auto kTrade = "TRADE";            // wholesale / retail of the sales list
inline constexpr auto kGridFilter = "GRID_FILTER"; // the grid's filter row
inline constexpr auto kFilter = "FILTER";          // a list's own condition (search box, side)
inline constexpr auto kOrder = "ORDER";            // the order of a list
} // namespace select_slots

// Datasets of a data module by upper-case name, and the look-ups both modules share.
using DatasetMap = std::map<QString, std::unique_ptr<data::Dataset>>;
data::Dataset* findIn(const DatasetMap& datasets, const QString& name);
data::Dataset& getIn(const DatasetMap& datasets, const QString& name); // throws std::out_of_range

// The database account of the installation (user name and password of every connection).
struct DbAccount
{
    QString user;
    QString password;
};

class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // ---- connections and transactions
    db::Database VORTA;         // the open company file's database for one fiscal year
    db::Database GEST_DOS;      // company-file list database ("vorta.fdb")
    db::Database Create_Dos_DB; // a database being created (new company file or fiscal year)
    db::Database DB_N_PLUS_1;   // the next fiscal year's company database (year-end closing)
    db::Transaction TR_VORTA;
    db::Transaction T_GEST_DOS;
    db::Transaction Create_Dos_TR;
    db::Transaction TR_DB_N_PLUS_1;

    // Disconnects both live databases and clears their file names (a second try when the first
    // raises), then applies the account to every connection.
    void DataModuleCreate(const DbAccount& account);
    // Replaces the account of every connection (the main window does it when settings are read).
    void applyAccount(const DbAccount& account);
    const DbAccount& account() const { return m_account; }

    // True when a database can be attached at `name` with the installation's account.
    bool is_db_exists(const QString& name) const;

    void VORTABeforeDisconnect();

    // ---- datasets
    data::Dataset& ds(const QString& name) const;
    data::Dataset* findDataset(const QString& name) const;
    bool hasDataset(const QString& name) const { return findDataset(name) != nullptr; }
    // Adds a dataset of another subsystem (read-only queries, lists of a screen) to the module,
    // on the company database or the list database.
    enum class On { Company, List };
    data::Dataset& addDataset(const QString& name, On on, const QStringList& lines);

#define VORTA_TDM_ACCESSOR(n)                                                                                \
    data::Dataset& n() const                                                                                 \
    {                                                                                                        \
        return ds(QStringLiteral(#n));                                                                       \
    }
    VORTA_TDM_ACCESSOR(ENTET_SORTIES)
    VORTA_TDM_ACCESSOR(SORTIES)
    VORTA_TDM_ACCESSOR(ENTET_ENTREES)
    VORTA_TDM_ACCESSOR(ENTREES)
    VORTA_TDM_ACCESSOR(CLIENTS)
    VORTA_TDM_ACCESSOR(ARTICLES)
    VORTA_TDM_ACCESSOR(MAGAZINS)
    VORTA_TDM_ACCESSOR(PARAMETRES)
    VORTA_TDM_ACCESSOR(REGLT_TIERS)
    VORTA_TDM_ACCESSOR(DOSSIERS)
    VORTA_TDM_ACCESSOR(USERS)
    VORTA_TDM_ACCESSOR(Actif_user)
    VORTA_TDM_ACCESSOR(ROLES)
    VORTA_TDM_ACCESSOR(USER_DOS)
    VORTA_TDM_ACCESSOR(exercices)
    VORTA_TDM_ACCESSOR(all_exercices)
#undef VORTA_TDM_ACCESSOR

    // ---- handlers of the list datasets
    void DOSSIERSBeforeOpen();
    void DOSSIERSAfterScroll();
    void exercicesBeforeOpen();
    void exercicesAfterInsert();
    void USER_DOSAfterInsert();
    // Completes the settings row each time it opens: null PROD_STRICT -> 1, ARRONDI_TIMBRE -> 0,
    // USE_PALETTE -> 0 (three edit-and-post steps, committed with the next commit).
    void PARAMETRESAfterOpen();

    // The logged-in user's id (held as the tag of `USERS`): parameter of `DOSSIERS` and of the
    // audit context.
    qint64 currentUserId() const
    {
        return m_userId;
    }
    void setCurrentUserId(qint64 id)
    {
        m_userId = id;
    }

    // ---- company switches, applied when a company file is opened and when settings are saved:
    // sort order, article queries of sales and proformas, the finished-products list, quantity
    // decimals. Reads the open `PARAMETRES` row.
    void applyCompanySwitches();
    // Quantity display format from the quantity-decimals setting ("#,0" then "." and n zeros).
    static QString quantityFormat(int decimals);

    // Stored query texts swapped into datasets by the switches and the credit-note commands.
    static QStringList storedText(const QString& name);

signals:
    // Emitted before the company database detaches, after the module's own datasets are closed and
    // before its transaction rolls back: modules reading in `TR_VORTA` close their datasets.
    void companyDisconnecting();

public:
    // The year-end closing of the open year run again, as the main window runs its menu command (its
    // right checked, its criteria asked). A document saved in a year already closed offers it; empty
    // where the program gives no closing (tools, tests that do not ask for it).
    std::function<void()> closeYearAgain;

    // The next sales number per depot (filled by the saving and conversion commands).
    struct DepotNumber
    {
        int id_magazin = 0;
        QString num; // five characters
    };
    std::vector<DepotNumber> num_fact_magazin;

private:
    void defineCompanyDatasets();
    void defineListDatasets();
    void defineStockDatasets();
    void declareSelectSlots();
    data::Dataset& define(const QString& name, On on, const QStringList& lines, const QString& table = {},
                          const QString& key = {}, const QString& generator = {},
                          data::KeyMoment moment = data::KeyMoment::OnCreate,
                          const QStringList& readOnly = {});
    DatasetMap m_datasets;
    DbAccount m_account;
    qint64 m_userId = -1;
};

} // namespace vorta
