/*
 * Holds the common part of the entry and exit screens and passes the user's actions on to an
 * `OtherMovementEntry`. A subclass makes its boxes through this class, edits go through the binder
 * to the header dataset, and saving flushes the binder first.
 */
#include "stock/ui/other_movement_form.h"

#include "core/dm/tdm.h"
#include "ui_common/show_print.h"

#include <QLineEdit>

namespace vorta::stock::ui {

OtherMovementForm::OtherMovementForm(const StockScreenContext& context,
                                     const documents::DocumentSchema& schema, OtherMovementEntry& entry,
                                     const QString& name, const QString& title, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context), m_schema(schema), m_movement(entry)
{
    setObjectName(name);
    setWindowTitle(title);
    // Room for the lines' columns; the header boxes alone would open the window too narrow for them.
    resize(1000, 600);
    // Bound to the header dataset the schema names, so entries and exits can share this form.
    m_binder = new widgets::DataBinder(m_dm.ds(m_schema.headerDataset), *context.ui, this);
}

OtherMovementForm::~OtherMovementForm() = default;

void OtherMovementForm::makeDepotAndBarcodeBoxes()
{
    DEPOT = new widgets::LookupBox(*m_binder, QStringLiteral("ID_MAGAZIN"), m_dm.MAGAZINS(),
                                   QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    DEPOT->setObjectName(QStringLiteral("DEPOT"));
    m_binder->add(DEPOT);
    // Without a `pickList` in the context the picker returns false and opens nothing.
    DEPOT->setPicker(
        [this] { return m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::Depots, this); });
    bare_code = new QLineEdit(this);
    bare_code->setObjectName(QStringLiteral("bare_code"));
}

bool OtherMovementForm::enterPressed(QWidget* focus)
{
    if (focus == bare_code) {
        // The box is emptied and focused again whatever the scan gave, ready for the next code.
        guarded([&] { m_movement.scanBarcode(bare_code->text()); });
        bare_code->clear();
        bare_code->setFocus();
        return true;
    }
    return EntryForm::enterPressed(focus);
}

void OtherMovementForm::saveAndClose()
{
    closeOnSave([&] {
        // Flushed before the save; otherwise a value still sitting in a box would miss the saved
        // header.
        m_binder->flush();
        return m_movement.save();
    });
}

void OtherMovementForm::printVoucher(MovementFamily family, const QString& layout)
{
    guarded([&] {
        widgets::showDocumentPrint(m_ctx, m_dm.ds(m_schema.headerDataset),
                                   movementVoucher(m_dm, family, layout, m_ctx.archiveFolder), this);
    });
}

void OtherMovementForm::cancelDocument()
{
    m_movement.cancel();
}

} // namespace vorta::stock::ui
