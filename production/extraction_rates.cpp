/*
 * Keeps four linked grids in step: materials and norms select the extraction rates, and the
 * focused rate's product selects its packaging. A focus change first posts or drops the rows being
 * typed, then closes and reopens the dependent datasets with new parameters, from
 * materialFocused() down to rateFocused(). The datasets belong to the data module, so the handlers
 * hooked in the constructor are removed in the destructor. Posted rows stay in the TR_VORTA
 * transaction until save() or cancel() commits it.
 */
#include "production/extraction_rates.h"

#include "core/dm/tdm.h"
#include "production/bill_of_materials.h"

namespace vorta::production {

using data::Dataset;
using data::DatasetState;

namespace {

bool hasRow(const Dataset& d)
{
    return d.isActive() && d.recNo() >= 0;
}

// A new row without its required field is taken as abandoned and dropped. An existing row is
// posted even if that field was emptied.
void postIfEditing(Dataset& d, const QString& required)
{
    if (!d.isActive() || !d.isEditing())
        return;
    if (d.state() == DatasetState::Insert && d.field(required).isNull())
        d.cancel();
    else
        d.post();
}

} // namespace

bool productOnRates(db::Transaction& tr, const QVariant& material, const QVariant& norm,
                    const QVariant& product, const QVariant& ownKey)
{
    if (product.isNull())
        return false;
    // IS DISTINCT FROM treats null as an ordinary value: a new row whose ID_TAUX is still null is
    // compared with all stored rows, where <> would match none. The row's own key keeps it from
    // counting itself.
    return db::selectValue(tr,
                           QStringLiteral("SELECT COUNT(*) FROM TAUX_EXTRACTION WHERE ID_MAT = :M AND "
                                          "ID_NORME = :N AND ID_PF = :P AND ID_TAUX IS DISTINCT FROM :K"),
                           {{QStringLiteral("M"), material},
                            {QStringLiteral("N"), norm},
                            {QStringLiteral("P"), product},
                            {QStringLiteral("K"), ownKey}})
               .toLongLong() > 0;
}

ExtractionRates::ExtractionRates(TDM& dm, UserInteraction& ui, std::function<int()> productionType)
    : m_dm(dm), m_ui(ui), m_productionType(std::move(productionType))
{
    for (const char* name : {"PF", "EMBALLAGE", "MATIERES", "normes"}) {
        Dataset& d = m_dm.ds(QLatin1String(name));
        if (!d.isActive())
            d.open();
    }
    // A new rate row belongs to the focused material and norm; a new packaging row to the focused
    // rate row's product (the bill rules gave it the focused bill norm, which means nothing here).
    Dataset& r = rates();
    // Material and norm are written when the row is created, so a row posted after the focus has
    // moved still belongs to the pair it was typed under.
    const auto inserted = r.afterInsert.add([this](Dataset& d) {
        if (d.quiet())
            return;
        d.field(QStringLiteral("ID_MAT")).setValue(focusedMaterial());
        d.field(QStringLiteral("ID_NORME")).setValue(focusedNorm());
        d.field(QStringLiteral("ARRONDI")).setValue(1);
    });
    // In a transformation company a product chosen twice for a material and norm is refused at once.
    const auto changed = r.defineField(QStringLiteral("ID_PF")).onChange.add([this](data::Field& f) {
        // isRunning() stops the handler from re-entering itself, and a quiet dataset is being
        // changed by code, not by typing.
        if (f.isRunning() || rates().quiet() || !productTwice())
            return;
        // The production type comes from the callback if one was given, else from the open
        // DOSSIERS row, else it is 0 and the check does not apply.
        const int type = m_productionType ? m_productionType()
                         : hasRow(m_dm.DOSSIERS())
                             ? int(m_dm.DOSSIERS().field(QStringLiteral("TYPE_PRODUCTION")).asInt())
                             : 0;
        if (type != 2)
            return;
        m_ui.warn(QString::fromUtf8(kMaterialTwice));
        // A new row loses its product, an edited one gets back the product it had. Going round the
        // rules avoids starting this handler again.
        f.setValueWithoutRules(rates().state() == DatasetState::Insert ? QVariant() : f.oldValue());
    });
    // Both handlers capture this, while the dataset can outlive the object, so each registration
    // is kept with the means to undo it.
    m_unhook.push_back([&r, inserted, changed] {
        r.afterInsert.remove(inserted);
        r.defineField(QStringLiteral("ID_PF")).onChange.remove(changed);
    });
    materials().first();
    norms().first();
    materialFocused();
}

ExtractionRates::~ExtractionRates()
{
    // Unhooked before the datasets are touched, so cancelling and closing cannot call into an
    // object being destroyed.
    for (const auto& unhook : m_unhook)
        unhook();
    for (Dataset* d : {&rates(), &packaging()}) {
        if (d->isEditing())
            d->cancel();
        d->close();
    }
}

Dataset& ExtractionRates::materials() const
{
    return m_dm.ds(QStringLiteral("MATIERES"));
}
Dataset& ExtractionRates::norms() const
{
    return m_dm.ds(QStringLiteral("normes"));
}
Dataset& ExtractionRates::rates() const
{
    return m_dm.ds(QStringLiteral("TAUX_EXTRACTION"));
}
Dataset& ExtractionRates::packaging() const
{
    return m_dm.ds(QStringLiteral("EMBALLAGES"));
}

QVariant ExtractionRates::focusedMaterial() const
{
    return hasRow(materials()) ? materials().field(QStringLiteral("ID_ART")).value() : QVariant();
}

QVariant ExtractionRates::focusedNorm() const
{
    return hasRow(norms()) ? norms().field(QStringLiteral("ID_NORME")).value() : QVariant();
}

QVariant ExtractionRates::focusedProduct() const
{
    return hasRow(rates()) ? rates().field(QStringLiteral("ID_PF")).value() : QVariant();
}

void ExtractionRates::materialFocused()
{
    // Typed rows are posted before close(), which would otherwise lose them, and while the
    // datasets still have their old parameters.
    leaveRates();
    leavePackaging();
    Dataset& r = rates();
    r.close();
    r.setParam(QStringLiteral("ID_MAT"), focusedMaterial());
    r.setParam(QStringLiteral("id_norme"), focusedNorm());
    r.open();
    r.first();
    rateFocused();
}

void ExtractionRates::normFocused()
{
    leaveNorms();
    materialFocused();
}

void ExtractionRates::rateFocused()
{
    leavePackaging();
    Dataset& p = packaging();
    p.close();
    const QVariant product = focusedProduct();
    // A rate without a product leaves the packaging closed, so no rows of the previous product
    // remain on screen.
    if (product.isNull())
        return;
    p.setParam(QStringLiteral("ID_ART"), product);
    p.open();
}

bool ExtractionRates::appendRate()
{
    if (focusedMaterial().isNull() || focusedNorm().isNull())
        return false;
    // A norm still being typed is stored before a rate row refers to it.
    leaveNorms();
    leavePackaging();
    Dataset& r = rates();
    if (r.isEditing())
        r.post();
    r.append();
    // The new row has no product yet, so there is no packaging to show.
    packaging().close();
    return true;
}

bool ExtractionRates::appendPackaging()
{
    // The rate row is settled first: an empty new one is dropped, and the product is then taken
    // from the row that remains focused.
    leaveRates();
    const QVariant product = focusedProduct();
    if (product.isNull())
        return false;
    Dataset& p = packaging();
    if (!p.isActive())
        rateFocused();
    if (p.isEditing())
        p.post();
    p.append();
    p.field(QStringLiteral("ID_PRODUIT_FINI")).setValue(product);
    p.field(QStringLiteral("MAT_EMB")).setValue(int(BillPart::Packaging));
    return true;
}

bool ExtractionRates::productTwice() const
{
    Dataset& r = rates();
    if (!r.isEditing())
        return false;
    const data::Field& product = r.field(QStringLiteral("ID_PF"));
    if (product.isNull())
        return false;
    // An edit that leaves the product as it was needs no query. Changing it and then putting it
    // back is also accepted here.
    if (r.state() == DatasetState::Edit && product.value() == product.oldValue())
        return false;
    return productOnRates(r.transaction(), r.field(QStringLiteral("ID_MAT")).value(),
                          r.field(QStringLiteral("ID_NORME")).value(), product.value(),
                          r.field(QStringLiteral("ID_TAUX")).value());
}

ExtractionRates::EnterStep ExtractionRates::enterPressed(const QString& column)
{
    Dataset& r = rates();
    if (!hasRow(r) || r.field(QStringLiteral("ID_PF")).isNull())
        return EnterStep::Stay;
    const bool rateColumn = column.compare(QLatin1String("TAUX"), Qt::CaseInsensitive) == 0 ||
                            column.compare(QLatin1String("QTES"), Qt::CaseInsensitive) == 0;
    // From either column, TAUX and QTES, it is TAUX that must be filled and not zero before the
    // row counts as complete.
    if (rateColumn) {
        const data::Field& taux = r.field(QStringLiteral("TAUX"));
        if (taux.isNull() || taux.asMoney().isZero())
            return EnterStep::Stay;
    }
    if (productTwice()) {
        m_ui.warn(QString::fromUtf8(kProductTwice));
        return EnterStep::Stay;
    }
    return rateColumn ? EnterStep::AskAnotherRow : EnterStep::NextColumn;
}

bool ExtractionRates::askAnotherRow()
{
    // The answer only decides whether a new row follows; the current one is posted either way.
    const bool another = m_ui.confirm(QString::fromUtf8(kAnotherBillRow));
    Dataset& r = rates();
    if (r.isEditing())
        r.post();
    if (another)
        r.append();
    return another;
}

void ExtractionRates::removePackagingOfUnusedProduct(const QVariant& product)
{
    if (product.isNull())
        return;
    // Counts the product's rates under all materials and norms, so callers must delete their own
    // rows first. A product used by two norms still counts 1 after one is removed and keeps its
    // packaging.
    const qint64 users =
        db::selectValue(m_dm.TR_VORTA,
                        QStringLiteral("SELECT COUNT(*) FROM TAUX_EXTRACTION WHERE ID_PF = :P"),
                        {{QStringLiteral("P"), product}})
            .toLongLong();
    if (users > 0)
        return;
    db::executeSql(m_dm.TR_VORTA,
                   QStringLiteral("DELETE FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = :P AND MAT_EMB = 2"),
                   {{QStringLiteral("P"), product}});
}

void ExtractionRates::removeRate()
{
    Dataset& r = rates();
    // A row not stored yet is only cancelled; its product's packaging may serve other rates and is
    // left alone.
    if (r.isEditing() && r.state() == DatasetState::Insert) {
        r.cancel();
        rateFocused();
        return;
    }
    if (!hasRow(r))
        return;
    leavePackaging();
    packaging().close();
    // Read before remove(), after which the focus is on another row or on none.
    const QVariant product = focusedProduct();
    r.remove();
    removePackagingOfUnusedProduct(product);
    rateFocused();
}

void ExtractionRates::removeNorm()
{
    Dataset& n = norms();
    if (n.isEditing() && n.state() == DatasetState::Insert) {
        // A norm not stored yet has no rate: the rows shown are another norm's.
        n.cancel();
        return;
    }
    if (!hasRow(n))
        return;
    // Pending rows are posted first so that the queries below see them and the DELETE takes them
    // too.
    leaveRates();
    leavePackaging();
    packaging().close();
    // The rows go by the material and the norm, with the grids closed on them: a grid left on a row
    // being taken away would write into it.
    rates().close();
    // The material and norm are captured once, so the SELECT and the DELETE work on the same pair.
    const QVariantMap pair{{QStringLiteral("M"), focusedMaterial()}, {QStringLiteral("N"), focusedNorm()}};
    // The products are listed before the DELETE, which removes the only rows that link them to
    // this norm. Their packaging is examined afterwards, when those rows no longer count as users.
    std::vector<QVariant> products;
    {
        db::Query q(m_dm.TR_VORTA,
                    QStringLiteral("SELECT DISTINCT ID_PF FROM TAUX_EXTRACTION WHERE ID_MAT = :M "
                                   "AND ID_NORME = :N AND ID_PF IS NOT NULL"));
        for (auto it = pair.begin(); it != pair.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        while (q.next())
            products.push_back(q.value(0));
    }
    db::executeSql(m_dm.TR_VORTA,
                   QStringLiteral("DELETE FROM TAUX_EXTRACTION WHERE ID_MAT = :M AND ID_NORME = :N"), pair);
    for (const QVariant& p : products)
        removePackagingOfUnusedProduct(p);
    // The norm goes after its rates, so that no rate refers to a norm already removed.
    n.remove();
    materialFocused();
}

void ExtractionRates::leaveRates()
{
    postIfEditing(rates(), QStringLiteral("ID_PF"));
}

void ExtractionRates::leavePackaging()
{
    postIfEditing(packaging(), QStringLiteral("ID_MATIERE"));
}

void ExtractionRates::leaveNorms()
{
    Dataset& n = norms();
    if (!n.isActive() || !n.isEditing())
        return;
    // Taken before post(), which ends the insert state.
    const bool added = n.state() == DatasetState::Insert;
    // Only a new norm with a blank name is dropped; a stored norm whose name was cleared is still
    // posted.
    if (added && n.field(QStringLiteral("NORME")).asString().trimmed().isEmpty()) {
        n.cancel();
        return;
    }
    n.post();
    // The rows shown are those of the norm now stored, so that a rate typed next is seen under it.
    if (added)
        materialFocused();
}

void ExtractionRates::save()
{
    // The norm is posted before the rates that refer to it, and the rates before their packaging;
    // the commit then covers all three.
    leaveNorms();
    leaveRates();
    leavePackaging();
    m_dm.TR_VORTA.commitRetaining();
}

void ExtractionRates::cancel()
{
    // Only rows still being typed are taken back. Rows posted earlier, for instance by moving to
    // another material, are kept by the commit below.
    for (Dataset* d : {&rates(), &packaging(), &norms()})
        if (d->isActive() && d->isEditing())
            d->cancel();
    m_dm.TR_VORTA.commitRetaining();
}

} // namespace vorta::production
