/*
 * Lists the trucks of CAMIONS in an editable grid on the shared reference-list screen and adds
 * three buttons of its own. One opens the suppliers' list in a modal TCLIENTS, one writes the
 * grid's dataset to an Excel file, and one reads trucks from a workbook. The grid shows supplier
 * names out of the same CLIENTS dataset that the suppliers' list works on. Results go to the
 * status bar, refusals to a warning.
 */
#include "masterdata/ui/camions.h"
#include "masterdata/rights.h"

#include "core/dm/dataset_export.h"
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/settings/dialog_folder.h"
#include "masterdata/third_parties.h"
#include "masterdata/truck_import.h"
#include "masterdata/ui/clients.h"
#include "ui_common/grid_export.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TCAMIONS::TCAMIONS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("CAMIONS"), QStringLiteral("Liste des camions"), parent)
{
    // A truck row holds only the supplier's key, ID_FOURNISSEUR; the name shown is the
    // DENOMINATION of the CLIENTS row whose ID_CLIENT matches it.
    setColumns(
        {GridColumn::plain("NOM", "MARQUES"), GridColumn::plain("MATRICULE", "MATRICULES"),
         GridColumn::lookup("ID_FOURNISSEUR", "FOURNISSEURS", dm.CLIENTS(), "ID_CLIENT", "DENOMINATION"),
         GridColumn::plain("TARE", "TARE"), GridColumn::plain("DATE_TARE", "DATE TARE")});
    addNavigator();
    setAppending(true);
    Label2 = new QPushButton(QStringLiteral("Ajouter un fournisseur"), this);
    Label2->setObjectName("Label2");
    SpeedButton2 = new QPushButton(QStringLiteral("Excel"), this);
    SpeedButton2->setObjectName("SpeedButton2");
    Image1 = new QPushButton(QStringLiteral("Importer"), this);
    Image1->setObjectName("Image1");
    Image1->setToolTip(QStringLiteral("Importer les camions d'un classeur Excel"));
    // Each button goes in at position 0 and pushes the earlier ones right, so the row reads
    // Image1, SpeedButton2, Label2 and then whatever it held before. Without auto-default, Enter
    // does not click one of them.
    for (QPushButton* b : {Label2, SpeedButton2, Image1}) {
        b->setAutoDefault(false);
        m_buttons->insertWidget(0, b);
    }
    connect(Label2, &QPushButton::clicked, this, &TCAMIONS::Label2Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TCAMIONS::SpeedButton2Click);
    connect(Image1, &QPushButton::clicked, this, &TCAMIONS::Image1DblClick);
}

void TCAMIONS::Label2Click()
{
    // The rights are those of the suppliers' screen, not of this one, and the same value is handed
    // on to the list that opens.
    const Rights r = rightsFor(screens::Fournisseurs);
    if (!r.ouvrir) {
        m_ui.warn(QString::fromUtf8(kNoRightsMessage));
        return;
    }
    TCLIENTS suppliers(m_dm, m_ui, r, this);
    // Tag and caption must be set before the list is shown: TCLIENTS::FormShow reads the tag to
    // pick suppliers and copies the caption into the window title.
    suppliers.setTag(kSuppliers);
    suppliers.Label1->setText(QStringLiteral("Liste des fournisseur"));
    if (keptApart())
        suppliers.keepApartFromDocument();
    showModal(suppliers);
}

void TCAMIONS::SpeedButton2Click()
{
    QFileDialog dialog(this, QStringLiteral("Exporter vers Excel"), fileDialogFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setNameFilter(QStringLiteral("Excel files (*.xlsx)"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        exportTo(dialog.selectedFiles().first());
}

void TCAMIONS::exportTo(const QString& path)
{
    // The opener lives on the stack of this call, so the export must be done with it on return.
    // The status text appears only when the export went through.
    if (guarded([&] {
            excel::SystemDesktopOpener opener;
            ExportQueryToExcel(dataset(), path, nullptr, &opener);
        }))
        m_ui.status(widgets::exportWrittenText(path));
}

void TCAMIONS::Image1DblClick()
{
    const QString path =
        m_askWorkbook
            ? m_askWorkbook(this)
            : QFileDialog::getOpenFileName(this, QStringLiteral("Importer les camions"), fileDialogFolder(),
                                           QStringLiteral("Classeurs Excel (*.xlsx *.xls)"));
    if (path.isEmpty())
        return;
    try {
        const TruckImportResult r = importTrucks(m_dm, path);
        // With 3 trucks added, 2 updated and 1 skipped, the text ends in "3 ajouté(s), 2 mis à
        // jour, 1 ligne(s) ignorée(s)".
        m_ui.status(QStringLiteral("Camions importés : %1 ajouté(s), %2 mis à jour, %3 ligne(s) ignorée(s)")
                        .arg(r.added)
                        .arg(r.updated)
                        .arg(r.skipped));
    } catch (const TruckImportError& e) {
        m_ui.warn(e.message());
    }
}

} // namespace vorta::masterdata::ui
