// Rules of the sales lines dataset `SORTIES`. The running marks are those of the fields QUANTITE,
// PRIX_UNITAIRE, QUANTITE_CONDITIONNE, QUANTITE_PALETTE_U and DISTANCE; bulk work raises the
// dataset's quiet flag. Arithmetic lives in amounts.h.
#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/rules/stock_guard.h"
#include "sales/rules/sales_common.h"
#include "sales/rules/sales_rules.h"

namespace vorta::rules {

using data::Dataset;
using data::Field;
using data::RunningMark;
using detail::currentValue;
using detail::hasCurrentRow;

namespace {

const QString kMissingArticle = QStringLiteral("Champs article doit avoir une valeur");
const QString kShortStock = QStringLiteral("Quantité insuffisante en stock");

// Steps of the quantity block.
enum Step { Amounts = 1, LineTotals = 2, Cost = 4, Cartons = 8, Pallets = 16 };

bool isReturnKind(qint64 kind)
{
    return kind == 5 || kind == 7; // credit notes and customer returns bring stock back
}

class SalesLineRules : public QObject
{
public:
    SalesLineRules(TDM& dm, const SalesRulesDeps& deps)
        : QObject(&dm), m_dm(dm), m_deps(deps), m_lines(dm.SORTIES()), m_header(dm.ENTET_SORTIES())
    {
    }
    void install();

private:
    Dataset& lines() const { return m_lines; }
    Dataset& header() const { return m_header; }
    Field& f(const char* column) const { return lines().field(QLatin1String(column)); }
    QVariant headerValue(const char* column) const { return currentValue(header(), QLatin1String(column)); }
    qint64 kind() const { return f("NATURE_SORTIE").asInt(); }
    // The header's kind wins over the line's own; a line handled without a current header row
    // falls back on what it carries.
    qint64 headerKind() const
    {
        return hasCurrentRow(header()) ? headerValue("NATURE_SORTIE").toLongLong() : kind();
    }
    // With TRANSPORT = 1 the line amounts are also multiplied by the line's distance.
    std::optional<Money> distance() const
    {
        if (detail::setting(m_dm, QStringLiteral("TRANSPORT")) == 1)
            return f("DISTANCE").asMoney();
        return std::nullopt;
    }
    int newSql() const { return int(detail::setting(m_dm, QStringLiteral("NEW_SQL"))); }
    bool quiet() const { return lines().quiet(); }

    void quantitySteps(int steps);
    void copyFromHeader();

    void SORTIESQUANTITEChange();
    void SORTIESPRIX_UNITAIREChange();
    void SORTIESP_U_A_REMChange();
    void SORTIESHTChange();
    void SORTIESTAUX_TVAChange();
    void SORTIESCR_UChange();
    void SORTIESDISTANCEChange();
    void SORTIESQUANTITE_CONDITIONNEChange();
    void SORTIESQUANTITE_PALETTESChange();
    void SORTIESID_ARTICLEChange();

    void SORTIESBeforeInsert();
    void SORTIESAfterInsert();
    void SORTIESBeforePost();
    void SORTIESAfterPost();
    void SORTIESBeforeDelete();
    void SORTIESAfterDelete();
    void SORTIESAfterOpen();
    void SORTIESBeforeClose();

    void checkStock();
    void removeSerialNumbers();
    void refreshFooter();
    void readFooter();

    // What the stock test needs of the line's article, as read when the article was chosen: posting
    // the line does not read the article again.
    struct ArticleKind
    {
        // Key of the article the two answers belong to; articleKind() compares it with the line's
        // ID_ARTICLE before reusing them.
        QVariant id;
        qint64 matiere = 0;
        qint64 gestion = 0;
    };
    std::optional<ArticleKind> articleKind();
    void keepArticleKind(const Dataset& article);

    TDM& m_dm;
    SalesRulesDeps m_deps;
    // The module's two datasets, asked for many times per line typed; the data module keeps them.
    Dataset& m_lines;
    Dataset& m_header;
    // Kept from before the delete, since the row and its kind are gone when the after-delete rule
    // decides on the footer.
    qint64 m_deletedKind = 0;
    std::optional<ArticleKind> m_articleKind;
    // True while a footer refresh waits in the event queue; further posts and deletes then add no
    // second one.
    bool m_footerPending = false;
};

void SalesLineRules::install()
{
    Dataset& s = lines();
    auto rule = [&](const char* column, void (SalesLineRules::*handler)()) {
        detail::onFieldChange(s, column, this, handler);
    };
    rule("QUANTITE", &SalesLineRules::SORTIESQUANTITEChange);
    rule("PRIX_UNITAIRE", &SalesLineRules::SORTIESPRIX_UNITAIREChange);
    rule("P_U_A_REM", &SalesLineRules::SORTIESP_U_A_REMChange);
    rule("HT", &SalesLineRules::SORTIESHTChange);
    rule("TAUX_TVA", &SalesLineRules::SORTIESTAUX_TVAChange);
    rule("CR_U", &SalesLineRules::SORTIESCR_UChange);
    rule("DISTANCE", &SalesLineRules::SORTIESDISTANCEChange);
    rule("QUANTITE_CONDITIONNE", &SalesLineRules::SORTIESQUANTITE_CONDITIONNEChange);
    rule("QUANTITE_PALETTES", &SalesLineRules::SORTIESQUANTITE_PALETTESChange);
    rule("ID_ARTICLE", &SalesLineRules::SORTIESID_ARTICLEChange);
    // A new discount or rate takes effect through the next change of P_U_A_REM.
    s.defineField(QStringLiteral("REMISE")).onChange.clear();
    s.defineField(QStringLiteral("TAUX_REMISE")).onChange.clear();

    s.beforeInsert.add([this](Dataset&) { SORTIESBeforeInsert(); });
    s.afterInsert.add([this](Dataset&) { SORTIESAfterInsert(); });
    s.beforePost.add([this](Dataset&) { SORTIESBeforePost(); });
    s.afterPost.add([this](Dataset&) { SORTIESAfterPost(); });
    s.beforeDelete.add([this](Dataset&) { SORTIESBeforeDelete(); });
    s.afterDelete.add([this](Dataset&) { SORTIESAfterDelete(); });
    s.afterOpen.add([this](Dataset&) { SORTIESAfterOpen(); });
    s.beforeClose.add([this](Dataset&) { SORTIESBeforeClose(); });
}

// ------------------------------------------------------------------ amounts

void SalesLineRules::quantitySteps(int steps)
{
    // Precondition: the caller holds the running mark of QUANTITE. Writing QUANTITE_PALETTES below
    // starts the pallets rule, which would otherwise recompute the quantity from the pallet count.
    // The cartons and pallets rules each leave out the step that would rewrite their own field.
    const double q = f("QUANTITE").asDouble();
    if (steps & Amounts) {
        f("AUTRES_TAXES").set(perQuantity(q, f("AUTRE_TAXE_U").asMoney()));
        f("POIDS").set(perQuantity(q, f("POIDS_U").asMoney()));
        f("CBM").set(perQuantity(q, f("CBM_U").asMoney()));
    }
    if (steps & LineTotals) {
        const auto d = distance();
        // Same quantity and distance at two prices, before and after discount. Example: 10 pieces
        // at 100 before and 90 after, over a distance of 3 with TRANSPORT = 1, give 3000 and 2700;
        // without TRANSPORT, 1000 and 900. Writing HT then starts its rule, which fills TVA and
        // TTC.
        f("HT_AVANT_REMISE").set(lineAmount(f("P_U_A_REM").asMoney(), q, d));
        f("HT").set(lineAmount(f("PRIX_UNITAIRE").asMoney(), q, d));
    }
    if (steps & Cost)
        f("CONSOMATION").set(perQuantity(q, f("CR_U").asMoney()));
    if ((steps & Cartons) && !f("QUANTITE_CONDITIONNE").isRunning()) {
        RunningMark mark(f("QUANTITE_CONDITIONNE"));
        f("QUANTITE_CONDITIONNE").setValue(cartons(q, f("QUANTITE_CONDITIONNE_U").asDouble()));
    }
    if ((steps & Pallets) && !f("QUANTITE_PALETTE_U").isRunning()) {
        RunningMark mark(f("QUANTITE_PALETTE_U"));
        f("QUANTITE_PALETTES").setValue(pallets(q, f("QUANTITE_PALETTE_U").asDouble(), newSql()));
    }
}

void SalesLineRules::SORTIESQUANTITEChange()
{
    Field& q = f("QUANTITE");
    // Under a mark the quantity is being written by the cartons or pallets rule, which runs the
    // steps it needs itself.
    if (q.isRunning())
        return;
    RunningMark mark(q);
    quantitySteps(Amounts | LineTotals | Cost | Cartons | Pallets);
}

void SalesLineRules::SORTIESPRIX_UNITAIREChange()
{
    Field& pu = f("PRIX_UNITAIRE");
    if (pu.isRunning())
        return;
    RunningMark mark(pu);
    const double q = f("QUANTITE").asDouble();
    f("HT").set(lineAmount(pu.asMoney(), q, distance()));
    // A typed price sets the unit discount: with 100 before discount, a price of 85 makes REMISE
    // 15. install() leaves REMISE without a rule, so this write does not come back to the price.
    f("REMISE").set(f("P_U_A_REM").asMoney() - pu.asMoney());
    // A production consumption is valued at its unit price.
    if (kind() == 4)
        f("CR_U").set(pu.asMoney());
    f("CONSOMATION").set(perQuantity(q, f("CR_U").asMoney()));
    f("PU_TTC").set(unitPriceWithVat(pu.asMoney(), f("TAUX_TVA").asMoney()));
}

void SalesLineRules::SORTIESP_U_A_REMChange()
{
    const Money before = f("P_U_A_REM").asMoney();
    const double q = f("QUANTITE").asDouble();
    f("HT_AVANT_REMISE").set(lineAmount(before, q, distance()));
    const Money discount = unitDiscount(before, f("TAUX_REMISE").asMoney());
    f("REMISE").set(discount);
    // Writing the net price starts its rule, which fills HT and PU_TTC and works REMISE out again
    // with the same result: for 200 before discount and a discount of 20, the price becomes 180
    // and REMISE 200 - 180 = 20.
    f("PRIX_UNITAIRE").set(before - discount);
    f("CONSOMATION").set(perQuantity(q, f("CR_U").asMoney()));
}

void SalesLineRules::SORTIESHTChange()
{
    const Money ht = f("HT").asMoney();
    const Money vat = vatAmount(ht, f("TAUX_TVA").asMoney());
    f("TVA").set(vat);
    f("TTC").set(lineTtc(ht, vat));
    f("CONSOMATION").set(perQuantity(f("QUANTITE").asDouble(), f("CR_U").asMoney()));
}

void SalesLineRules::SORTIESTAUX_TVAChange()
{
    detail::QuietMark quietFlag(lines());
    // Called directly because a new rate does not touch HT, so the rule of HT would not start by
    // itself. PU_TTC is refreshed below for the same reason, as the price has not changed either.
    SORTIESHTChange();
    f("PU_TTC").set(unitPriceWithVat(f("PRIX_UNITAIRE").asMoney(), f("TAUX_TVA").asMoney()));
}

void SalesLineRules::SORTIESCR_UChange()
{
    f("CONSOMATION").set(perQuantity(f("QUANTITE").asDouble(), f("CR_U").asMoney()));
}

void SalesLineRules::SORTIESDISTANCEChange()
{
    Field& d = f("DISTANCE");
    if (d.isRunning())
        return;
    RunningMark mark(d);
    // Whatever TRANSPORT holds: a distance typed on a line always counts for it.
    f("HT").set(lineAmount(f("PRIX_UNITAIRE").asMoney(), f("QUANTITE").asDouble(), d.asMoney()));
}

void SalesLineRules::SORTIESQUANTITE_CONDITIONNEChange()
{
    Field& packs = f("QUANTITE_CONDITIONNE");
    if (packs.isRunning())
        return;
    RunningMark packsMark(packs);
    Field& q = f("QUANTITE");
    if (!q.isRunning()) {
        RunningMark qMark(q);
        // Example: 4 cartons of 12 give 48. The mark on the quantity keeps its own rule from
        // running, so the dependent steps are called by hand, without Cartons because the carton
        // count is the source here.
        q.setValue(quantityOfPacks(f("QUANTITE_CONDITIONNE_U").asDouble(), packs.asDouble()));
        quantitySteps(Amounts | LineTotals | Cost | Pallets);
    }
    Field& perPallet = f("QUANTITE_PALETTE_U");
    if (!perPallet.isRunning() && !perPallet.isNull() && perPallet.asDouble() != 0) {
        RunningMark qMark(q);
        RunningMark palletMark(perPallet);
        f("QUANTITE_PALETTES").setValue(pallets(q.asDouble(), perPallet.asDouble(), newSql()));
    }
}

void SalesLineRules::SORTIESQUANTITE_PALETTESChange()
{
    Field& perPallet = f("QUANTITE_PALETTE_U");
    // Raised without testing it first, as this rule has no early return. It tells the steps and
    // the cartons rule not to rewrite the pallet count from which the quantity is being derived.
    RunningMark palletMark(perPallet);
    Field& q = f("QUANTITE");
    if (!q.isRunning()) {
        RunningMark qMark(q);
        q.setValue(quantityOfPacks(perPallet.asDouble(), f("QUANTITE_PALETTES").asDouble()));
        quantitySteps(Amounts | LineTotals | Cost | Cartons);
    }
    Field& packs = f("QUANTITE_CONDITIONNE");
    Field& perCarton = f("QUANTITE_CONDITIONNE_U");
    // Also reached when the quantity was already running, that is when the QUANTITE rule has set
    // the pallet count: the block above is then skipped and only the cartons are worked out again.
    // A null or zero carton size leaves them alone.
    if (!packs.isRunning() && !perCarton.isNull() && perCarton.asDouble() != 0) {
        RunningMark qMark(q);
        RunningMark packsMark(packs);
        packs.setValue(cartons(q.asDouble(), perCarton.asDouble()));
    }
}

void SalesLineRules::SORTIESID_ARTICLEChange()
{
    if (quiet())
        return;
    Dataset& article = m_dm.ds(QStringLiteral("SELECT_PRODUIT"));
    detail::reopenWith(article, QStringLiteral("ID_ART"), f("ID_ARTICLE").value());
    const QVariant designation = currentValue(article, QStringLiteral("DESIGNATION"));
    f("DESIGNATION").setValue(designation);
    f("FULL_DESIGNATION").setValue(designation);
    f("ID_UNITE").setValue(currentValue(article, QStringLiteral("ID_UNITE")));
    f("GEST_STOCK").setValue(currentValue(article, QStringLiteral("GESTION_STOCK")));
    const double perCarton = currentValue(article, QStringLiteral("CONDITIONNEMENT")).toDouble();
    keepArticleKind(article);
    // Runs the cartons rule, which brings the quantity to whole cartons of the line's carton size.
    f("QUANTITE_CONDITIONNE").setValue(cartons(f("QUANTITE").asDouble(), perCarton));
    article.close();
}

void SalesLineRules::keepArticleKind(const Dataset& article)
{
    // An article that was not found clears the kept answers, so those of the previous article are
    // not applied to it.
    if (!hasCurrentRow(article)) {
        m_articleKind.reset();
        return;
    }
    m_articleKind = ArticleKind{currentValue(article, QStringLiteral("ID_ART")),
                                currentValue(article, QStringLiteral("MATIERE")).toLongLong(),
                                currentValue(article, QStringLiteral("GESTION_STOCK")).toLongLong()};
}

std::optional<SalesLineRules::ArticleKind> SalesLineRules::articleKind()
{
    const QVariant id = f("ID_ARTICLE").value();
    // Ids are compared as numbers, whatever type each variant holds. A null on either side does
    // not count as the same article, and a mismatch, such as an article set under the quiet flag,
    // leads to a new read.
    const bool same = m_articleKind && !id.isNull() && !m_articleKind->id.isNull() &&
                      m_articleKind->id.toLongLong() == id.toLongLong();
    if (!same) {
        Dataset& article = m_dm.ds(QStringLiteral("SELECT_PRODUIT"));
        detail::reopenWith(article, QStringLiteral("ID_ART"), id);
        keepArticleKind(article);
        article.close();
    }
    return m_articleKind;
}

// ------------------------------------------------------------------ new line, post, delete

void SalesLineRules::copyFromHeader()
{
    if (!hasCurrentRow(header()))
        return; // a line posted on its own keeps what it carries
    // Runs at insert and again before each post that is not quiet, so a header value changed in
    // between still reaches the line. These columns have the same name on both sides; F_P, below,
    // is the exception and takes F_POSE.
    for (const char* column : {"DATE_PIECE", "ID_CLIENT", "NATURE_SORTIE", "DESTOCKER", "AJOUTER_CREANCE",
                               "ID_AUTRES_SORTIES", "ID_FP", "CESSION", "ID_MAGAZIN"})
        f(column).setValue(headerValue(column));
    f("F_P").setValue(headerValue("F_POSE"));
}

void SalesLineRules::SORTIESBeforeInsert()
{
    if (quiet())
        return;
    // A document's first line must refer to a stored header.
    Dataset& h = header();
    // A header in edit state is already in the table. A new one is posted so that ID_ENTETE has a
    // row to point to, put back into edit so that typing can go on, and committed with the
    // transaction retained: from then on a rollback no longer removes it.
    if (h.state() == data::DatasetState::Insert) {
        h.post();
        h.edit();
        m_dm.TR_VORTA.commitRetaining();
    }
}

void SalesLineRules::SORTIESAfterInsert()
{
    if (quiet())
        return;
    copyFromHeader();
    f("ID_ENTETE").setValue(headerValue("ID_ENT_SORT"));
    f("FRANCHISE").setValue(headerValue("CLASSE"));
    f("UTILISATEUR").setValue(detail::userNameOf(m_deps));
    f("QUANTITE").setValue(0.0);
    f("OLD_QUANTITE").setValue(0.0);
    f("TAUX_REMISE").set(Money());
    f("REMISE").set(Money());
    // One is the neutral distance: with TRANSPORT = 1 the amounts are multiplied by it, and zero
    // would wipe them out.
    f("DISTANCE").set(Money::fromInt(1));
    const qint64 k = headerKind();
    // SENS and QTE_SENS say the same thing as text and as a number and must agree: kind 5 gives
    // "-" and -1, kind 3 gives "+" and 1.
    f("SENS").setValue(isReturnKind(k) ? QStringLiteral("-") : QStringLiteral("+"));
    f("QTE_SENS").setValue(isReturnKind(k) ? -1 : 1);
    if (k == 4) {
        f("ID_LFP").setValue(currentValue(m_dm.ENTREES(), QStringLiteral("ID_ENTREE")));
        // Replaces the F_P that copyFromHeader() took from F_POSE, so it has to come after that
        // call.
        f("F_P").setValue(headerValue("ID_FP"));
    }
}

void SalesLineRules::SORTIESBeforePost()
{
    if (f("ID_ARTICLE").isNull())
        throw data::ValidationError(kMissingArticle);
    const PackFigures packs =
        packFigures(f("QUANTITE").asDouble(), f("QUANTITE_CONDITIONNE_U").asDouble(),
                    f("QUANTITE_PALETTE_U").asDouble(), f("QUANTITE_CONDITIONNE").asDouble());
    if (packs.cartonPalette)
        f("CARTON_PALETTE").setValue(*packs.cartonPalette);
    f("PIECE_CARTON").setValue(packs.pieceCarton);
    // Quiet posts stop here. They get the article test and the pack figures, but no header copy,
    // user name or stock test; those are up to the code that raised the flag.
    if (quiet())
        return;

    // The header values are copied before the stock test, so that the line is tested in the depot
    // and on the date it is about to be stored with.
    f("OLD_QUANTITE").setValue(f("QUANTITE").asDouble());
    copyFromHeader();
    f("UTILISATEUR").setValue(detail::userNameOf(m_deps));
    f("FRANCHISE").setValue(0);
    if (headerKind() == 4) {
        f("ID_LFP").setValue(currentValue(m_dm.ENTREES(), QStringLiteral("ID_ENTREE")));
        f("F_P").setValue(headerValue("ID_FP"));
    }
    // Throws on refusal, so the post does not take place. It reads DESTOCKER as copied from the
    // header just above.
    checkStock();
}

void SalesLineRules::checkStock()
{
    // Three cases go untested: no guard was supplied, the document brings stock back, or the line
    // does not take its quantity out of stock.
    if (!m_deps.stockGuard || isReturnKind(headerKind()) || f("DESTOCKER").asInt() != 1)
        return;
    // Services and articles kept out of stock are never tested.
    const std::optional<ArticleKind> article = articleKind();
    if (!article || article->matiere == 1 || article->gestion != 1)
        return;
    std::optional<qint64> lineId;
    // Only an edited line already has a stored row; its id lets the guard tell that row from the
    // others. A new line passes no id.
    if (lines().state() == data::DatasetState::Edit)
        lineId = f("ID_SORTIE").asInt();
    const QDate date =
        hasCurrentRow(header()) ? headerValue("DATE_PIECE").toDate() : f("DATE_PIECE").asDate();

    std::optional<QString> refusal;
    const auto ask = [&] {
        return m_deps.stockGuard->check(f("ID_ARTICLE").asInt(), f("ID_MAGAZIN").asInt(), date,
                                        f("QUANTITE").asDouble(), lineId, f("REF_ENTREE").asString());
    };
    // A guard that only reads is asked directly. One that writes while checking is wrapped in a
    // savepoint, so its trial changes can be undone without touching the rest of the document's
    // transaction.
    if (!m_deps.stockGuard->writes()) {
        refusal = ask();
    } else {
        db::Transaction& tr = lines().transaction();
        db::executeSql(tr, QStringLiteral("SAVEPOINT SALES_LINE_STOCK_GUARD"));
        try {
            refusal = ask();
        } catch (...) {
            // Rolling back to a savepoint undoes the work but keeps the savepoint itself, hence
            // the separate release; ONLY leaves any other savepoint alone. The caught exception is
            // then passed on unchanged.
            db::executeSql(tr, QStringLiteral("ROLLBACK TO SAVEPOINT SALES_LINE_STOCK_GUARD"));
            db::executeSql(tr, QStringLiteral("RELEASE SAVEPOINT SALES_LINE_STOCK_GUARD ONLY"));
            throw;
        }
        // Undone after a normal answer too, accepted or refused: the guard's writes served the
        // check alone, and the answer is already held in `refusal`.
        db::executeSql(tr, QStringLiteral("ROLLBACK TO SAVEPOINT SALES_LINE_STOCK_GUARD"));
        db::executeSql(tr, QStringLiteral("RELEASE SAVEPOINT SALES_LINE_STOCK_GUARD ONLY"));
    }
    // No value means accepted. An empty text is still a refusal: it shows no warning of its own,
    // but the exception below stops the post.
    if (!refusal)
        return;
    if (!refusal->isEmpty() && m_deps.ui)
        m_deps.ui->warn(*refusal);
    throw data::ValidationError(kShortStock);
}

// The footer shown beside the lines is read again once the screen is back to its events, however
// many lines were posted or deleted meanwhile (typed one by one, or fifty put by the product list):
// a document of a hundred lines is summed once per refresh of the screen, not once per line. A
// footer nobody has opened yet is opened at once; whoever reads the sums without waiting for the
// events (the totals, the prints) reads the footer again itself.
void SalesLineRules::refreshFooter()
{
    if (!m_dm.ds(QStringLiteral("PIED_VENTE")).isActive()) {
        readFooter();
        return;
    }
    if (m_footerPending)
        return;
    m_footerPending = true;
    // Queued, so it runs when control returns to the event loop and not inside the current post or
    // delete. With `this` as context, Qt drops the call if the rules object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before reading, so a failed read does not block later refreshes.
            m_footerPending = false;
            // Closed meanwhile (the document saved or given up): nothing shows it any more.
            if (m_dm.ds(QStringLiteral("PIED_VENTE")).isActive())
                readFooter();
        },
        Qt::QueuedConnection);
}

void SalesLineRules::readFooter()
{
    const QVariant id = hasCurrentRow(header()) ? headerValue("ID_ENT_SORT") : QVariant();
    detail::reopenWith(m_dm.ds(QStringLiteral("PIED_VENTE")), QStringLiteral("Entet"), id);
}

void SalesLineRules::SORTIESAfterPost()
{
    if (quiet())
        return;
    // Among kinds 1 to 7, only 4, the production consumption, leaves the footer alone.
    const qint64 k = kind();
    if ((k >= 1 && k <= 3) || (k >= 5 && k <= 7))
        refreshFooter();
}

void SalesLineRules::SORTIESBeforeDelete()
{
    m_deletedKind = kind();
    if (quiet())
        return;
    removeSerialNumbers();
    Dataset& packaging = m_dm.ds(QStringLiteral("DETAIL_CONSIGNE_LIGNE"));
    packaging.close();
    packaging.setParam(QStringLiteral("ID_ENTET"), f("ID_ENTETE").value());
    packaging.setParam(QStringLiteral("ID_LIGNES"), f("ID_SORTIE").value());
    packaging.open();
    detail::deleteAllRows(packaging);
    packaging.close();
}

// A sale's serial numbers are recorded per article and document (NUM_SERIES.ID_SORTIE holds the
// header), not per line. Deleting one line must not take the numbers typed for another line of the
// same article: they go only with the last line of that article on the document. Where the table
// also records the line (ID_LIGNE_SORTIE), the line's own numbers go at once.
void SalesLineRules::removeSerialNumbers()
{
    db::Transaction& tr = lines().transaction();
    // The system table of columns is asked first, because a statement that names a missing column
    // would fail to prepare.
    const bool lineColumn =
        db::selectValue(
            tr, QStringLiteral("select count(*) from RDB$RELATION_FIELDS where "
                               "RDB$RELATION_NAME = 'NUM_SERIES' and RDB$FIELD_NAME = 'ID_LIGNE_SORTIE'"))
            .toLongLong() > 0;
    const QString lastOfArticle = QStringLiteral(
        "not exists (select 1 from SORTIES L where L.ID_ENTETE = :ID_SORTIE and L.ID_ARTICLE = :ID_ARTICLE "
        "and L.ID_SORTIE <> :ID_LIGNE)");
    QStringList text{QStringLiteral("SELECT * FROM NUM_SERIES"),
                     QStringLiteral("WHERE ID_ARTICLE = :ID_ARTICLE"),
                     QStringLiteral("and id_num is not null"), QStringLiteral("AND ID_SORTIE = :ID_SORTIE")};
    // Numbers recorded with a line go with that line; those without one, in the same table, still
    // wait for the last line of the article.
    if (lineColumn)
        text << QStringLiteral("and (ID_LIGNE_SORTIE = :ID_LIGNE or (ID_LIGNE_SORTIE is null and ") +
                    lastOfArticle + QStringLiteral("))");
    else
        text << QStringLiteral("and ") + lastOfArticle;

    Dataset& serials = m_dm.ds(QStringLiteral("NUM_SERIES"));
    serials.setFlag(data::DatasetFlag::SalesSerials); // its new-row rule stays silent
    try {
        serials.close();
        // The dataset keeps this text afterwards, so other users of NUM_SERIES cannot rely on
        // finding their own query there.
        serials.setSelectSql(text);
        serials.setParam(QStringLiteral("ID_ARTICLE"), f("ID_ARTICLE").value());
        serials.setParam(QStringLiteral("ID_SORTIE"), f("ID_ENTETE").value());
        serials.setParam(QStringLiteral("ID_LIGNE"), f("ID_SORTIE").value());
        serials.open();
        detail::deleteAllRows(serials);
        serials.close();
    } catch (...) {
        // Lowered on failure too; otherwise the new-row rule would stay silent after the error.
        serials.setFlag(data::DatasetFlag::SalesSerials, false);
        throw;
    }
    serials.setFlag(data::DatasetFlag::SalesSerials, false);
}

void SalesLineRules::SORTIESAfterDelete()
{
    if (quiet())
        return;
    // A customer return's footer is refreshed when the return is saved.
    if ((m_deletedKind >= 1 && m_deletedKind <= 3) || m_deletedKind == 5 || m_deletedKind == 6)
        refreshFooter();
}

void SalesLineRules::SORTIESAfterOpen()
{
    if (quiet())
        return;
    if (hasCurrentRow(lines()) && kind() == 3)
        detail::reopenWith(m_dm.ds(QStringLiteral("SUM_VENTES_COMPTOIRE")), QStringLiteral("ID"),
                           currentValue(lines(), QStringLiteral("ID_ENTETE")));
}

void SalesLineRules::SORTIESBeforeClose()
{
    if (!quiet())
        m_dm.ds(QStringLiteral("SUM_VENTES_COMPTOIRE")).close();
}

} // namespace

// One row per VAT rate: lines at 19 and at 9 give two rows. The total with tax is named TCC in the
// result, not TTC.
Dataset& PIED_VENTE(TDM& dm)
{
    return detail::ensureQuery(
        dm, QStringLiteral("PIED_VENTE"),
        {QStringLiteral("select TAUX_TVA as TAUX, sum(HT_AVANT_REMISE) as HT_AV, sum(REMISES) as REMISE,"),
         QStringLiteral("sum(HT) as HT, sum(TVA) as TVA, sum(TTC) as TCC"), QStringLiteral("from SORTIES"),
         QStringLiteral("where ID_ENTETE = :Entet"), QStringLiteral("group by TAUX_TVA"),
         QStringLiteral("order by TAUX_TVA")});
}

void installSalesLineRules(TDM& dm, const SalesRulesDeps& deps)
{
    detail::ensureQuery(
        dm, QStringLiteral("SELECT_PRODUIT"),
        {QStringLiteral("SELECT * FROM ARTICLES"), QStringLiteral("WHERE ARTICLES.id_art = :ID_ART")});
    // Declares the footer dataset beforehand, because the footer rules look it up by name.
    PIED_VENTE(dm);
    detail::ensureQuery(dm, QStringLiteral("SUM_VENTES_COMPTOIRE"),
                        {QStringLiteral("select sum(TTC) as TCC from SORTIES"),
                         QStringLiteral("where ID_ENTETE = :ID"), QStringLiteral("and NATURE_SORTIE = 3")});
    Dataset& lines = dm.SORTIES();
    lines.addLookupField(QStringLiteral("UNITE"), data::FieldKind::Text, QStringLiteral("ID_UNITE"),
                         &dm.ds(QStringLiteral("UNITES")), QStringLiteral("ID_UNITE"),
                         QStringLiteral("UNITE"));
    // Formats the display only; the stored counts are not rounded by it.
    lines.defineField(QStringLiteral("QUANTITE_CONDITIONNE")).setDisplayFormat(QStringLiteral("0"));
    lines.defineField(QStringLiteral("QUANTITE_PALETTES")).setDisplayFormat(QStringLiteral("0"));
    auto* rules = new SalesLineRules(dm, deps); // owned by the data module
    rules->install();
}

} // namespace vorta::rules
