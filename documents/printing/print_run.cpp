#include "documents/printing/print_run.h"

#include "core/common/replacing_file.h"
#include "core/report/report_error.h"
#include "documents/printing/pdf_names.h"

#include <QDir>
#include <QFileInfo>

#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace vorta::documents {

using report::ReportError;

namespace {

// Until the screen gives its printer (printing on paper lives with the screens): none is set up.
void printOnDefaultPrinter(const report::Document&)
{
    throw ReportError(QStringLiteral("Aucune imprimante par défaut n'est installée."));
}

} // namespace

PrintRun::PrintRun(data::Dataset& headers, const report::ReportProject& project, UserInteraction& ui)
    : m_headers(headers), m_project(project), m_ui(ui), m_printer(printOnDefaultPrinter)
{
}

void PrintRun::setPrinterOutput(PrinterOutput output)
{
    m_printer = output ? std::move(output) : PrinterOutput(printOnDefaultPrinter);
}

bool PrintRun::hasCurrentDocument() const
{
    return m_headers.isActive() && !m_headers.isEmpty() && m_headers.recNo() >= 0;
}

std::optional<report::Document> PrintRun::renderCurrent(const DocumentPrint& print)
{
    if (print.layout.isEmpty())
        throw ReportError(QStringLiteral("Aucun état n'est défini pour cette impression."));
    const std::shared_ptr<void> opened = print.openDocument ? print.openDocument() : nullptr;
    const QString layout = print.chooseLayout ? print.chooseLayout() : print.layout;

    if (print.layoutRequired) {
        if (!m_project.contains(layout))
            throw ReportError(
                QStringLiteral("L'état « %1 » n'existe pas dans le projet d'états.").arg(layout));
        if (!print.requiredObject.isEmpty() && !m_project.layout(layout).findObject(print.requiredObject))
            throw ReportError(QStringLiteral("L'état « %1 » n'a pas de texte d'entête « %2 ».")
                                  .arg(layout, print.requiredObject));
    } else if (!m_project.contains(layout)) {
        return std::nullopt;
    }

    // A run of its own for every document: it starts without any parameter of an earlier print.
    report::ReportRunner runner(m_project);
    if (print.parameters) {
        const ReportParameters parameters = print.parameters();
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            runner.setParameter(it.key(), it.value());
    }
    const std::shared_ptr<void> sources = print.prepare ? print.prepare(runner) : nullptr;
    return runner.preview(layout);
}

bool PrintRun::focus(int row)
{
    if (row < 0)
        return false;
    while (row >= m_headers.recordCount() && m_headers.canFetchMore())
        m_headers.fetchMore();
    if (row >= m_headers.recordCount())
        return false;
    m_headers.moveTo(row);
    return true;
}

std::optional<report::Document> PrintRun::previewCurrent(const DocumentPrint& print)
{
    if (print.needsCurrentDocument && !hasCurrentDocument())
        return std::nullopt;
    return renderCurrent(print);
}

int PrintRun::printSelection(const DocumentPrint& print, const QList<int>& rows)
{
    if (!hasCurrentDocument())
        return 0;
    int sent = 0;
    for (const int row : rows) {
        if (!focus(row))
            continue;
        if (const std::optional<report::Document> document = renderCurrent(print)) {
            m_printer(*document);
            ++sent;
        }
    }
    return sent;
}

QStringList PrintRun::pdfSelection(const DocumentPrint& print, const QList<int>& rows, const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return {};
    const QString target = QDir::cleanPath(folder.trimmed());
    if (!QFileInfo(target).isDir()) {
        if (!m_ui.confirm(QStringLiteral("Le dossier « %1 » n'existe pas. Voulez-vous le créer ?")
                              .arg(QDir::toNativeSeparators(target))))
            return {};
        if (!QDir().mkpath(target))
            throw ReportError(QStringLiteral("Impossible de créer le dossier « %1 ».")
                                  .arg(QDir::toNativeSeparators(target)));
    }
    if (!hasCurrentDocument())
        return {};

    // The files reach the disk by groups: one wait for the disk per group rather than two per file,
    // which on a busy disk cost more than laying the documents out, and that wait in a thread of its
    // own while the next documents are laid out. A file is in its place, and said written, once its
    // group is committed; a failure keeps the documents before it and drops those after it.
    constexpr size_t kFilesPerCommit = 25;
    struct Group
    {
        std::vector<std::unique_ptr<ReplacingFile>> files;
        std::future<std::optional<FileWriteError>> committed; // waited for before the files go
    };
    QStringList written;
    QSet<QString> taken;
    std::vector<std::unique_ptr<ReplacingFile>> pending;
    std::optional<Group> inFlight;
    // Waits for the group on its way to the disk and tells what it wrote.
    const auto land = [&] {
        if (!inFlight)
            return;
        const std::optional<FileWriteError> failure = inFlight->committed.get();
        for (const auto& f : inFlight->files) {
            if (!f->isCommitted())
                continue;
            written << f->target();
            m_ui.status(QStringLiteral("PDF écrit : %1").arg(QDir::toNativeSeparators(f->target())));
        }
        inFlight.reset();
        if (failure)
            throw ReportError(failure->message());
    };
    const auto send = [&] {
        land();
        if (pending.empty())
            return;
        std::vector<ReplacingFile*> files;
        for (const auto& f : pending)
            files.push_back(f.get());
        inFlight.emplace();
        inFlight->files = std::move(pending);
        pending.clear();
        inFlight->committed =
            std::async(std::launch::async, [files = std::move(files)]() -> std::optional<FileWriteError> {
                try {
                    commitTogether(files);
                } catch (const FileWriteError& e) {
                    return e;
                }
                return std::nullopt;
            });
    };
    try {
        for (const int row : rows) {
            if (!focus(row))
                continue;
            const QString fileName = print.pdfFileName();
            const std::optional<report::Document> document = renderCurrent(print);
            if (!document)
                continue;
            const QString path = freePdfPath(target, fileName, taken);
            pending.push_back(document->startPdf(path));
            taken.insert(path);
            if (pending.size() >= kFilesPerCommit)
                send();
        }
    } catch (...) {
        // The documents before the failure are kept; the failure is what the user is told.
        try {
            send();
            land();
        } catch (const ReportError&) {
        }
        throw;
    }
    send();
    land();
    return written;
}

} // namespace vorta::documents
