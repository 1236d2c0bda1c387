/*
 * Shows five payment details of the current ENTET_SORTIES row in boxes bound by one DataBinder.
 * Closing flushes the typed text into that row and accepts the dialog only if this succeeds.
 * Nothing is posted here, so saving the header is left to the caller.
 */
#include "sales/ui/info_regl_fact.h"

#include "core/dm/tdm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::sales::ui {

TINFO_REGL_FACT::TINFO_REGL_FACT(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("INFO_REGL_FACT"));
    setWindowTitle(QStringLiteral("Informations règlement facture client"));
    m_binder = new widgets::DataBinder(dm.ENTET_SORTIES(), ui, this);
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Captures by reference, which is sound because it is called only inside this constructor,
    // after the binder and form exist.
    auto box = [&](const char* column, const QString& caption) {
        auto* b = m_binder->lineEdit(QLatin1String(column), this);
        b->setObjectName(QLatin1String(column));
        form->addRow(caption, b);
        return b;
    };
    DATE_CHEQUE = box("DATE_CHEQUE", QStringLiteral("Date"));
    INFO_REGLEMENT = box("INFO_REGLEMENT", QStringLiteral("Rèf."));
    BANQUE_CLIENT = box("BANQUE_CLIENT", QStringLiteral("Banque client"));
    NOTRE_BANQUE = box("NOTRE_BANQUE", QStringLiteral("Notre banque"));
    DATE_ECHEANCE = box("DATE_ECHEANCE", QStringLiteral("Date encaissement"));
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("Fermer"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Keeps Enter in one of the boxes from clicking the button, as QDialog does with auto-default
    // buttons.
    cxButton1->setAutoDefault(false);
    buttons->addWidget(cxButton1);
    main->addLayout(buttons);
    connect(cxButton1, &QPushButton::clicked, this, &TINFO_REGL_FACT::cxButton1Click);
}

// A failed flush leaves the dialog open for correction.
void TINFO_REGL_FACT::cxButton1Click()
{
    // What is typed in the box being left goes into the header before the dialog goes.
    if (guarded([this] { m_binder->flush(); }))
        accept();
}

} // namespace vorta::sales::ui
