#pragma once
// TLISTE_PROFORMA, "Liste  des factures proforma": the proformas of the period with their lines,
// adding, changing and deleting them, the lock column, the print menu (the models of proforma, the
// list, the two workbooks, "Vers Excel") and "Transfert en B.L." in the grid's context menu. The
// logic is ProformaList's, ProformaPrinter's, ProformaConversion's and the workbook output's; this
// screen shows it on the window every document list has.
#include "sales/proformas/proforma_list.h"
#include "sales/proformas/ui/proforma_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

class QMenu;

namespace vorta::sales {
class ProformaPrinter;
struct ProformaPrintCommand;
enum class ProformaWorkbookModel;
} // namespace vorta::sales

namespace vorta::sales::ui {

class TLISTE_PROFORMA : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TLISTE_PROFORMA(const ProformaScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_PROFORMA() override;

    ProformaList& list() { return *m_list; }

    widgets::DatasetGrid* VENTES = nullptr;
    widgets::DatasetGrid* DETAIL_VENTE = nullptr;
    QMenu* gridPopup = nullptr;

public slots:
    void ransfertenBL1Click();
    void Letatdesfactures1Click();
    void Proformaexcel1Click();
    void Proformaexcel021Click();

protected:
    void showEntry(bool isNew) override;
    void doubleClicked(int column) override;

private:
    void buildWindow();
    QList<PrintEntry> printEntries();
    void printModel(const ProformaPrintCommand& command, int destination);
    void writeWorkbook(ProformaWorkbookModel model);

    ProformaScreenContext m_ctx;
    std::unique_ptr<ProformaList> m_list;
    std::unique_ptr<ProformaPrinter> m_printer;
};

} // namespace vorta::sales::ui
