#pragma once
// The procedures of the upgrade as its body files write them: the stub pass the build derives from
// their headers, and the index of where each one is written and which sources call it.
#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>
#include <vector>

namespace vorta::sqlcatalogue {

struct SourceText
{
    QString file; // as the index and the messages name it
    QString text;
};

struct Procedure
{
    QString name;
    QString file;
    int line = 0;
    QString header; // what stands between the name and AS: parameters and results, comments left out
    bool declaredOnly = false; // a stub of the hand file, its body not written yet
};

// A catalogue that the build must not go on with (a procedure written twice, or declared as not
// written yet while a body file writes it).
class CatalogueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every CREATE, CREATE OR ALTER, RECREATE or ALTER PROCEDURE of one script, in order.
std::vector<Procedure> proceduresOf(const SourceText& script);

// The procedures of the body files and of the hand file of the declared ones, by name. Throws
// CatalogueError, naming the procedure and both files, when a name is written twice.
std::map<QString, Procedure> catalogue(const std::vector<SourceText>& bodyFiles, const SourceText& declared);

// The stub pass: the exception the stubs raise, then every procedure with a body, in name order, with
// the header of its body and a body that refuses to run.
QString stubPass(const std::map<QString, Procedure>& procedures);

// One caller's use of a procedure: a file and line of the program's sources or layouts.
struct Call
{
    QString file;
    int line = 0;
};

// Where the sources call each procedure: after FROM, JOIN or PROCEDURE, before an opening parenthesis,
// or as a whole quoted name (the numbering callers and the data module name them so); comments aside.
std::map<QString, std::vector<Call>> callers(const std::map<QString, Procedure>& procedures,
                                             const std::vector<SourceText>& sources);

// docs/procedures.md: each procedure's file and line, its signature and the files that call it.
QString indexMarkdown(const std::map<QString, Procedure>& procedures,
                      const std::map<QString, std::vector<Call>>& calls);

} // namespace vorta::sqlcatalogue
