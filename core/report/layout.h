#pragma once
// A layout as the engine runs it: page set-up, bands and their objects, with every `extends`
// already applied. Lengths are millimetres; object positions are relative to their band's top
// left corner, itself at the page's left margin. A layout is a value: a run works on its own copy,
// so a before-run step may change texts, fonts or pictures without touching the project.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <variant>

namespace vorta::report {

enum class BandType {
    PageHeader,
    Title,
    ColumnHeader,
    Detail,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter
};

enum class ObjectKind { Text, Picture, Line, Rect };

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry; // x, y, width, height in mm within the band
    // Printed only when the parameter or option so named is set, not empty and not "0"; a leading
    // "!" inverts the test; empty prints always.
    QString condition;

    // Text
    QString text; // literal text with [expressions]
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool rightToLeft = false;
    bool canGrow = false; // the text's height grows with its wrapped lines, and its band with it
    QString format;       // number display format, e.g. "#,0.00"
    QString dateFormat;   // date display format, e.g. "dd/MM/yyyy"

    // Picture: an expression that gives the file (relative paths start at the project's folder)
    QString file;
    bool keepAspect = true;

    // Line (from p1 to p2 within the band) and rectangle
    QLineF line;
    double penWidth = 0.2; // mm
    QColor fill;           // invalid: no fill
    bool stretch = false;  // the bottom edge follows the band when the band grows
};

struct Band
{
    BandType type = BandType::Detail;
    QString name;
    double height = 0; // grows when a canGrow text needs more room
    QString condition;
    QList<ReportObject> objects;
};

struct Group
{
    QString name;
    QString field; // a new group starts when this field of the data's source changes
    QList<Band> headers;
    QList<Band> footers;
};

// Rows of one named source: column headers (repeated on each page the rows run over), groups
// from the outermost, and the detail bands printed once per row.
struct DataBand
{
    QString name;
    QString source;
    QString condition;
    QList<Band> columnHeaders;
    QList<Group> groups;
    QList<Band> details;
};

using BodyItem = std::variant<Band, DataBand>;

struct PageSetup
{
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // mm: left, top, right, bottom
    // The page's size in mm as it is printed (landscape swaps width and height).
    QSizeF sizeMm() const;
};

struct Layout
{
    QString name;
    QString base;       // the layout it extends, empty when none
    QString sourceFile; // where it was read, for messages
    PageSetup page;
    QFont font;
    QHash<QString, QString> options; // upper-cased name -> value
    QList<Band> pageHeaders;
    QList<BodyItem> body; // title, data and summary bands in their order
    QList<Band> pageFooters;

    // The first object so named (case ignored) in any band, or nullptr.
    ReportObject* findObject(const QString& name);
    const ReportObject* findObject(const QString& name) const;
    // Every band of the layout, in page-header, body, page-footer order.
    QList<Band*> allBands();
    QList<const Band*> allBands() const;
};

} // namespace vorta::report
