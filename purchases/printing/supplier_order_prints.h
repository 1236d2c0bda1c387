#pragma once
// The printed supplier orders: the six models of the order list's print menu and the entry's
// "Imprimer" (layouts of reports/supplier_orders.xml). Each prints the order as it stands in the
// datasets (the header being entered included) with its lines and VAT breakdown as the transaction
// sees them; the sources are ENTET_BC_F (the order), LIGNES_BC_F (its lines with REF and UNITE),
// PIED_BC_F (the lines per VAT rate), FOURNISSEURS (the supplier), REGLEMENTS (the payment mode) and
// DOSSIERS (the company).
#include "documents/printing/print_run.h"

#include <QString>
#include <vector>

namespace vorta {
class TDM;
}

namespace vorta::purchases {

// One model of the order list's print menu.
struct SupplierOrderPrintCommand
{
    QString caption; // "Bon de commande M_00"
    QString handler; // "Lafacture1Click"
    QString layout;  // "BC_F"
};

// The six models, in menu order; the first is also the entry screen's "Imprimer".
const std::vector<SupplierOrderPrintCommand>& supplierOrderPrintCommands();

// The focused order of ENTET_BC_F in `layout`; its PDF file "BC_" + the order's number + ".pdf".
documents::DocumentPrint supplierOrderPrint(TDM& dm, const QString& layout, const QString& archiveFolder);

} // namespace vorta::purchases
