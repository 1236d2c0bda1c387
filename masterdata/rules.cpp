/*
 * Attaches the handlers that fill defaults, keep dependent columns in step and refuse forbidden
 * changes on the data module's master datasets. A single entry point runs five installers; after
 * that the code works only through dataset and field events. Handlers read sibling datasets
 * through lookup and currentOf, which move no cursor and give nothing when the dataset is closed,
 * so such a rule then does nothing or stores a null. A handler stops a deletion by throwing. The
 * handlers hold references to the data module and its datasets and keep the UI pointer, so all of
 * these must outlive them.
 */
#include "masterdata/rules.h"

#include "core/dm/tdm.h"
#include "core/settings/connection_settings.h"
#include "masterdata/pricing.h"
#include "masterdata/references.h"
#include "masterdata/third_parties.h"

namespace vorta::masterdata {

using data::Dataset;
using data::Field;

namespace {

// Null stays apart from zero here, which the opening balance rule needs: no amount gives nullopt,
// a stored Money is returned as it is, and other types go through their text.
std::optional<Money> optionalMoney(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>();
    return Money::parse(v.toString());
}

// The way back: no amount becomes an invalid QVariant, which optionalMoney reads as no amount
// again.
QVariant moneyVariant(const std::optional<Money>& m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}

// The current row's value of `column` in `ds`, or null when the dataset is closed or empty.
QVariant currentOf(const Dataset& ds, const char* column)
{
    if (!ds.isActive() || ds.recNo() < 0)
        return {};
    const Field* f = ds.findField(QLatin1String(column));
    return f ? f->value() : QVariant();
}

// A column of the row of `ds` whose `keyColumn` equals `key`, without moving `ds`.
std::optional<QVariant> lookup(Dataset& ds, const char* keyColumn, const QVariant& key, const char* column)
{
    // Nullopt means that no row or column was found, while a found row with an empty column gives
    // a null QVariant; callers rely on this difference to leave their fields alone in the first
    // case only.
    if (!ds.isActive() || key.isNull())
        return std::nullopt;
    ds.fetchAll();
    auto row = ds.find(QLatin1String(keyColumn), key);
    const Field* f = ds.findField(QLatin1String(column));
    if (!row || !f)
        return std::nullopt;
    return ds.valueAt(*row, f->index());
}

// Skipping an equal text avoids a needless write and a needless start of the field's change rules.
void setIfDifferent(Field& f, const QString& value)
{
    if (f.asString() != value)
        f.setValue(value);
}

// ---------------------------------------------------------------- articles

void installArticleRules(TDM& dm, const MasterDataRulesDeps& deps)
{
    Dataset& articles = dm.ARTICLES();
    articles.defineField("REF").setReadOnly(true);

    // Lookups the article screens read; the VAT codes are needed by the VAT-code rule below.
    articles.beforeOpen.add([&dm](Dataset&) {
        dm.ds("UNITES").open();
        dm.ds("UNITES").last();
        dm.ds("FAMILLES_ARTICLES").open();
        dm.ds("FAMILLES_ARTICLES").last();
        dm.ds("CODE_TVA").open();
        dm.ds("CODE_TAP").open();
    });
    articles.beforeClose.add([&dm](Dataset&) {
        dm.ds("UNITES").close();
        dm.ds("FAMILLES_ARTICLES").close();
        dm.ds("CODE_TVA").close();
    });

    // The rate, the margin and the price of one level exclude one another.
    for (int level = 1; level <= kPriceLevels; ++level) {
        for (PriceInput input : {PriceInput::Rate, PriceInput::Margin, PriceInput::Price}) {
            articles.defineField(priceColumn(input, level))
                .onChange.add([&articles, level, input](Field& self) {
                    // Clearing a sibling can start that sibling's own rule, which would then clear
                    // the value just typed. So the rule first notes which of the level's three
                    // fields are already inside their handler and passes that to inputsToClear. If
                    // the user types the rate of level 1, the margin's rule, started by the
                    // clearing, finds the rate marked as running.
                    std::array<bool, 3> running{};
                    for (PriceInput other : {PriceInput::Rate, PriceInput::Margin, PriceInput::Price})
                        running[size_t(other)] = articles.field(priceColumn(other, level)).isRunning();
                    // The mark must be set before the first clear and lasts until the handler
                    // ends.
                    data::RunningMark mark(self);
                    for (PriceInput other : inputsToClear(input, running))
                        articles.field(priceColumn(other, level)).clear();
                });
        }
    }

    articles.defineField("ID_FAMILLE").onChange.add([&dm, &articles](Field& f) {
        Dataset& families = dm.ds("FAMILLES_ARTICLES");
        auto familyValue = [&](const char* column) {
            return lookup(families, "ID_FAMILLE", f.value(), column);
        };
        auto purchase = familyValue("CPTE_ACHAT");
        if (!purchase)
            return; // no such family (or none chosen): the accounts stay
        // The family's CPTE_CONSOMMATION and CPTE_PRODUIT correspond to the article's CPTE_CONSOM
        // and CPTE_VENTE. Both Accounts values are filled by position (purchase, stock,
        // consumption, sales), so their order must agree. The dereferences need all of these
        // columns in FAMILLES_ARTICLES, since only the first lookup is tested.
        const Accounts family{purchase->toString(), familyValue("CPTE_STOCK")->toString(),
                              familyValue("CPTE_CONSOMMATION")->toString(),
                              familyValue("CPTE_PRODUIT")->toString()};
        const Accounts own{articles.field("CPTE_ACHAT").asString(), articles.field("CPTE_STOCK").asString(),
                           articles.field("CPTE_CONSOM").asString(), articles.field("CPTE_VENTE").asString()};
        const Accounts result = fillEmptyAccounts(own, family);
        setIfDifferent(articles.field("CPTE_ACHAT"), result.purchase);
        setIfDifferent(articles.field("CPTE_STOCK"), result.stock);
        setIfDifferent(articles.field("CPTE_CONSOM"), result.consumption);
        setIfDifferent(articles.field("CPTE_VENTE"), result.sales);
    });

    articles.defineField("ID_CODE_TVA").onChange.add([&dm, &articles](Field& f) {
        // An unknown or empty code leaves the article's rate as it was; a known one overwrites it,
        // even a rate typed by hand.
        if (auto rate = lookup(dm.ds("CODE_TVA"), "ID_TVA", f.value(), "TAUX"))
            articles.field("TAUX_TVA").setValue(*rate);
    });

    // A reference is typed only while the article is new.
    const QString folder = deps.productSettingsFolder;
    articles.afterInsert.add([folder](Dataset& a) {
        a.field("REF").setReadOnly(false);
        // Read at each new article, so that a changed file counts without a restart.
        const ArticleDefaults d = articleDefaults(ProductSettings::read(folder));
        a.field("TAUX_TVA").set(d.vatRate);
        a.field("TAUX_M1").set(d.retailRate);
        a.field("TAUX_M2").set(d.wholesaleRate);
        a.field("GESTION_STOCK").setValue(1);
        a.field("BLOCKER").setValue(0);
        a.field("IMPORTATION").setValue(0);
        a.field("MATIERE").setValue(3); // goods for resale
    });
    articles.afterPost.add([](Dataset& a) { a.field("REF").setReadOnly(true); });
}

// ---------------------------------------------------------------- depots and third parties

void installDepotRules(TDM& dm, const MasterDataRulesDeps& deps)
{
    Dataset& depots = dm.MAGAZINS();
    depots.afterInsert.add([](Dataset& d) { d.field("VAC").setValue(0); });
    UserInteraction* ui = deps.ui;
    depots.defineField("INITIAL").onChange.add([&depots, ui](Field& f) {
        if (f.asString() != QLatin1String("O"))
            return;
        // IS DISTINCT FROM also works while a new depot's ID_MAG is still null: a plain <> would
        // then match no row, count 0 and let a second principal through. The depot's own row is
        // left out, so marking the existing principal again is accepted.
        const qint64 principals =
            db::selectValue(
                depots.transaction(),
                "SELECT COUNT(*) FROM MAGAZINS WHERE INITIAL = 'O' AND ID_MAG IS DISTINCT FROM :ID",
                {{"ID", depots.field("ID_MAG").value()}})
                .toLongLong();
        if (principals == 0)
            return;
        if (ui)
            ui->warn(QString::fromUtf8(kOnePrincipalDepot));
        // This drops the whole pending edit or new row, not just INITIAL, and happens even when
        // there is no UI to show the warning.
        depots.cancel();
    });
}

void installThirdPartyRules(TDM& dm)
{
    Dataset& clients = dm.CLIENTS();
    clients.afterInsert.add([](Dataset& c) { c.field("PARTICULIER").setValue(0); });
    clients.beforeClose.add([&dm](Dataset&) { dm.ds("CATALOGUE").close(); });
    // Look-ups by code take the first row of that code (the counter customer is found by its
    // "C0000"), so a second third party of one code would pass for the first. Rows stored twice
    // before keep their code until someone changes it.
    clients.beforePost.add([](Dataset& c) {
        const Field& code = c.field("CODE");
        // Outer spaces do not count as a change: "C0000 " against a stored "C0000" skips the
        // check. A row being inserted is checked in every case.
        if (c.state() != data::DatasetState::Insert &&
            code.asString().trimmed() == code.oldValue().toString().trimmed())
            return;
        checkCodeIsFree(c.transaction(), code.asString(), c.field("ID_CLIENT").value());
    });
    // The balance procedures read SOLDE_INI only, the screens edit the balance of each side.
    clients.beforePost.add([](Dataset& c) {
        Field* stored = c.findField("SOLDE_INI");
        if (!stored)
            return;
        // CLIENT = 1 selects the customer side; any other value selects the supplier side.
        Field& own = c.field(c.field("CLIENT").asInt() == 1 ? "SOLDE_INI_CLIENT" : "SOLDE_INI_FOURN");
        const auto value =
            openingBalanceToStore(optionalMoney(stored->value()), optionalMoney(own.value()),
                                  optionalMoney(own.oldValue()), c.state() == data::DatasetState::Insert);
        // Written only when the amount differs, with null and zero counted as different.
        if (value != optionalMoney(stored->value()))
            stored->setValue(moneyVariant(value));
    });

    dm.ds("CATALOGUE").afterInsert.add([&clients](Dataset& cat) {
        cat.field("ID_TIER").setValue(currentOf(clients, "ID_CLIENT"));
    });
    dm.ds("FACT_ANT").afterInsert.add([&clients](Dataset& fa) {
        fa.field("ID_TIERS").setValue(currentOf(clients, "ID_CLIENT"));
        fa.field("REGLEE").setValue(0);
    });
}

// ---------------------------------------------------------------- other master tables

void installOtherRules(TDM& dm, const MasterDataRulesDeps& deps)
{
    Dataset& variants = dm.ds("CAT_PROD");
    variants.afterInsert.add(
        [&dm](Dataset& v) { v.field("ID_FAM_PROD").setValue(currentOf(dm.ds("PF"), "ID_ART")); });
    UserInteraction* ui = deps.ui;
    // Without a UI the question is skipped and the deletion goes ahead. Throwing comes before the
    // SQL, so a No leaves the NOMENCLATURES rows untouched; after a Yes they are deleted in the
    // variant's own transaction, so both deletions are committed or rolled back together.
    variants.beforeDelete.add([ui](Dataset& v) {
        if (ui && !ui->confirm(QString::fromUtf8(kConfirmVariantDeletion)))
            throw Cancelled();
        db::executeSql(v.transaction(), "DELETE FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = :ID",
                       {{"ID", v.field("ID_CAT_PROD").value()}});
    });

    dm.ds("COMPTES").afterInsert.add([](Dataset& c) { c.field("REG_V_C").setValue(0); });
    dm.ds("REGLEMENTS").afterInsert.add([](Dataset& r) {
        r.field("TIMBRE").setValue(0);
        r.field("REFACTION").setValue(1);
    });
    dm.ds("CHAUFFEURS").afterInsert.add([](Dataset& c) { c.field("SOLDE").set(Money()); });

    // Serial numbers of an entry line take the line's article and document.
    Dataset& serials = dm.ds("NUM_SERIES");
    serials.afterInsert.add([&dm](Dataset& s) {
        // Without this flag the rows belong to an exit line, and enterSerialNumber sets the
        // article and the document itself.
        if (!s.hasFlag(data::DatasetFlag::EntrySerials))
            return;
        Dataset& line = dm.ENTREES();
        const QVariant article = currentOf(line, "ID_ARTICLE");
        s.field("ID_ARTICLE").setValue(article);
        // The designation is copied as text, so renaming the article later does not alter this
        // row.
        s.field("ARTICLE").setValue(db::selectValue(
            s.transaction(), "SELECT DESIGNATION FROM ARTICLES WHERE ID_ART = :ID", {{"ID", article}}));
        s.field("ID_ENTREE").setValue(currentOf(line, "ID_ENTETE"));
    });
    // enterSerialNumber searches ALL_SERIES for known numbers, so the list is read again after
    // each saved or deleted serial; it is opened even if it was closed before.
    auto reopenAll = [&dm](Dataset&) {
        Dataset& all = dm.ds("ALL_SERIES");
        all.close();
        all.open();
    };
    serials.afterPost.add(reopenAll);
    serials.afterDelete.add(reopenAll);

    // These lists have no generator of their own: a new row takes the next free key.
    for (const char* name : {"COMMUNES", "CODE_TVA", "CODE_TLS"}) {
        dm.ds(name).beforePost.add([](Dataset& d) {
            if (d.state() != data::DatasetState::Insert)
                return;
            Field& key = d.field(d.keyFieldName());
            // A key supplied by the caller, such as an import, is kept.
            if (!key.isNull())
                return;
            // Keys 1, 2 and 7 give 8, as gaps are not filled; an empty table gives 1 through the
            // COALESCE. Table and column names cannot be bound as parameters, so they are put into
            // the text from the dataset's own definition.
            const QString sql = QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                                    .arg(d.keyFieldName(), d.updateTable());
            key.setValue(db::selectValue(d.transaction(), sql));
        });
    }
}

// Refuses to delete a row that other tables still point to.
void installDeletionGuards(TDM& dm)
{
    for (const char* name :
         {"CLIENTS", "ARTICLES", "MAGAZINS", "UNITES", "FAMILLES_ARTICLES", "MARQUES", "DEVISES", "COMPTES",
          "CHAUFFEURS", "CAMIONS", "DESTINATION", "COMMUNES", "CODE_TVA", "CODE_TLS"}) {
        dm.ds(name).beforeDelete.add([](Dataset& d) {
            const QString refusal = deletionRefusal(
                usagesOf(d.transaction(), d.updateTable(), d.field(d.keyFieldName()).value()));
            // An empty refusal means the row may go; otherwise the exception leaves beforeDelete
            // while the row still exists, and its text is the message.
            if (!refusal.isEmpty())
                throw data::ValidationError(refusal);
        });
    }
}

} // namespace

// Call this once per data module: every call adds the handlers again, and a second one would, for
// example, ask twice before deleting a variant. The deps are copied from during the call, so the
// struct itself may be temporary.
void installMasterDataRules(TDM& dm, const MasterDataRulesDeps& deps)
{
    installArticleRules(dm, deps);
    installDepotRules(dm, deps);
    installThirdPartyRules(dm);
    installOtherRules(dm, deps);
    installDeletionGuards(dm);
}

} // namespace vorta::masterdata
