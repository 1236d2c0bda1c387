// The dialogs TEDIT_VENTE opens on the current document: transport note, the customer's purchases
// by product, issuer identity, weights and volumes, a line's detailed designation and the wanted
// total of the document.
#include "sales/ui/edit_vente.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "sales/entry_extras.h"
#include "sales/sales_common.h"
#include "sales/ui/entry_dialogs.h"
#include "sales/ui/small_dialogs.h"

namespace vorta::sales::ui {

using data::Dataset;

void TEDIT_VENTE::cxButton9Click()
{
    // "Transport": the note starts with the quantity of the lines when none was typed.
    commitOpenEditor();
    if (!guarded([&] { fillTransportQuantity(m_dm); }))
        return;
    TBON_TRANSPORT note(m_ctx, *m_entry, this);
    showModal(note);
    m_binder->reload(false);
    refreshTotals();
}

void TEDIT_VENTE::cxButton13Click()
{
    // "Produits/client": what the customer bought over the fiscal year.
    Dataset& h = m_dm.ENTET_SORTIES();
    const QVariant customer = detail::currentValue(h, QStringLiteral("ID_CLIENT"));
    guarded([&] {
        const QDate from = detail::fiscalYearStart(m_dm), to = detail::fiscalYearEnd(m_dm);
        struct Close
        {
            TDM& dm;
            ~Close()
            {
                if (Dataset* d = dm.findDataset(QStringLiteral("VENTE_CLIENT_PRODUITS")))
                    d->close();
            }
        } close{m_dm};
        TVENTE_CLIENT_PRODUITS sales(m_ctx, customer,
                                     detail::currentValue(h, QStringLiteral("DENOMINATION")).toString(), from,
                                     to, this);
        showModal(sales);
    });
}

void TEDIT_VENTE::cxButton1Click()
{
    // "Entête Facture": an empty issuer identity is filled from the company and the depot first.
    if (!guarded([&] { fillIssuerIdentity(m_dm); }))
        return;
    TENTET_FACTURE identity(m_dm, m_ui, this);
    showModal(identity);
    m_binder->reload(false);
}

void TEDIT_VENTE::cxButton8Click()
{
    // "Infos": the weights and volumes as the header's rules left them once posted.
    Dataset& h = m_dm.ENTET_SORTIES();
    const bool ok = guarded([&] {
        if (h.isEditing()) {
            m_binder->flush();
            h.post();
            h.edit();
        }
    });
    if (!ok)
        return;
    TINFOS_FACTURE infos(m_dm, m_ui, this);
    showModal(infos);
}

void TEDIT_VENTE::fullDesignation()
{
    Dataset& s = m_dm.SORTIES();
    if (!s.isActive() || s.recNo() < 0 || s.field(QStringLiteral("ID_ARTICLE")).isNull())
        return;
    commitOpenEditor();
    TFULL_DESIGNATION designation(m_dm, m_ui, s, this);
    designation.FULL_DESIGNATION_VENTE->setVisible(true);
    showModal(designation);
    DETAIL_VENTE->viewport()->update();
}

void TEDIT_VENTE::wantedTotal()
{
    Dataset& s = m_dm.SORTIES();
    if (!s.isActive() || s.recNo() < 0)
        return;
    // The wanted total rewrites the line's price: the same right as typing it.
    if (!m_pricesEditable) {
        m_ui.warn(QString::fromUtf8(kNoRightsMessage));
        return;
    }
    commitOpenEditor();
    if (s.field(QStringLiteral("QUANTITE")).asDouble() < 0) {
        m_ui.warn(QString::fromUtf8(extra_texts::kPositiveQuantity));
        return;
    }
    guarded([&] {
        if (s.isEditing()) {
            try {
                s.post();
            } catch (const data::ValidationError& e) {
                m_ui.warn(e.message());
                return;
            }
        }
        const QVariant document = detail::currentValue(m_dm.ENTET_SORTIES(), QStringLiteral("ID_ENT_SORT"));
        const Money current = documentLinesTtc(m_dm, document);
        TTTC_FACT ask(m_dm, m_ui, this);
        showModal(ask);
        // Closed with no total typed (Ctrl pressed on its way to Ctrl+A, Ctrl+C...): a total of 0
        // would price the line below zero; nothing changes.
        if (ask.value().isZero())
            return;
        const Money difference = ask.value() - current;
        m_ui.inform(formatNumber(difference, QStringLiteral("#,0.00")));
        const std::optional<Money> price = wantedTotalPrice(
            s.field(QStringLiteral("P_U_A_REM")).asMoney(), difference,
            s.field(QStringLiteral("QUANTITE")).asDouble(), s.field(QStringLiteral("TAUX_TVA")).asMoney());
        if (!price) {
            m_ui.warn(QString::fromUtf8(extra_texts::kNoQuantityToAdjust));
            return;
        }
        s.edit();
        s.field(QStringLiteral("P_U_A_REM")).set(*price);
        try {
            s.post();
        } catch (const data::ValidationError& e) {
            m_ui.warn(e.message());
            return;
        }
        sendFocus(REMISE);
    });
    DETAIL_VENTE->viewport()->update();
}

} // namespace vorta::sales::ui
