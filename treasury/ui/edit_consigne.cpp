/*
 * Lets the user enter one consignment document: number, date and customer boxes above a grid that
 * edits the consignment lines dataset directly. The dialog does not load the lines; it shows what
 * that dataset holds when it is built. "Enregistrer" passes the header boxes and the direction to
 * saveConsignmentDocument() and closes the dialog only if that succeeds, while "Annuler" undoes
 * the work in the transaction.
 */
#include "treasury/ui/edit_consigne.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "treasury/receivables.h"
#include "ui_common/dataset_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::treasury::ui {

EditConsigne::EditConsigne(const TreasuryScreenContext& context, int direction, QWidget* parent)
    : QDialog(parent), m_context(context), m_direction(direction)
{
    setObjectName(QStringLiteral("Tedit_consigne"));
    setWindowTitle(direction < 0 ? QString::fromUtf8("Déconsignation") : QStringLiteral("Consignation"));
    // Has to come before the ds() calls below, which fetch the lines and packaging datasets by
    // name.
    ensureConsignmentDatasets(*context.dm);
    auto* form = new QFormLayout;
    num_piece = new QLineEdit(this);
    num_piece->setObjectName(QStringLiteral("num_piece"));
    num_piece->setMaxLength(12);
    date_piece = new QDateEdit(this);
    date_piece->setObjectName(QStringLiteral("date_piece"));
    date_piece->setCalendarPopup(true);
    date_piece->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    client = new QComboBox(this);
    client->setObjectName(QStringLiteral("client"));
    // Row 0 is the empty choice with a null key. setCustomer() falls back on it and starts its
    // search at row 1 because of it.
    client->addItem(QString(), QVariant());
    {
        // The block closes the query's life as soon as the list is filled. Only rows with CLIENT =
        // 1 are offered; the name is the text and ID_CLIENT the item data that customer() returns.
        db::Query q(context.dm->TR_VORTA,
                    QStringLiteral("SELECT ID_CLIENT, DENOMINATION FROM CLIENTS WHERE CLIENT = 1 "
                                   "ORDER BY DENOMINATION"));
        q.open();
        while (q.next())
            client->addItem(q.value(1).toString(), q.value(0));
    }
    form->addRow(QString::fromUtf8("N°"), num_piece);
    form->addRow(QStringLiteral("Date"), date_piece);
    form->addRow(QStringLiteral("Client"), client);

    data::Dataset& lines = context.dm->ds(QLatin1String(kConsignmentLinesDataset));
    data::Dataset& packaging = context.dm->ds(QLatin1String(kPackagingDataset));
    // The article column needs the packaging list to show names, so it is opened here unless
    // another user of the dataset already did.
    if (!packaging.isActive())
        packaging.open();
    grid = new widgets::DatasetGrid(lines, *context.ui, this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    widgets::GridColumn article =
        widgets::GridColumn::plain(QStringLiteral("ID_ARTICLE"), QStringLiteral("EMBALLAGE"));
    // Turns the plain column into a lookup: a line with ID_ARTICLE 7 shows the DESIGNATION of the
    // packaging row whose ID_ART is 7, and the line itself keeps the 7.
    article.kind = widgets::GridColumn::Kind::Lookup;
    article.list = &packaging;
    article.listKey = QStringLiteral("ID_ART");
    article.listDisplay = QStringLiteral("DESIGNATION");
    // For the amounts that saving works out from quantity, price and rate: typing in them is
    // barred, so the user edits only the inputs.
    const auto computed = [](const char* field, const char* caption) {
        widgets::GridColumn c = widgets::GridColumn::plain(QLatin1String(field), QLatin1String(caption));
        c.editable = false;
        return c;
    };
    grid->setColumns({article, widgets::GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE")),
                      widgets::GridColumn::plain(QStringLiteral("P_U"), QStringLiteral("P.U")),
                      widgets::GridColumn::plain(QStringLiteral("TAUX_TVA"), QStringLiteral("TVA %")),
                      computed("HT", "HT"), computed("TVA", "TVA"), computed("TTC", "TTC")});
    grid->setAppending(true);

    enregistrer = new QPushButton(QStringLiteral("Enregistrer"), this);
    enregistrer->setObjectName(QStringLiteral("Enregistrer"));
    annuler = new QPushButton(QStringLiteral("Annuler"), this);
    annuler->setObjectName(QStringLiteral("Annuler"));
    // On a refusal the dialog stays open with its boxes and lines, so the user can correct them
    // and try again.
    connect(enregistrer, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(annuler, &QPushButton::clicked, this, [this] {
        // What was not saved is left out: the pending row is dropped, the posted ones go back.
        data::Dataset& ds = m_context.dm->ds(QLatin1String(kConsignmentLinesDataset));
        // The row still being edited is dropped first, then the posted ones are undone. The
        // rollback covers the whole TR_VORTA transaction, not this grid's rows alone, and keeps
        // the transaction context open.
        ds.cancel();
        m_context.dm->TR_VORTA.rollbackRetaining();
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enregistrer);
    buttons->addWidget(annuler);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(760, 480);
}

void EditConsigne::setCustomer(const QVariant& customer)
{
    // A null or unknown customer ends on row 0. With customers 4 and 9 in rows 1 and 2, 9 selects
    // row 2 and 5 selects row 0. Keys are compared as integers, so the variants may hold different
    // integer types.
    int at = 0;
    for (int i = 1; !customer.isNull() && i < client->count(); ++i)
        if (client->itemData(i).toLongLong() == customer.toLongLong())
            at = i;
    client->setCurrentIndex(at);
}

QVariant EditConsigne::customer() const
{
    // Null when the empty row is chosen. save() passes it on unchanged, without a check of its
    // own.
    return client->currentData();
}

bool EditConsigne::save()
{
    // Any standard exception from the save becomes a warning and a false result, so a refusal
    // never leaves this method as an exception of that kind.
    try {
        saveConsignmentDocument(*m_context.dm, num_piece->text(), date_piece->date(), customer(),
                                m_direction);
        return true;
    } catch (const std::exception& e) {
        m_context.ui->warn(widgets::messageOf(e));
        return false;
    }
}

} // namespace vorta::treasury::ui
