// How the document is paid, on the entry screen: the collected amount, "Réglée", "Règlement", the
// payment-mode box and "Infos Règlement". The logic is EntrySettlement's.
#include "sales/ui/edit_vente.h"

#include "core/dm/tdm.h"
#include "sales/ui/info_regl_fact.h"
#include "ui_common/lookup_box.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vorta::sales::ui {

void TEDIT_VENTE::buildSettlement(QHBoxLayout* buttons)
{
    cxButton6 = new QPushButton(QStringLiteral("Règlement"), this);
    cxButton6->setObjectName(QStringLiteral("cxButton6"));
    cxButton10 = new QPushButton(QStringLiteral("Infos Règlement"), this);
    cxButton10->setObjectName(QStringLiteral("cxButton10"));
    for (QPushButton* b : {cxButton6, cxButton10}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(cxButton6, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton6Click);
    connect(cxButton10, &QPushButton::clicked, this, &TEDIT_VENTE::cxButton10Click);
    connect(reglee, &QCheckBox::clicked, this, &TEDIT_VENTE::regleeClick);
    watchBox(ENCAISSE, {}, [this] { ENCAISSEExit(); });
    watchBox(
        REGLEMENT, [this] { REGLEMENTEnter(); }, [this] { REGLEMENTExit(); });
    REGLEMENT->setPicker([this] {
        bool allowed = false;
        guarded([&] { allowed = m_settlement->mayEditPaymentModes(); });
        return allowed && pick(MasterList::PaymentModes);
    });
}

void TEDIT_VENTE::ENCAISSEExit()
{
    guarded([&] { m_settlement->collectedAmountExit(CLIENT->currentText()); });
}

void TEDIT_VENTE::regleeClick()
{
    guarded([&] { m_settlement->settledClicked(reglee->isChecked(), CLIENT->currentText()); });
}

void TEDIT_VENTE::cxButton6Click()
{
    bool prepared = false;
    withoutChecks([&] {
        guarded([&] {
            commitOpenEditor();
            m_binder->flush();
            prepared = m_settlement->prepareSettlement(
                kind(), CLIENT->currentText(),
                [this] {
                    // Numbered, the document can no longer be given up.
                    annuler->setEnabled(false);
                    m_entry->saver().numberDocument(kind());
                },
                // The settlement form of a stored document being changed keeps apart from its edits.
                m_ctx.settlementForm && !m_request.inserted);
        });
    });
    if (!prepared)
        return;
    bool stored = false;
    guarded([&] {
        if (m_ctx.settlementForm) {
            stored = m_ctx.settlementForm(*this);
            if (stored)
                m_settlement->settlementStored();
        } else {
            stored = m_settlement->acceptSettlement();
        }
    });
    if (!stored)
        guarded([&] { m_dm.ds(QStringLiteral("REGLT_TIERS")).cancel(); });
    const bool apart = m_settlement->settlementKeptApart();
    guarded([&] { m_settlement->settlementClosed(); });
    // A settlement the form saved in the session took the document's pending edits with it: they can no
    // longer be given up. One kept apart, like a counter settlement without the form, commits only itself.
    if (m_ctx.settlementForm && !apart)
        annuler->setEnabled(false);
}

void TEDIT_VENTE::REGLEMENTEnter()
{
    guarded([&] { m_settlement->paymentModeEnter(); });
}

bool TEDIT_VENTE::REGLEMENTExit()
{
    documents::CheckResult check{false, documents::EntryField::PaymentMode};
    guarded([&] { check = m_settlement->paymentModeExit(); });
    return followCheck(check);
}

void TEDIT_VENTE::cxButton10Click()
{
    TINFO_REGL_FACT info(m_dm, m_ui, this);
    showModal(info);
}

} // namespace vorta::sales::ui
