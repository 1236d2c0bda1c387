/*
 * Turns layout XML into Layout values in three stages. readLayouts parses the text into XmlNode
 * trees and checks each tag and attribute against a fixed table, mergeLayouts lays a derived tree
 * over its base, and buildLayout converts a tree into typed pages, fonts, bands and objects.
 * Merging works on raw attributes, before defaults are filled in, so a derived element changes
 * only what it spells out. Each node carries its file and line, which go in front of the
 * ReportError messages. A <hide> takes effect in mergeLayouts alone; buildLayout passes over it.
 */
#include "core/report/layout_reader.h"

#include "core/report/expression.h"
#include "core/report/report_error.h"
#include "core/report/value_format.h"

#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vorta::report::detail {

namespace {

struct ElementRule
{
    QStringList attributes;
    QStringList children;
};

// The vocabulary readElement enforces: for each tag, its attributes, then its permitted children.
// Names are case sensitive, so "cangrow" is refused where "canGrow" is accepted. A new attribute
// must be entered here before any conversion function below can receive it.
const QHash<QString, ElementRule>& rules()
{
    static const QStringList objectCommon = {"name", "if", "before"};
    static const QHash<QString, ElementRule> r = {
        {"layouts", {{}, {"layout"}}},
        {"layout", {{"name", "extends", "with"}, {"page", "font", "option", "hide", "band", "data"}}},
        {"page", {{"size", "orientation", "margins"}, {}}},
        {"font", {{"family", "size", "bold", "italic", "underline"}, {}}},
        {"option", {{"name", "value"}, {}}},
        {"hide", {{"name"}, {}}},
        {"band", {{"type", "name", "height", "if", "before"}, {"text", "picture", "line", "rect"}}},
        {"data", {{"name", "source", "if", "before"}, {"band", "group"}}},
        {"group", {{"name", "field", "before"}, {"band"}}},
        {"text",
         {objectCommon + QStringList{"x", "y", "w", "h", "text", "align", "valign", "font", "size", "bold",
                                     "italic", "underline", "color", "wrap", "rtl", "canGrow", "format",
                                     "dateFormat"},
          {}}},
        {"picture", {objectCommon + QStringList{"x", "y", "w", "h", "file", "keepAspect"}, {}}},
        {"line", {objectCommon + QStringList{"x1", "y1", "x2", "y2", "width", "color", "stretch"}, {}}},
        {"rect", {objectCommon + QStringList{"x", "y", "w", "h", "width", "color", "fill", "stretch"}, {}}},
    };
    return r;
}

// Marked noreturn so that a function such as boolean can end with this call and return no value on
// that path.
[[noreturn]] void fail(const XmlNode& node, const QString& message)
{
    throw ReportError(node.where() + message);
}

// Expects the reader to stand on a start element and leaves it on the matching end element, which
// is what lets the recursion for children work. On malformed XML the loop stops at atEnd and a
// partial node comes back; readLayouts then reports the parser's error.
XmlNode readElement(QXmlStreamReader& xml, const QString& file)
{
    XmlNode node;
    node.tag = xml.name().toString();
    node.file = file;
    node.line = xml.lineNumber();
    auto rule = rules().constFind(node.tag);
    if (rule == rules().constEnd())
        fail(node, QStringLiteral("élément inconnu <%1>.").arg(node.tag));
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        const QString name = a.name().toString();
        if (!rule->attributes.contains(name))
            fail(node, QStringLiteral("attribut inconnu « %1 » sur <%2>.").arg(name, node.tag));
        node.attributes.append({name, a.value().toString()});
    }
    QString content;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            XmlNode child = readElement(xml, file);
            // The child has been read whole by now, so an error inside it is reported before its
            // being out of place.
            if (!rule->children.contains(child.tag))
                fail(child, QStringLiteral("<%1> n'a pas sa place dans <%2>.").arg(child.tag, node.tag));
            node.children.append(std::move(child));
        } else if (xml.isCharacters() && !xml.isComment()) {
            // Text can arrive in several pieces, for instance around a comment, so it is gathered
            // here and judged only once the element is closed.
            content += xml.text();
        } else if (xml.isEndElement()) {
            break;
        }
    }
    // Content is folded into the `text` attribute, so <text>Total</text> and text="Total" are the
    // same thing to the merge and to object. Indentation between child elements trims to nothing
    // and is accepted on any tag. An empty <text> gets no attribute, so in a derived layout it
    // leaves the base's text as it was.
    const QString trimmed = content.trimmed();
    if (!trimmed.isEmpty()) {
        if (node.tag != QLatin1String("text"))
            fail(node, QStringLiteral("<%1> ne contient pas de texte.").arg(node.tag));
        if (node.hasAttribute("text"))
            fail(node, QStringLiteral("le texte est donné à la fois en attribut et en contenu."));
        node.setAttribute("text", trimmed);
    }
    return node;
}

// The identity by which a derived child finds its counterpart in the base. The tag is part of the
// key, so a text named "a" gives "text:A" and never meets a line of the same name. An empty key
// means no counterpart: the child is then added.
QString mergeKey(const XmlNode& n)
{
    if (n.tag == QLatin1String("page") || n.tag == QLatin1String("font"))
        return n.tag;
    if (n.tag == QLatin1String("hide"))
        return {};
    // An unnamed <data> is known by its source and an unnamed <group> by its field, so both can be
    // extended without a name. The "field:" prefix keeps a group's field apart from another
    // group's plain name.
    QString name = n.attribute("name");
    if (name.isEmpty() && n.tag == QLatin1String("data"))
        name = n.attribute("source");
    if (name.isEmpty() && n.tag == QLatin1String("group"))
        name = QStringLiteral("field:") + n.attribute("field");
    if (name.isEmpty())
        return {};
    return n.tag + ':' + name.toUpper();
}

// Starts from a copy of the base and overlays the derived attributes, then handles children one by
// one: a child whose key matches is merged recursively, the others are inserted. The result takes
// the derived node's file and line, while base children without a counterpart keep their own.
XmlNode mergeNode(const XmlNode& base, const XmlNode& derived)
{
    XmlNode out = base;
    out.file = derived.file;
    out.line = derived.line;
    for (const auto& [name, value] : derived.attributes)
        out.setAttribute(name, value);
    // `before` only places new children. A child that matches one of the base stays at the base's
    // position, and its `before` is dropped here so that it does not stay in the merged tree.
    out.removeAttribute("before");
    for (const XmlNode& child : derived.children) {
        const QString key = mergeKey(child);
        qsizetype found = -1;
        if (!key.isEmpty()) {
            // The search covers children added earlier in this same loop too, so two derived
            // children with the same key end up merged into one.
            for (qsizetype i = 0; i < out.children.size(); ++i)
                if (mergeKey(out.children[i]) == key) {
                    found = i;
                    break;
                }
        }
        if (found >= 0) {
            out.children[found] = mergeNode(out.children[found], child);
            continue;
        }
        XmlNode added = child;
        const QString before = added.attribute("before");
        added.removeAttribute("before");
        // Without `before` a new child goes last. With base children a, b, c, a child x with
        // before="b" gives a, x, b, c, and a following y with before="b" gives a, x, y, b, c, so
        // additions keep their written order. Only direct children are searched, by name and
        // whatever their tag.
        qsizetype at = out.children.size();
        if (!before.isEmpty()) {
            at = -1;
            for (qsizetype i = 0; i < out.children.size(); ++i)
                if (out.children[i].attribute("name").compare(before, Qt::CaseInsensitive) == 0) {
                    at = i;
                    break;
                }
            if (at < 0)
                fail(child, QStringLiteral("« before » nomme « %1 », absent de l'état de base.").arg(before));
        }
        out.children.insert(at, added);
    }
    return out;
}

// Removes the nodes so named at any depth and returns how many went, which lets mergeLayouts
// notice a name that matched nothing. Only the `name` attribute counts, so a <data> known just by
// its source is not reached. What lies inside a removed node goes with it uncounted.
int removeNamed(XmlNode& node, const QString& name)
{
    int removed = 0;
    // Runs backwards because removeAt shifts the later children down; the indexes still to be
    // visited stay valid.
    for (qsizetype i = node.children.size() - 1; i >= 0; --i) {
        XmlNode& child = node.children[i];
        // Options share the `name` attribute but are settings, not printed elements, so hiding a
        // band must not drop an option of the same name.
        if (child.tag != QLatin1String("hide") && child.tag != QLatin1String("option") &&
            child.attribute("name").compare(name, Qt::CaseInsensitive) == 0) {
            node.children.removeAt(i);
            ++removed;
        } else {
            removed += removeNamed(child, name);
        }
    }
    return removed;
}

// ---- typed values ------------------------------------------------------------------------

double number(const XmlNode& n, const QString& attr, double fallback)
{
    if (!n.hasAttribute(attr))
        return fallback;
    bool ok = false;
    // The C locale makes the point the decimal sign whatever the machine's settings. An attribute
    // that is present but empty is an error; the fallback serves only an absent one.
    const double v = QLocale::c().toDouble(n.attribute(attr).trimmed(), &ok);
    if (!ok)
        fail(n, QStringLiteral("valeur numérique invalide « %1 » pour « %2 ».").arg(n.attribute(attr), attr));
    return v;
}

bool boolean(const XmlNode& n, const QString& attr, bool fallback)
{
    if (!n.hasAttribute(attr))
        return fallback;
    const QString v = n.attribute(attr).trimmed().toLower();
    if (v == "true" || v == "1" || v == "yes" || v == "oui")
        return true;
    if (v == "false" || v == "0" || v == "no" || v == "non")
        return false;
    fail(n,
         QStringLiteral("valeur « %1 » pour « %2 » : true ou false attendu.").arg(n.attribute(attr), attr));
}

QColor color(const XmlNode& n, const QString& attr, const QColor& fallback)
{
    if (!n.hasAttribute(attr))
        return fallback;
    const QColor c = QColor::fromString(n.attribute(attr).trimmed());
    if (!c.isValid())
        fail(n, QStringLiteral("couleur invalide « %1 ».").arg(n.attribute(attr)));
    return c;
}

// Parses the template only to find mistakes while the layout is being read, then returns the text
// unchanged. A ReportError raised on the way is thrown again with the node's file and line in
// front.
QString expressionText(const XmlNode& n, const QString& attr)
{
    const QString text = n.attribute(attr);
    try {
        for (const Segment& s : parseTemplate(text))
            // A total is a number; a field may be a date, whose formats have no digit placeholders.
            if (s.hasFormat && (s.kind == Segment::Sum || s.format.contains(QRegularExpression("[0#]"))))
                checkNumberFormat(s.format);
    } catch (const ReportError& e) {
        fail(n, e.message());
    }
    return text;
}

// Changes only what the node gives, on a font the caller has already filled. The family attribute
// is passed by name because <font> calls it `family` and <text> calls it `font`.
void applyFont(QFont& font, const XmlNode& n, const QString& familyAttr)
{
    if (n.hasAttribute(familyAttr))
        font.setFamilies({n.attribute(familyAttr)});
    if (n.hasAttribute("size")) {
        const double size = number(n, "size", 9);
        if (size <= 0)
            fail(n, QStringLiteral("taille de police invalide."));
        font.setPointSizeF(size);
    }
    // The current style is the fallback, so an absent attribute inherits it, while bold="false"
    // switches off a bold inherited from the layout's font.
    font.setBold(boolean(n, "bold", font.bold()));
    font.setItalic(boolean(n, "italic", font.italic()));
    font.setUnderline(boolean(n, "underline", font.underline()));
}

PageSetup pageSetup(const XmlNode& n)
{
    PageSetup p;
    bool custom = false;
    if (n.hasAttribute("size")) {
        static const QHash<QString, QPageSize::PageSizeId> named = {
            {"A3", QPageSize::A3},       {"A4", QPageSize::A4}, {"A5", QPageSize::A5},
            {"A6", QPageSize::A6},       {"B5", QPageSize::B5}, {"LETTER", QPageSize::Letter},
            {"LEGAL", QPageSize::Legal},
        };
        const QString value = n.attribute("size").trimmed();
        if (auto it = named.constFind(value.toUpper()); it != named.constEnd()) {
            p.size = QPageSize(it.value());
        } else {
            static const QRegularExpression re(
                QStringLiteral(R"(^(\d+(?:\.\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?)$)"));
            const auto m = re.match(value);
            if (!m.hasMatch())
                fail(n, QStringLiteral("format de page inconnu « %1 » (A4, A5, ... ou 210x148).").arg(value));
            const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
            // The pattern lets no sign through but does accept "0x148", hence the check for zero.
            if (w <= 0 || h <= 0)
                fail(n, QStringLiteral("format de page invalide « %1 ».").arg(value));
            // Kept upright: the orientation says which way the sheet is turned.
            p.size = QPageSize(QSizeF(qMin(w, h), qMax(w, h)), QPageSize::Millimeter, QString(),
                               QPageSize::ExactMatch);
            // "210x148" is stored as 148 x 210 with Landscape, and PageSetup::sizeMm turns it back
            // to 210 x 148. "148x210" gives the same sheet as Portrait.
            p.orientation = w > h ? QPageLayout::Landscape : QPageLayout::Portrait;
            custom = true;
        }
    }
    // An explicit orientation wins over the one deduced from the dimensions, so "210x148" with
    // "portrait" prints on a sheet 148 wide and 210 high.
    if (n.hasAttribute("orientation")) {
        const QString o = n.attribute("orientation").trimmed().toLower();
        if (o == "portrait")
            p.orientation = QPageLayout::Portrait;
        else if (o == "landscape" || o == "paysage")
            p.orientation = QPageLayout::Landscape;
        else
            fail(n, QStringLiteral("orientation inconnue « %1 » (portrait ou landscape).").arg(o));
    } else if (!custom) {
        p.orientation = QPageLayout::Portrait;
    }
    if (n.hasAttribute("margins")) {
        // simplified() reduces runs of spaces to one, so split yields no empty parts between
        // values. "10 15 10 20" means left 10, top 15, right 10, bottom 20; a single "10" serves
        // all four sides, and two or three values are refused.
        const QStringList parts = n.attribute("margins").simplified().split(' ');
        QList<double> v;
        for (const QString& s : parts) {
            bool ok = false;
            v.append(QLocale::c().toDouble(s, &ok));
            if (!ok || v.last() < 0)
                fail(n, QStringLiteral("marges invalides « %1 ».").arg(n.attribute("margins")));
        }
        if (v.size() == 1)
            p.margins = QMarginsF(v[0], v[0], v[0], v[0]);
        else if (v.size() == 4)
            p.margins = QMarginsF(v[0], v[1], v[2], v[3]);
        else
            fail(n, QStringLiteral("marges : une valeur ou quatre (gauche haut droite bas)."));
    }
    return p;
}

// Absent attributes count as zero. Only the sizes are checked: x and y may be negative.
QRectF geometry(const XmlNode& n)
{
    const QRectF r(number(n, "x", 0), number(n, "y", 0), number(n, "w", 0), number(n, "h", 0));
    if (r.width() < 0 || r.height() < 0)
        fail(n, QStringLiteral("largeur et hauteur ne peuvent être négatives."));
    return r;
}

// The tag picks the kind, and the final branch can assume <rect> because readElement allows a band
// no other child than the four drawn kinds.
ReportObject object(const XmlNode& n, const QFont& layoutFont)
{
    ReportObject o;
    o.name = n.attribute("name");
    o.condition = n.attribute("if").trimmed();
    if (n.tag == QLatin1String("text")) {
        o.kind = ObjectKind::Text;
        o.geometry = geometry(n);
        o.text = expressionText(n, "text");
        o.rightToLeft = boolean(n, "rtl", false);
        // The order matters: the layout's font comes first, right-to-left text then replaces its
        // family, and applyFont runs last so that a family written on the element overrides both.
        o.font = layoutFont;
        // Arabic needs a face with its glyphs and joining forms; the Latin default has none.
        if (o.rightToLeft)
            o.font.setFamilies({QStringLiteral("Noto Naskh Arabic")});
        applyFont(o.font, n, "font");
        o.color = color(n, "color", Qt::black);
        o.wordWrap = boolean(n, "wrap", false);
        o.canGrow = boolean(n, "canGrow", false);
        o.format = n.attribute("format");
        o.dateFormat = n.attribute("dateFormat");
        try {
            // Checked here so that a bad number format is reported with its place in the XML.
            checkNumberFormat(o.format);
        } catch (const ReportError& e) {
            fail(n, e.message());
        }
        // The default side follows the writing direction; an explicit `align` replaces it.
        Qt::Alignment h = o.rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        if (n.hasAttribute("align")) {
            const QString a = n.attribute("align").trimmed().toLower();
            if (a == "left")
                h = Qt::AlignLeft;
            else if (a == "center")
                h = Qt::AlignHCenter;
            else if (a == "right")
                h = Qt::AlignRight;
            else if (a == "justify")
                h = Qt::AlignJustify;
            else
                fail(n, QStringLiteral("alignement inconnu « %1 » (left, center, right, justify).").arg(a));
        }
        Qt::Alignment v = Qt::AlignTop;
        if (n.hasAttribute("valign")) {
            const QString a = n.attribute("valign").trimmed().toLower();
            if (a == "top")
                v = Qt::AlignTop;
            else if (a == "middle" || a == "center")
                v = Qt::AlignVCenter;
            else if (a == "bottom")
                v = Qt::AlignBottom;
            else
                fail(n, QStringLiteral("alignement vertical inconnu « %1 » (top, middle, bottom).").arg(a));
        }
        // Qt would mirror a plain left/right for right-to-left text; the layout means the page's sides.
        o.alignment = h | v | Qt::AlignAbsolute;
    } else if (n.tag == QLatin1String("picture")) {
        o.kind = ObjectKind::Picture;
        o.geometry = geometry(n);
        o.file = expressionText(n, "file");
        o.keepAspect = boolean(n, "keepAspect", true);
    } else if (n.tag == QLatin1String("line")) {
        o.kind = ObjectKind::Line;
        o.line = QLineF(number(n, "x1", 0), number(n, "y1", 0), number(n, "x2", 0), number(n, "y2", 0));
        // The bounding box of the line. normalized() is needed for a line drawn leftwards or
        // upwards: from (50, 10) to (0, 10) the raw width is -50, and the box becomes x 0, y 10,
        // width 50, height 0.
        o.geometry = QRectF(o.line.p1(), o.line.p2()).normalized();
        o.penWidth = number(n, "width", 0.2);
        o.color = color(n, "color", Qt::black);
        o.stretch = boolean(n, "stretch", false);
    } else {
        o.kind = ObjectKind::Rect;
        o.geometry = geometry(n);
        o.penWidth = number(n, "width", 0.2);
        o.color = color(n, "color", Qt::black);
        o.fill = color(n, "fill", QColor());
        o.stretch = boolean(n, "stretch", false);
    }
    // Runs for every kind; texts and pictures pass with the default of 0.2. A width of zero is
    // accepted.
    if (o.penWidth < 0)
        fail(n, QStringLiteral("épaisseur de trait négative."));
    return o;
}

// Letter case is ignored. A missing `type` is an error and does not fall back to Band's default of
// Detail, but a derived band may leave it out, since the merge has by then copied it from the
// base.
BandType bandType(const XmlNode& n)
{
    static const QHash<QString, BandType> types = {
        {"PAGEHEADER", BandType::PageHeader},     {"TITLE", BandType::Title},
        {"COLUMNHEADER", BandType::ColumnHeader}, {"DETAIL", BandType::Detail},
        {"GROUPHEADER", BandType::GroupHeader},   {"GROUPFOOTER", BandType::GroupFooter},
        {"SUMMARY", BandType::Summary},           {"PAGEFOOTER", BandType::PageFooter},
    };
    const QString t = n.attribute("type").trimmed();
    auto it = types.constFind(t.toUpper());
    if (it == types.constEnd())
        fail(n, QStringLiteral("type de bande inconnu « %1 ».").arg(t));
    return it.value();
}

Band band(const XmlNode& n, const QFont& layoutFont)
{
    Band b;
    b.type = bandType(n);
    b.name = n.attribute("name");
    b.height = number(n, "height", 0);
    if (b.height < 0)
        fail(n, QStringLiteral("hauteur de bande négative."));
    b.condition = n.attribute("if").trimmed();
    for (const XmlNode& c : n.children)
        b.objects.append(object(c, layoutFont));
    return b;
}

// Gives the spelling used in the XML, for messages about misplaced bands.
QString typeName(BandType t)
{
    switch (t) {
    case BandType::PageHeader:
        return "pageHeader";
    case BandType::Title:
        return "title";
    case BandType::ColumnHeader:
        return "columnHeader";
    case BandType::Detail:
        return "detail";
    case BandType::GroupHeader:
        return "groupHeader";
    case BandType::GroupFooter:
        return "groupFooter";
    case BandType::Summary:
        return "summary";
    case BandType::PageFooter:
        return "pageFooter";
    }
    return {};
}

// Sorts the child bands by type into column headers, details and groups, each list keeping the
// order of the XML; for groups that order is the nesting, outermost first. It works on the merged
// tree, so hiding the only detail band of a <data> makes it fail here.
DataBand dataBand(const XmlNode& n, const QFont& layoutFont)
{
    DataBand d;
    d.source = n.attribute("source").trimmed();
    d.name = n.attribute("name").isEmpty() ? d.source : n.attribute("name");
    d.condition = n.attribute("if").trimmed();
    // With Unicode properties, \w covers accented letters as well as digits and the underscore:
    // "Pièces_2" passes, while an empty source or one with a space or a dot is refused.
    static const QRegularExpression sourceName(QStringLiteral(R"(^\w+$)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    if (!sourceName.match(d.source).hasMatch())
        fail(n, QStringLiteral("<data> sans source valide (attribut « source »)."));
    for (const XmlNode& c : n.children) {
        if (c.tag == QLatin1String("group")) {
            Group g;
            g.field = c.attribute("field").trimmed();
            g.name = c.attribute("name").isEmpty() ? g.field : c.attribute("name");
            if (g.field.isEmpty())
                fail(c, QStringLiteral("<group> sans champ (attribut « field »)."));
            for (const XmlNode& gb : c.children) {
                Band b = band(gb, layoutFont);
                if (b.type == BandType::GroupHeader)
                    g.headers.append(b);
                else if (b.type == BandType::GroupFooter)
                    g.footers.append(b);
                else
                    fail(gb, QStringLiteral("une bande « %1 » n'a pas sa place dans <group>.")
                                 .arg(typeName(b.type)));
            }
            d.groups.append(g);
            continue;
        }
        Band b = band(c, layoutFont);
        if (b.type == BandType::ColumnHeader)
            d.columnHeaders.append(b);
        else if (b.type == BandType::Detail)
            d.details.append(b);
        else
            fail(c, QStringLiteral("une bande « %1 » n'a pas sa place dans <data>.").arg(typeName(b.type)));
    }
    if (d.details.isEmpty())
        fail(n, QStringLiteral("<data> « %1 » sans bande de détail.").arg(d.name));
    return d;
}

} // namespace

// Gives a null string when the attribute is absent, which isEmpty cannot tell from one written as
// "". Use hasAttribute where the difference matters.
QString XmlNode::attribute(const QString& name) const
{
    for (const auto& [k, v] : attributes)
        if (k == name)
            return v;
    return {};
}

bool XmlNode::hasAttribute(const QString& name) const
{
    for (const auto& a : attributes)
        if (a.first == name)
            return true;
    return false;
}

// Replaces the value in place or appends a new pair, so a name is not entered twice, which
// attribute relies on as it returns the first match.
void XmlNode::setAttribute(const QString& name, const QString& value)
{
    for (auto& a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

void XmlNode::removeAttribute(const QString& name)
{
    attributes.removeIf([&](const auto& a) { return a.first == name; });
}

QString XmlNode::where() const
{
    return QStringLiteral("%1, ligne %2 : ").arg(file).arg(line);
}

// Accepts one <layout> or a <layouts> holding several, and returns them in file order, unmerged.
QList<XmlNode> readLayouts(const QByteArray& data, const QString& fileLabel)
{
    QXmlStreamReader xml(data);
    QList<XmlNode> out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        XmlNode root = readElement(xml, fileLabel);
        if (root.tag == QLatin1String("layout"))
            out.append(root);
        else if (root.tag == QLatin1String("layouts"))
            out.append(root.children);
        else
            fail(root, QStringLiteral("<layout> ou <layouts> attendu."));
    }
    // Tested after the loop because a malformed document simply makes atEnd true. It comes before
    // the name check, so a file cut short is reported as invalid XML and not as a layout without a
    // name.
    if (xml.hasError())
        throw ReportError(QStringLiteral("%1, ligne %2 : XML invalide (%3).")
                              .arg(fileLabel)
                              .arg(xml.lineNumber())
                              .arg(xml.errorString()));
    for (const XmlNode& l : out)
        if (l.attribute("name").trimmed().isEmpty())
            fail(l, QStringLiteral("<layout> sans nom."));
    return out;
}

// Overlays first and hides afterwards, so a <hide> acts on the combined tree and can reach
// elements of the base at any depth.
XmlNode mergeLayouts(const XmlNode& base, const XmlNode& derived)
{
    XmlNode out = mergeNode(base, derived);
    out.setAttribute("name", derived.attribute("name"));
    QStringList hides;
    for (const XmlNode& c : out.children)
        if (c.tag == QLatin1String("hide")) {
            const QString name = c.attribute("name").trimmed();
            hides.append(name);
        }
    // The names are already copied to `hides`, so the nodes can go; the result then holds no
    // <hide> that a further merge on top of it would apply a second time.
    out.children.removeIf([](const XmlNode& c) { return c.tag == QLatin1String("hide"); });
    // A name that matches nothing is an error, which catches misspellings. Names are handled in
    // order, so after a band has been hidden, hiding an object that was only inside it fails too.
    for (const QString& name : hides)
        if (name.isEmpty() || removeNamed(out, name) == 0)
            fail(derived, QStringLiteral("<hide> : rien ne porte le nom « %1 ».").arg(name));
    return out;
}

// Goes over the children twice. Each text object copies the layout's font as it is built, so
// <page> and <font> are settled first and a <font> written after the bands still applies to them.
Layout buildLayout(const XmlNode& n)
{
    Layout l;
    l.name = n.attribute("name").trimmed();
    l.base = n.attribute("extends").trimmed();
    l.sourceFile = n.file;
    l.font = QFont(QStringLiteral("Noto Sans"));
    l.font.setPointSizeF(9);
    for (const XmlNode& c : n.children) {
        if (c.tag == QLatin1String("page")) {
            l.page = pageSetup(c);
        } else if (c.tag == QLatin1String("font")) {
            applyFont(l.font, c, "family");
        }
    }
    for (const XmlNode& c : n.children) {
        if (c.tag == QLatin1String("option")) {
            const QString name = c.attribute("name").trimmed();
            if (name.isEmpty())
                fail(c, QStringLiteral("<option> sans nom."));
            // Keys are upper-cased, so lookups must use upper case; when a name is repeated, the
            // later value replaces the earlier one.
            l.options.insert(name.toUpper(), c.attribute("value"));
        } else if (c.tag == QLatin1String("band")) {
            Band b = band(c, l.font);
            // Titles and summaries share the `body` list with the data bands, so their order in
            // the XML is kept between them. Page headers and footers have lists of their own, and
            // their place among the other children does not matter.
            switch (b.type) {
            case BandType::PageHeader:
                l.pageHeaders.append(b);
                break;
            case BandType::PageFooter:
                l.pageFooters.append(b);
                break;
            case BandType::Title:
            case BandType::Summary:
                l.body.append(b);
                break;
            default:
                fail(c, QStringLiteral("une bande « %1 » se place dans <data> ou <group>.")
                            .arg(typeName(b.type)));
            }
        } else if (c.tag == QLatin1String("data")) {
            l.body.append(dataBand(c, l.font));
        }
    }
    return l;
}

} // namespace vorta::report::detail
