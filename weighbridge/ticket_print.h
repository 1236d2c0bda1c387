#pragma once
// The weighbridge tickets as printed: "BULLETIN_PESSEE", the ticket of a saved quarry sale, and
// "BULLETIN_PESSEE_LIBRE", the ticket printed from the weighing as it stands (the quarry screen's free
// ticket and the ticket register's print). Laid out for the screens to send to the printer, or to a
// PDF file.
#include "core/report/document.h"
#include "core/report/report_project.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace vorta {
class TDM;
}

namespace vorta::weighbridge {

using TicketParameters = QHash<QString, QString>;

// `net`, `hhmm` and `total` of a saved sales document: gross - tare without decimals, its moment as
// "dd/MM/yyyy     -     hh:mm", and the total line for a customer whose TYPE_TIER is 1 (empty otherwise).
TicketParameters quarryTicketParameters(TDM& dm, qint64 document);
// "BULLETIN_PESSEE" of the document, reading it as ENTET_SORTIES and the company as DOSSIERS.
report::Document quarryTicket(TDM& dm, const report::ReportProject& project, qint64 document);

struct FreeTicket
{
    QString number; // the ticket's NUM_BUL, empty from the quarry screen
    bool purchase = false;
    QString party, registration, product;
    qint64 gross = 0, tare = 0, net = 0;
    QDateTime moment;
};
TicketParameters freeTicketParameters(const FreeTicket& ticket);
report::Document freeTicket(TDM& dm, const report::ReportProject& project, const FreeTicket& ticket);

// A saved ticket of BULLETIN_PESEES as its free ticket prints it.
FreeTicket storedTicket(TDM& dm, qint64 ticket);

} // namespace vorta::weighbridge
