#pragma once
// Proof images of the workbook checks: a small local page laid out like the portal's (or the tax-id
// page's) answer, photographed by a headless browser. The browser is an outside program started with
// a fixed argument list (never through a shell) and killed when it outlives its time; the page's
// values are escaped and the file names cut down to safe characters.
#include <QDate>
#include <QString>

namespace vorta::registry {

// The browser the captures use: the first of the known Chromium, Chrome and Edge programs found;
// empty when none is installed.
QString findHeadlessBrowser();

struct ProofCapture
{
    QString browser;       // empty: no browser, every capture fails with its message
    int timeoutMs = 45000; // the browser is killed past this wait
};

// Renders the page into the PNG; true when the browser ended normally within the wait and left a
// non-empty file. `profileDir` is the browser's own profile folder.
bool renderHtmlToPng(const ProofCapture& capture, const QString& htmlFile, const QString& pngFile,
                     const QString& profileDir, int width, int height);

QString fileUrl(const QString& path);
bool fileHasContent(const QString& path);
// Letters, digits, "-" and "_" kept, spaces and ",./:;\" as "_", others dropped, runs of "_" as one,
// at most 80 characters; `fallback` when nothing is left.
QString safeFileNamePart(const QString& text, const QString& fallback);
// <output folder>/<output name without extension><suffix>/<yyyy-mm-dd of today>, created.
QString makeProofFolder(const QString& outputPath, const QString& suffix, QDate today);

// The register proof of one found row: "ligne_<row>_<RC>.png" in the proof folder. Throws
// RegistryError with the message shown in the batch when no image can be made.
QString makeCnrcProofPng(const ProofCapture& capture, const QString& proofFolder, int row,
                         const QString& summary, const QString& rcFromPortal, const QString& normalizedRc);
// The tax-id proof of one found row: "ligne_<row>_<NIF>.png". Throws RegistryError likewise.
QString makeDgiProofPng(const ProofCapture& capture, const QString& proofFolder, int row, const QString& name,
                        const QString& nif);

// A labelled value of a search summary ("Type : Personnes Morales" gives "Personnes Morales").
QString summaryLabelValue(const QString& summary, const QString& label);

} // namespace vorta::registry
