#pragma once
// The company's notepad: a text file "Notes.txt" in the company's archive folder, loaded before the
// notepad is shown and written back after it closes, and the lines its printout holds.
#include "core/settings/path_builder.h"

#include <QString>
#include <QStringList>

namespace vorta::files {

// Archive folder + "/CLI" + code + "/Notes.txt" (the code checked).
QString notesFile(const PathBuilder& paths, const QString& companyCode);
// The notes of the company; the file (and its folder) is created empty when missing. Throws
// std::runtime_error with a French message when it cannot be read or created.
QString loadNotes(const PathBuilder& paths, const QString& companyCode);
// Replaces the notes; throws std::runtime_error with a French message when the file cannot be written.
void saveNotes(const PathBuilder& paths, const QString& companyCode, const QString& text);
// "Dossier : " + name, "Exercice : " + year, then every line of the notes.
QStringList notepadPrintLines(const QString& denomination, const QString& exercice, const QString& text);

} // namespace vorta::files
