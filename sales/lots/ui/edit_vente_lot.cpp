#include "sales/lots/ui/edit_vente_lot.h"

#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/stock/stock_procedures.h"

#include <QBoxLayout>
#include <QLabel>
#include <stdexcept>

namespace vorta::sales::lots::ui {

TEDIT_VENTE_LOT::TEDIT_VENTE_LOT(const sales::ui::SalesScreenContext& context, const EntryRequest& request,
                                 QWidget* parent)
    : TEDIT_VENTE(context, request, parent)
{
    if (!request.lotList)
        throw std::invalid_argument("TEDIT_VENTE_LOT without its lot list");
    setObjectName(QStringLiteral("EDIT_VENTE_LOT"));
    COUT = new QLabel(this);
    COUT->setObjectName(QStringLiteral("COUT"));
    STOCK = new QLabel(this);
    STOCK->setObjectName(QStringLiteral("STOCK"));
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    for (QLabel* l : {COUT, STOCK}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->hide();
        bar->addWidget(l);
    }
    if (auto* main = qobject_cast<QBoxLayout*>(layout()))
        main->insertLayout(main->indexOf(Label1) + 1, bar);
}

bool TEDIT_VENTE_LOT::lineCellKey(const QString& field, int key)
{
    Q_UNUSED(field);
    COUT->hide();
    STOCK->hide();
    if (key != Qt::Key_F1 && key != Qt::Key_F2)
        return false;
    TDM& dm = this->dm();
    data::Dataset& s = dm.SORTIES();
    if (!s.isActive() || s.recNo() < 0 || s.field(QStringLiteral("ID_ARTICLE")).isNull())
        return true;
    const QVariant article = s.field(QStringLiteral("ID_ARTICLE")).value();
    const bool managed =
        db::selectValue(dm.TR_VORTA, QStringLiteral("SELECT GESTION_STOCK FROM ARTICLES WHERE ID_ART = :ID"),
                        {{QStringLiteral("ID"), article}})
            .toInt() == 1;
    if (!managed)
        return true;
    if (key == Qt::Key_F1) {
        COUT->setText(
            vorta::formatNumber(s.field(QStringLiteral("CR_U")).asMoney(), QStringLiteral("#,0.00")));
        COUT->show();
    } else {
        data::Dataset& h = dm.ENTET_SORTIES();
        const double stock = stock::stockAt(dm.TR_VORTA, int(article.toLongLong()),
                                            int(h.field(QStringLiteral("ID_MAGAZIN")).asInt()),
                                            h.field(QStringLiteral("DATE_PIECE")).asDate());
        STOCK->setText(QString::number(stock, 'g', 15));
        STOCK->show();
    }
    return true;
}

} // namespace vorta::sales::lots::ui
