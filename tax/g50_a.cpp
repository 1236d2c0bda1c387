/*
 * Prepares the G 50 A return: finds the other communes with documents in the period, reads a depot
 * as the establishment of a commune, totals the form and fills its print. The print parameters are
 * computed from the form at each call, so the printed totals follow its current lines. G50APrint
 * then hands the runner those parameters and a pointer to its own table of TAP rows, so it must
 * stay alive until the report has run.
 */
#include "tax/g50_a.h"

#include "core/money/format.h"

namespace vorta::tax {

std::vector<OtherCommune> otherCommunes(db::Transaction& tr, int ownCommuneId, const G50Period& period,
                                        int year)
{
    std::vector<OtherCommune> list;
    // EXISTS lists a commune once, however many documents it has in the period; a join would
    // repeat it for each document.
    db::Query q(
        tr, QStringLiteral("SELECT C.ID_COM, C.CODE_COM, C.COMMUNE FROM COMMUNES C WHERE C.ID_COM <> :C "
                           "AND EXISTS (SELECT 1 FROM ENTETE_SORTIES H WHERE H.ID_CODE_COMMUNE = C.ID_COM "
                           "AND H.DATE_PIECE BETWEEN :D1 AND :D2) ORDER BY C.COMMUNE"));
    q.bind(QStringLiteral("C"), ownCommuneId);
    q.bind(QStringLiteral("D1"), QDate(year, period.firstMonth(), 1));
    // The last day is found by going to the first of the next month and back one day: for February
    // 2026, 1 March less a day is 28 February. BETWEEN includes both ends.
    q.bind(QStringLiteral("D2"), QDate(year, period.lastMonth(), 1).addMonths(1).addDays(-1));
    q.open();
    while (q.next())
        list.push_back({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString()});
    return list;
}

std::optional<G50AEstablishment> establishmentIn(db::Transaction& tr, int communeId)
{
    // When a commune has several depots, the one with the lowest ID_MAG is taken, so the choice is
    // the same at each call.
    db::Query q(tr,
                QStringLiteral("SELECT FIRST 1 DIRECTION, INSPECTION, RECETTE, ADRESSE, A_I, I_F, ACTIVITE "
                               "FROM MAGAZINS WHERE ID_COMMUNE = :C ORDER BY ID_MAG"));
    q.bind(QStringLiteral("C"), communeId);
    q.open();
    // No depot at all is told apart from a depot whose fields are blank; noEstablishmentMessage
    // words the first case.
    if (!q.next())
        return std::nullopt;
    G50AEstablishment e;
    e.direction = q.value(0).toString();
    e.inspection = q.value(1).toString();
    e.recette = q.value(2).toString();
    e.address = q.value(3).toString();
    e.ai = q.value(4).toString();
    e.nif = q.value(5).toString();
    e.activity = q.value(6).toString();
    return e;
}

QString noEstablishmentMessage(const QString& commune)
{
    return QStringLiteral(
               "Aucun dépôt n'est situé dans la commune %1 : saisissez la direction, l'inspection, "
               "la recette, l'adresse, l'activité, le NIF et l'A.I. de l'établissement.")
        .arg(commune);
}

G50ATotals g50aTotals(const G50AForm& f)
{
    G50ATotals t;
    t.bases = f.irg1 + f.irg2 + f.irg3;
    t.amounts = f.mirg1 + f.mirg2 + f.mirg3;
    t.tap = g50TapTotals(f.tap);
    // The bases are totalled for display and are not part of the sum due: amounts of 100, 50 and 0
    // with a TAP of 30 give 180.
    t.toPay = t.amounts + t.tap.tap;
    return t;
}

QVariantMap g50aPrintParameters(const G50AForm& f, const G50Period& period)
{
    auto n = [](Money x) { return formatNumber(x, QStringLiteral("#,0")); };
    const G50ATotals t = g50aTotals(f);
    QVariantMap p;
    p[QStringLiteral("titre")] = QStringLiteral("SERIE G 50 A");
    p[QStringLiteral("PERIODE")] = QString();
    // The layouts' parameter names ignore case: "tr" and "Mois" are "TR" and "MOIS", set below.
    p[QStringLiteral("a")] = f.place;
    p[QStringLiteral("le")] = f.date;
    p[QStringLiteral("TR")] = f.periode;
    p[QStringLiteral("MOIS")] = QString();
    p[QStringLiteral("direction")] = f.direction;
    p[QStringLiteral("inspection")] = f.inspection;
    p[QStringLiteral("recette")] = f.recette;
    p[QStringLiteral("COMMUNE")] = f.commune;
    p[QStringLiteral("ADRESSE")] = f.address;
    p[QStringLiteral("activite")] = f.activity;
    p[QStringLiteral("nif")] = f.nif;
    p[QStringLiteral("ai")] = f.ai;
    p[QStringLiteral("IRG1")] = n(f.irg1);
    p[QStringLiteral("IRG2")] = n(f.irg2);
    p[QStringLiteral("IRG3")] = n(f.irg3);
    p[QStringLiteral("IRG")] = n(t.bases);
    p[QStringLiteral("DETAIL")] = f.detail;
    p[QStringLiteral("MIRG1")] = n(f.mirg1);
    p[QStringLiteral("MIRG2")] = n(f.mirg2);
    p[QStringLiteral("MIRG3")] = n(f.mirg3);
    p[QStringLiteral("MIRG")] = n(t.amounts);
    // Without TAP rows the three totals are printed blank; rows that add up to zero still print a
    // figure.
    const bool empty = f.tap.empty();
    p[QStringLiteral("total_tap")] = empty ? QString() : n(t.tap.tap);
    p[QStringLiteral("total_ca")] = empty ? QString() : n(t.tap.turnover);
    p[QStringLiteral("total_impo")] = empty ? QString() : n(t.tap.taxable);
    if (!period.monthly())
        p[QStringLiteral("MOIS")] = period.text();
    else
        p[QStringLiteral("TR")] = period.text();
    p[QStringLiteral("A_PAYER")] = n(t.toPay);
    return p;
}

// These five names pair by position with the values appended in prepare.
G50APrint::G50APrint(report::ReportRunner& runner)
    : m_runner(runner), m_tap({QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QStringLiteral("CA"),
                               QStringLiteral("IMPO"), QStringLiteral("TAP")})
{
}

G50APrint::~G50APrint()
{
    m_runner.unbindSource(QStringLiteral("TAP_PERIODE_G50A"));
}

QString G50APrint::prepare(const G50AForm& f, const G50Period& period)
{
    // The table is a member, so without this a second call would add its rows to those of the
    // first.
    m_tap.clear();
    for (const G50TapRow& r : f.tap)
        m_tap.appendRow(QVariantList{r.code, r.label, QVariant::fromValue(r.turnover),
                                     QVariant::fromValue(r.taxable), QVariant::fromValue(r.tap)});
    m_runner.bindSource(QStringLiteral("TAP_PERIODE_G50A"), &m_tap);
    const QVariantMap params = g50aPrintParameters(f, period);
    // The map is walked in key order, not in the order it was filled. As layout names ignore case,
    // a key "Mois" would be sent after "MOIS" to the same parameter, so keys must differ by more
    // than case.
    for (auto it = params.begin(); it != params.end(); ++it)
        m_runner.setParameter(it.key(), it.value().toString());
    return QStringLiteral("G50A");
}

} // namespace vorta::tax
