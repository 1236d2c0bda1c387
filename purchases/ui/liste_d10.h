#pragma once
// TLISTE_D10 ("Liste des importatons"): the import files whose customs declaration falls in the
// period, with their amounts, charges and landed totals, and the lines of the focused one; adding,
// changing, deleting and locking them (the entry screen is TEDITION_D10), their attached invoices
// shown, the prints (list, reception notes, cost-calculation sheet) and two workbooks under the
// company's title rows. The logic is ImportFileList's.
#include "purchases/import_file_list.h"
#include "purchases/ui/purchase_screens.h"
#include "ui_common/document_list_screen.h"

#include <functional>
#include <memory>

class QAction;

namespace vorta::purchases::ui {

class TLISTE_D10 : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    // `rights`: the row of screen 10.
    TLISTE_D10(const PurchaseScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_D10() override;

    ImportFileList& list() { return *m_list; }
    widgets::DatasetGrid* LISTEDD = nullptr;      // the files
    widgets::DatasetGrid* DETAIL_ACHAT = nullptr; // the lines of the focused one
    QPushButton* cxButton1 = nullptr;             // "eDocs D 10": the archive is not there yet
    QPushButton* cxButton2 = nullptr;             // "Factures jointes"

    // The entry of the file the list appended (`isNew`) or put in edit; editImportFile by default.
    std::function<bool(widgets::Screen& opener, bool isNew)> entry;

    // The two title rows both workbooks carry: the company's name over the first three columns, the
    // focused file's declaration over the first seven.
    excel::ExportOptions titledExport() const;

public slots:
    void cxButton2Click();
    void costSheetClick();
    void linesToExcelClick();

protected:
    void FormShow() override;
    void showEntry(bool isNew) override;
    excel::ExportOptions exportOptions() const override { return titledExport(); }

private:
    void buildWindow();
    void preview(const std::function<std::optional<report::Document>()>& render);
    QString dateText(const QDate& date) const;

    PurchaseScreenContext m_ctx;
    std::unique_ptr<ImportFileList> m_list;
};

} // namespace vorta::purchases::ui
