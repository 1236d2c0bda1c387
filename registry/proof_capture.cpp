/*
 * Turns values already read from a register or tax-id lookup into PNG proofs by building a small
 * HTML page and having a headless browser photograph it. makeCnrcProofPng picks its fields out of
 * the summary text with summaryLabelValue, while makeDgiProofPng is handed its name and number
 * directly. Both then go through capture, which writes the page to a temporary folder and calls
 * renderHtmlToPng. Failures below that point travel as false and become a RegistryError in
 * capture, so callers of the two makers see exceptions rather than return codes. Nothing is shared
 * between calls except the two constant style sheets.
 */
#include "registry/proof_capture.h"

#include "registry/cnrc_result.h"
#include "registry/html_text.h"
#include "registry/rc_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <unistd.h>

namespace vorta::registry {

// Looks each name up on the PATH and returns the full path of the first one found, so the list
// order is the order of preference: an installed Chromium wins over Chrome, and Chrome over Edge.
QString findHeadlessBrowser()
{
    for (const char* name :
         {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable", "microsoft-edge"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// A missing path or a folder gives false, as does a file of zero bytes.
bool fileHasContent(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Runs one browser process to its end and blocks the calling thread meanwhile: up to 10 s for the
// start, then capture.timeoutMs for the work, then up to 5 s more after a kill. It reports failure
// by returning false and throws nothing itself.
bool renderHtmlToPng(const ProofCapture& capture, const QString& htmlFile, const QString& pngFile,
                     const QString& profileDir, int width, int height)
{
    if (capture.browser.isEmpty())
        return false;
    // The arguments go to the program as a list, so paths with spaces need no quoting. The
    // separate user-data-dir matters because Chromium started on a profile already in use hands
    // its request to the running instance and exits, without doing the work in this process.
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--hide-scrollbars"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--disable-extensions"),
                     QStringLiteral("--allow-file-access-from-files"),
                     QStringLiteral("--virtual-time-budget=3000"),
                     QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                     QStringLiteral("--user-data-dir=") + profileDir,
                     QStringLiteral("--screenshot=") + pngFile};
    // Chromium refuses to start as root with its sandbox on; the page is our own, its values escaped.
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    // The page URL comes last, after every switch, including the one added for root.
    args << fileUrl(htmlFile);
    QProcess browser;
    browser.setProgram(capture.browser);
    browser.setArguments(args);
    // With the null device on all three channels the browser cannot wait for input, and its log
    // output is not collected in this process.
    browser.setStandardInputFile(QProcess::nullDevice());
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    browser.start();
    if (!browser.waitForStarted(10000))
        return false;
    if (!browser.waitForFinished(capture.timeoutMs)) {
        // kill() only sends the request; the second wait lets the process really end before the
        // QProcess object is destroyed and the caller goes on with the folders it was using.
        browser.kill();
        browser.waitForFinished(5000);
        return false;
    }
    // A normal exit with code 0 is not enough on its own, so the image file is checked as well.
    return browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0 && fileHasContent(pngFile);
}

// Builds a name part from ASCII only: accented letters are dropped, not transliterated. For
// example "16/00-1234567 B 20" becomes "16_00-1234567_B_20". Since "%" and "/" cannot survive, the
// result can be put into a name pattern or a path without changing its structure.
QString safeFileNamePart(const QString& text, const QString& fallback)
{
    QString out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        const bool asciiLetter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (asciiLetter || (u >= '0' && u <= '9') || u == '-' || u == '_')
            out += c;
        else if (QStringLiteral(" ,./:;\\").contains(c))
            out += QLatin1Char('_');
    }
    out = out.trimmed();
    // One replace pass only halves a long run, hence the loop: "____" becomes "__", then "_".
    while (out.contains(QLatin1String("__")))
        out.replace(QLatin1String("__"), QLatin1String("_"));
    if (out.isEmpty())
        return fallback;
    return out.left(80);
}

// Places the folder beside the output file. With "/data/clients.v2.xlsx", the suffix "_preuves"
// and 5 March 2024 it gives "/data/clients.v2_preuves/2024-03-05"; completeBaseName removes just
// the last extension. Runs on the same day share the folder, and mkpath also succeeds when it
// already exists.
QString makeProofFolder(const QString& outputPath, const QString& suffix, QDate today)
{
    const QFileInfo out(outputPath);
    const QString folder = QDir(out.absolutePath())
                               .filePath(out.completeBaseName() + suffix + QLatin1Char('/') +
                                         today.toString(QStringLiteral("yyyy-MM-dd")));
    if (!QDir().mkpath(folder))
        throw RegistryError(QStringLiteral("Impossible de creer le dossier des preuves: ") + folder);
    return folder;
}

// Finds the first line of the form "label : value" and returns the value trimmed, or an empty
// string when no line matches. When the summary holds several result blocks, the earliest line
// with that label answers.
QString summaryLabelValue(const QString& summary, const QString& label)
{
    // The label is escaped because it is plain text that may hold pattern characters. Anchoring it
    // at the line start and requiring the colon right after it keeps "Nom" from matching "Prenom :
    // Ali" or "Nom commercial : X". Case is ignored, but accents are not, which is why callers
    // pass both spellings.
    const QRegularExpression re(
        QStringLiteral("^\\s*") + QRegularExpression::escape(label) + QStringLiteral("\\s*:\\s*(.*?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Works on a copy, as replace edits in place, and leaves LF as the line end that the multiline
    // anchors recognise.
    const QRegularExpressionMatch m =
        re.match(QString(summary).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if (!m.hasMatch())
        return {};
    QString v = m.captured(1).trimmed();
    // Drops extra colons when the label itself was written with one: "Commune : : Alger" is
    // captured as ": Alger" and returned as "Alger".
    while (v.startsWith(QLatin1Char(':')))
        v = v.mid(1).trimmed();
    return v;
}

namespace {

// Looks up every spelling in the list, without stopping at the first hit, and leaves the choice to
// firstNonEmpty; the values are handed over in the order of the labels.
QString firstLabel(const QString& summary, const QStringList& labels)
{
    QStringList values;
    for (const QString& l : labels)
        values << summaryLabelValue(summary, l);
    return firstNonEmpty(values);
}

// Writes the page in a working folder of its own, renders it, and removes the folder once the image
// is made (a failed render leaves it for a look).
QString capture(const ProofCapture& capture, const QString& prefix, int row, const QString& html,
                const QString& pngPath, int width, int height, const char* failure)
{
    // The trailing XXXXXX is replaced by QTemporaryDir with random characters, so captures running
    // side by side for the same row do not meet in one folder. The PNG path lies outside this
    // folder and therefore outlives its removal.
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("%1_%2_XXXXXX").arg(prefix).arg(row)));
    if (!work.isValid())
        throw RegistryError(QString::fromUtf8(failure));
    const QString profile = work.filePath(QStringLiteral("profile"));
    QDir().mkpath(profile);
    const QString page = work.filePath(QStringLiteral("source.html"));
    QFile f(page);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(html.toUtf8()) < 0)
        throw RegistryError(QString::fromUtf8(failure));
    // Closing flushes the buffered page to disk; the browser is another process and must find the
    // whole file when it opens it.
    f.close();
    if (!renderHtmlToPng(capture, page, pngPath, profile, width, height)) {
        work.setAutoRemove(false);
        throw RegistryError(QString::fromUtf8(failure));
    }
    return pngPath;
}

// Must stay plain ASCII: it is converted with QLatin1String, which would garble UTF-8 accents. The
// page texts that carry accents use QString::fromUtf8 instead.
const char* kCnrcStyle = R"(
body{background:#fff;font-family:Arial,sans-serif;font-size:14px;color:#24313f;margin:0}
.proof{width:980px;margin:10px auto;border:1px solid #e21b1b}
fieldset{border:none;margin:0;padding:8px}
legend{color:#df0000;font-size:18px}
.legend-row{display:grid;grid-template-columns:repeat(4,1fr);font-size:12px;margin:6px 0}
.legend-row span:before{content:"";display:inline-block;width:8px;height:8px;margin-right:4px}
.green:before{background:#61ad46}.red:before{background:#b60000}.gray:before{background:#999}.orange:before{background:#f5a623}
.bar{height:14px;border-radius:7px;background:#61ad46;width:58%;margin:6px auto;color:#fff;font-weight:bold;font-size:12px;text-align:center;line-height:14px}
table{width:100%;font-size:12px;border-collapse:collapse}
th{background:#fff;font-weight:bold;border:1px solid #dce2e7;padding:4px}
td{background:#f3f3f3;padding:4px;border:1px solid #dce2e7}
.detail{background:#2c7be5;color:#fff;border:none;border-radius:3px;padding:2px 8px}
.excel{border:1px solid #168b31;border-radius:4px;width:160px;margin:8px auto;text-align:center;color:#168b31}
.excel-icon{font-weight:bold;margin-right:6px}
.retour{width:140px;margin:8px auto;background:#6f7a84;color:#fff;font-weight:bold;text-align:center;border-radius:3px;padding:4px}
)";

// ASCII only, for the same reason as the sheet above. The border-box sizing on .input keeps its
// padding and border inside the full width, so the box does not stick out of the fieldset.
const char* kDgiStyle = R"(
body{background:#f0f2f5;font-family:"Segoe UI",Tahoma,Arial,sans-serif;font-size:16px;color:#1f2933;margin:0}
.container{width:800px;background:#fff;margin:10px auto;border-radius:8px;padding:30px;box-shadow:0 1px 4px rgba(0,0,0,.15)}
h3{text-align:center;font-size:20px;color:#006b66}
.intro{text-align:center;color:#374151}
fieldset{border:1px solid #ccc;border-radius:6px}
legend{font-weight:bold;color:#006b66}
.req{color:red}
.input{width:100%;height:36px;border:1px solid #ccc;box-sizing:border-box;padding:6px}
.button{display:inline-block;background:#00796f;color:#fff;padding:6px 14px;margin-top:8px;border-radius:4px}
.success{font-weight:bold;color:#006b66}
table{width:100%;font-size:16px;border-collapse:collapse}
th,td{border:1px solid #ccc;padding:6px}
th{background:#08796f;color:#fff;font-weight:bold;text-align:center}
)";

} // namespace

// Draws one result row from the summary and returns the path of the PNG. An empty summary and a
// missing browser are refused first, each with its own message, before any folder is made. The
// parameter is called cap because the name capture would hide the helper function called at the
// end.
QString makeCnrcProofPng(const ProofCapture& cap, const QString& proofFolder, int row, const QString& summary,
                         const QString& rcFromPortal, const QString& normalizedRc)
{
    if (summary.trimmed().isEmpty())
        throw RegistryError(QStringLiteral("Capture CNRC impossible: resultat CNRC vide."));
    if (cap.browser.isEmpty())
        throw RegistryError(
            QStringLiteral("Capture CNRC impossible: Microsoft Edge ou Google Chrome est introuvable. "
                           "Installe Edge ou Chrome pour convertir la page CNRC HTML en PNG."));
    QDir().mkpath(proofFolder);
    // The row number keeps two workbook rows with the same RC apart, e.g.
    // "ligne_12_16_00-1234567_B_20.png". A repeated run for the same row and RC in the same folder
    // targets the same file.
    const QString png = QDir(proofFolder)
                            .filePath(QStringLiteral("ligne_%1_%2.png")
                                          .arg(row)
                                          .arg(safeFileNamePart(firstNonEmpty({rcFromPortal, normalizedRc}),
                                                                QStringLiteral("RC"))));
    const QString type = summaryLabelValue(summary, QStringLiteral("Type"));
    // The candidates go from the number labelled in the summary, through the two RC values passed
    // by the caller, down to the summary's own "RC" line.
    const QString number =
        firstNonEmpty({firstLabel(summary, {QStringLiteral("Numero d'inscription"),
                                            QString::fromUtf8("Numéro d'inscription")}),
                       rcFromPortal, normalizedRc, summaryLabelValue(summary, QStringLiteral("RC"))});
    const QString surname = summaryLabelValue(summary, QStringLiteral("Nom"));
    const QString firstName = firstLabel(summary, {QStringLiteral("Prenom"), QString::fromUtf8("Prénom")});
    const QString company =
        firstLabel(summary, {QStringLiteral("Raison Sociale / Nom commercial"),
                             QStringLiteral("Raison sociale / Nom commercial"),
                             QStringLiteral("Denomination"), QString::fromUtf8("Dénomination")});
    const QString commune = firstLabel(summary, {QStringLiteral("Commune/Wilaya d'inscription"),
                                                 QStringLiteral("Commune/Wilaya d'inscription :"),
                                                 QStringLiteral("Commune/Wilaya Inscription")});
    const QString state = firstLabel(summary, {QStringLiteral("Etat"), QString::fromUtf8("État")});
    // Either sign is enough for the legal-person layout: a type such as "Personnes Morales",
    // compared in upper case, or a company name when the type is missing or worded otherwise.
    const bool legal = type.toUpper().contains(QLatin1String("MORALE")) || !company.isEmpty();
    auto e = [](const QString& s) { return htmlEscape(s); };
    QString nameHeads, nameCells;
    // Heads and cells must stay paired, one column here and two in the other branch, or the cells
    // after them would slide under the wrong titles. A legal person without a company label shows
    // the value found under "Nom".
    if (legal) {
        nameHeads = QStringLiteral("<th>Raison Sociale / Nom commercial</th>");
        nameCells =
            QStringLiteral("<td>") + e(company.isEmpty() ? surname : company) + QStringLiteral("</td>");
    } else {
        nameHeads = QString::fromUtf8("<th>Nom</th><th>Prénom</th>");
        nameCells = QStringLiteral("<td>") + e(surname) + QStringLiteral("</td><td>") + e(firstName) +
                    QStringLiteral("</td>");
    }
    // Summary values enter the markup through e(), while the surrounding text is constant. Any new
    // field taken from the summary needs the same call, or a "<" or "&" in a name would be read as
    // HTML.
    const QString html =
        QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>") +
        QLatin1String(kCnrcStyle) +
        QStringLiteral("</style></head><body><div class=\"proof\"><fieldset><legend>") +
        (legal ? QStringLiteral("Personnes Morales") : QStringLiteral("Personnes Physiques")) +
        QString::fromUtf8(
            "</legend><div class=\"legend-row\"><span class=\"green\">Conforme (1 Commerçant)</span>"
            "<span class=\"red\">Non conforme (0 Commerçant)</span>"
            "<span class=\"gray\">Radié (0 Commerçant)</span>"
            "<span class=\"orange\">Non réimmatriculé (0 Commerçant)</span></div>"
            "<div class=\"bar\">100%</div><table><tr><th>Numéro d'inscription</th>") +
        nameHeads +
        QString::fromUtf8(
            "<th>Commune/Wilaya d'inscription :</th><th>Etat</th><th>Détail</th></tr><tr><td>") +
        e(number) + QStringLiteral("</td>") + nameCells + QStringLiteral("<td>") + e(commune) +
        QStringLiteral("</td><td>") + e(state) +
        QString::fromUtf8("</td><td><span class=\"detail\">Détail</span></td></tr></table>"
                          "<div class=\"excel\"><span class=\"excel-icon\">X</span>Edition Excel</div>"
                          "<div class=\"retour\">Retour</div></fieldset></div></body></html>");
    // The last two numbers are the browser window, which bounds the picture. The 980 px box with
    // its 1 px borders is 982 px wide, leaving 29 px on each side of the 1040; a wider box or more
    // content needs a larger window here.
    return capture(cap, QStringLiteral("cnrc_html_png"), row, html, png, 1040, 300,
                   "Capture CNRC impossible: la conversion HTML vers PNG a echoue.");
}

// Same course as the register proof, but the values come straight from the caller and no summary
// is parsed. Only a blank NIF is refused; an empty name is still drawn, as an empty cell.
QString makeDgiProofPng(const ProofCapture& cap, const QString& proofFolder, int row, const QString& name,
                        const QString& nif)
{
    if (nif.trimmed().isEmpty())
        throw RegistryError(QStringLiteral("Capture DGI impossible: NIF vide."));
    if (cap.browser.isEmpty())
        throw RegistryError(
            QStringLiteral("Capture DGI impossible: Microsoft Edge ou Google Chrome est introuvable."));
    QDir().mkpath(proofFolder);
    const QString png =
        QDir(proofFolder)
            .filePath(
                QStringLiteral("ligne_%1_%2.png").arg(row).arg(safeFileNamePart(nif, QStringLiteral("NIF"))));
    // The NIF appears twice, in the imitated input box and in the result table, and is escaped at
    // both places, as is the name.
    const QString html =
        QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>") +
        QLatin1String(kDgiStyle) +
        QString::fromUtf8(
            "</style></head><body><div class=\"container\"><h3>Numéro d'Identification Fiscal</h3>"
            "<p class=\"intro\">Pour permettre l'affichage de la Raison Sociale (personnes morales) et du "
            "Nom et Prénom (personnes physiques), veuillez saisir un Numéro d'Identification Fiscal.</p>"
            "<fieldset><legend>Rechercher par NIF</legend><label>NIF <span class=\"req\">*</span></label>"
            "<div class=\"input\">") +
        htmlEscape(nif) +
        QString::fromUtf8(
            "</div><span class=\"button\">Rechercher</span></fieldset><p class=\"success\">NIF trouvé :</p>"
            "<table><tr><th>NIF</th><th>Raison Sociale / Nom et Prénom(s)</th></tr><tr><td>") +
        htmlEscape(nif) + QStringLiteral("</td><td>") + htmlEscape(name) +
        QStringLiteral("</td></tr></table></div></body></html>");
    return capture(cap, QStringLiteral("dgi_nif_html_png"), row, html, png, 820, 500,
                   "Capture DGI impossible: la conversion HTML vers PNG a echoue.");
}

} // namespace vorta::registry
